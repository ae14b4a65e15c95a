#include "sefaz_test_support.h"

#include "platform/process.h"
#include "support/temp_dir.h"

namespace sefaz_testing {

namespace {

testing_support::PastaTemporaria& pasta() {
    static testing_support::PastaTemporaria criada;
    return criada;
}

std::filesystem::path gravarNovo(const std::string& xml) {
    static int contador = 0;
    const auto arquivo = pasta().caminho() / ("documento" + std::to_string(++contador) + ".xml");
    testing_support::gravarArquivo(arquivo, xml);
    return arquivo;
}

}  // namespace

std::filesystem::path pastaCertificados() {
    return pasta().caminho() / "CERT";
}

const cte::sefaz::CertificadoTeste& certificadoEmpresa() {
    static const cte::sefaz::CertificadoTeste criado = [] {
        std::filesystem::create_directories(pastaCertificados());
        return cte::sefaz::CriarCertificadoTeste({.CNPJ = "11222333000181",
                                                  .RazaoSocial = "TRANSPORTES AGUIA LTDA",
                                                  .diasValidade = 365,
                                                  .pasta = pastaCertificados()});
    }();
    return criado;
}

std::string fixture(const std::string& nome) {
    return testing_support::lerArquivo(std::filesystem::path(QV_SOURCE_DIR) /
                                       "tests/cte/sefaz/data" / nome);
}

std::filesystem::path pastaSchemas() {
    return std::filesystem::path(QV_PROGRAM_DIR) / "Schemas/V300";
}

bool verificaComXmlsec1(const std::string& xml, const std::string& elementoAssinado) {
    return platform::startProgram(
               "xmlsec1",
               {"--verify", "--trusted-pem", certificadoEmpresa().arquivoAC.string(),
                "--id-attr:Id", "http://www.portalfiscal.inf.br/cte:" + elementoAssinado,
                gravarNovo(xml).string()},
               true) == 0;
}

bool validaComXmllint(const std::string& xml, const std::string& schema) {
    return platform::startProgram("xmllint",
                                  {"--noout", "--nonet", "--schema",
                                   (pastaSchemas() / schema).string(), gravarNovo(xml).string()},
                                  true) == 0;
}

}  // namespace sefaz_testing
