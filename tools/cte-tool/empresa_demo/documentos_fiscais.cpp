// Made-up CNPJ, CPF and NF-e/CT-e access keys with correct check digits for demo data.
#include "cte-tool/empresa_demo/documentos_fiscais.h"

#include <fmt/format.h>

#include "cte/xml/access_key.h"
#include "cte/xml/check_digit.h"
#include "platform/date_time.h"

namespace demo {

namespace {

// The CPF digits weigh 2 upwards with no wrap: 2..10 for the first, 2..11 for the second.
int digitoCpf(const std::string& numero) {
    cte::xml::CalcDigito calculo;
    calculo.Documento = numero;
    calculo.MultIni = 2;
    calculo.MultFim = 11;
    calculo.Calcular();
    return calculo.DigitoFinal();
}

}  // namespace

std::string cnpjComDigitos(std::uint32_t raiz, std::uint32_t filial) {
    std::string numero = fmt::format("{:08}{:04}", raiz % 100000000, filial % 10000);
    numero += static_cast<char>('0' + cte::xml::DigitoModulo11(numero));
    numero += static_cast<char>('0' + cte::xml::DigitoModulo11(numero));
    return numero;
}

std::string cpfComDigitos(std::uint32_t base) {
    std::string numero = fmt::format("{:09}", base % 1000000000);
    numero += static_cast<char>('0' + digitoCpf(numero));
    numero += static_cast<char>('0' + digitoCpf(numero));
    return numero;
}

std::string chaveAcesso(const DadosChave& documento) {
    cte::xml::DadosChaveAcesso dados;
    dados.cUF = documento.codigoUF;
    dados.dhEmi = platform::encodeDateTime({documento.ano, documento.mes, 1, 12, 0, 0, 0});
    dados.CNPJ = documento.cnpjEmitente;
    dados.modelo = documento.modelo;
    dados.serie = documento.serie;
    dados.nCT = documento.numero;
    dados.tpEmis = documento.tipoEmissao;
    dados.cCT = documento.codigoNumerico;
    return cte::xml::MontarChaveAcesso(dados);
}

}  // namespace demo
