// Reads the company's layout choice and its IBS/CBS settings from VeroviRI.ini.
#include "run/configuracao_leiaute.h"

#include <algorithm>
#include <stdexcept>

#include "platform/texto_campo.h"

namespace run {

namespace {

constexpr const char* kSecao = "CTe";

// `esperado` completes the sentence after "não é", so callers pass a phrase that reads on from it,
// such as "3.00 nem 4.00".
[[noreturn]] void recusar(const platform::IniFile& ini, const char* chave, const std::string& valor,
                          const char* esperado) {
    throw std::runtime_error("O valor \"" + valor + "\" da chave " + chave + " da seção [" +
                             kSecao + "] do arquivo " + ini.path() + " não é " + esperado + ".");
}

// Returns the code as text so that leading zeros survive. With 3 digits, "000" passes while "00"
// and "0a0" are refused; a blank key returns `padrao` without checking it.
std::string codigo(const platform::IniFile& ini, const char* chave, const std::string& padrao,
                   std::size_t digitos, const char* esperado) {
    const std::string valor = platform::trim(ini.readString(kSecao, chave));
    if (valor.empty()) {
        return padrao;
    }
    if (valor.size() != digitos ||
        !std::all_of(valor.begin(), valor.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        recusar(ini, chave, valor, esperado);
    }
    return valor;
}

cte::model::Currency percentual(const platform::IniFile& ini, const char* chave,
                                cte::model::Currency padrao) {
    const std::string valor = platform::trim(ini.readString(kSecao, chave));
    if (valor.empty()) {
        return padrao;
    }
    const auto lido = cte::model::Currency::parse(valor);
    // The parse result is tested first, because the comparisons dereference it. Zero is accepted
    // and 1000 is the first value refused.
    if (!lido || *lido < cte::model::Currency() ||
        *lido >= cte::model::Currency::fromInteger(1000)) {
        recusar(ini, chave, valor, "um percentual entre 0 e 999,9999");
    }
    return *lido;
}

}  // namespace

cte::builders::LeiauteCTe lerLeiaute(const platform::IniFile& verovi) {
    cte::builders::LeiauteCTe leiaute;
    const std::string versao = platform::trim(verovi.readString(kSecao, "VersaoLayout"));
    // The text must match exactly, so "4" and "4.0" are refused. Blank and "3.00" both leave the
    // version that LeiauteCTe starts with.
    if (versao == "4.00") {
        leiaute.versao = 4.00;
    } else if (!versao.empty() && versao != "3.00") {
        recusar(verovi, "VersaoLayout", versao, "3.00 nem 4.00");
    }
    // A reference, so the assignments below land in the returned object. Each field passes its
    // current value as the default. All five keys are checked even under 3.00, so an invalid rate
    // stops that run as well.
    cte::builders::TributacaoIBSCBS& tributacao = leiaute.IBSCBS;
    tributacao.CST = codigo(verovi, "CSTIBSCBS", tributacao.CST, 3, "um CST de 3 dígitos");
    tributacao.cClassTrib = codigo(verovi, "cClassTribIBSCBS", tributacao.cClassTrib, 6,
                                   "uma classificação tributária de 6 dígitos");
    tributacao.pCBS = percentual(verovi, "AliquotaCBS", tributacao.pCBS);
    tributacao.pIBSUF = percentual(verovi, "AliquotaIBSUF", tributacao.pIBSUF);
    tributacao.pIBSMun = percentual(verovi, "AliquotaIBSMun", tributacao.pIBSMun);
    return leiaute;
}

}  // namespace run
