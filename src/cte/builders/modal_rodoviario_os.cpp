// Fills the CT-e OS road modal, demanding the state registration or TAF the route needs.
#include "cte/builders/modal_rodoviario_os.h"

#include "cte/builders/campos_linha.h"
#include "platform/texto_campo.h"

#include <string>

namespace cte::builders {

namespace {

// The registration a service of this kind must declare, and the authority's rule for it.
struct Exigencia {
    // The field name carries its own quotation marks, since exigido pastes it into the message as
    // it stands.
    const char* campo;
    const char* regra;
};

constexpr Exigencia kIntraestadual = {
    "\"Número do Registro Estadual\"",
    "Código de retorno: 839 - Se o tipo de serviço igual a Transporte de Pessoas, modal "
    "rodoviário e Operação Interna (UF de início for igual a UF de fim da prestação) deverá ser "
    "informado o campo Número do Registro Estadual."};

constexpr Exigencia kInterestadual = {
    "\"TAF\"",
    "Código de retorno: 840 - Se o tipo de serviço igual a Transporte de Pessoas, modal "
    "rodoviário e Operação Interestadual (UF de início for diferente da UF de fim da prestação) "
    "deverá ser informado o campo TAF (Termo de Autorização de Fretamento)."};

// Both places start with a space because they are joined straight after the field name, as in:
// Favor informar o "TAF" no Cadastro do Transportador.
constexpr const char* kCadastroEmpresa =
    " no Dados da Empresa, Aba Diversos (F8) > Configurações CTRC.";
constexpr const char* kCadastroTransportador = " no Cadastro do Transportador.";

// The registration as filled, or the build stops saying where to fill it.
std::string exigido(ContextoConstrucao& contexto, std::string_view valor,
                    const Exigencia& exigencia, const char* cadastro) {
    // Trimming comes before the test, so a column holding only spaces counts as missing. The
    // trimmed text is also what reaches the document.
    std::string aparado = platform::trim(valor);
    if (aparado.empty()) {
        avisarEAbandonar(contexto, " ",
                         std::string("Favor informar o ") + exigencia.campo + cadastro +
                             "\r\n\r\n" + exigencia.regra);
    }
    return aparado;
}

}  // namespace

// The emitter's registration is demanded before the carrier's, so when both are missing the
// message is about the emitter's. The vehicle is filled in between, which means an abandoned build
// can leave rodo partly filled.
void preencherRodoviarioOS(ContextoConstrucao& contexto, bool interestadual, model::RodoOS& rodo) {
    const db::ResultSet& linha = contexto.linha;
    const DadosEmpresa& empresa = contexto.empresa;
    const Exigencia& exigencia = interestadual ? kInterestadual : kIntraestadual;
    // The reference selects the destination field once, and it must follow the same flag as the
    // source value and the rule. The other field is not written: an interstate service fills TAF
    // and leaves NroRegEstadual alone.
    std::string& doEmitente = interestadual ? rodo.TAF : rodo.NroRegEstadual;
    doEmitente = exigido(contexto, interestadual ? empresa.TAF_EMP : empresa.NREST_EMP, exigencia,
                         kCadastroEmpresa);

    model::VeicOS& veiculo = rodo.veic;
    veiculo.placa = semCaractere(textoCampo(linha, "PLACA_TRA"), '-');
    veiculo.RENAVAM = textoCampo(linha, "RENAVAM");
    veiculo.UF = textoCampo(linha, "UF_TRA");
    model::PropOS& proprietario = veiculo.prop;
    proprietario.CNPJCPF = textoCampo(linha, "CGC_TRA");
    proprietario.xNome = textoCampo(linha, "NOME_TRA");
    proprietario.IE = textoCampo(linha, "INSC_TRA");
    proprietario.UF = textoCampo(linha, "ESTADO_TRA");
    // The owner type is fixed here; the owner's CNPJCPF is not compared with the emitter's.
    proprietario.tpProp = model::TipoProp::tpOutros;
    // Same selection as for the emitter, now on the vehicle's owner. The rule quoted is the same,
    // and only the place named for filling it in changes.
    std::string& doTransportador = interestadual ? proprietario.TAF : proprietario.NroRegEstadual;
    doTransportador = exigido(contexto, textoCampo(linha, interestadual ? "TAF_TRA" : "NREST_TRA"),
                              exigencia, kCadastroTransportador);
}

}  // namespace cte::builders
