// Shared by the sefaz tests: one company certificate a day, schemas, xmlsec1 and xmllint.
#include "sefaz_test_support.h"

#include "cte/xml/dfe_exception.h"
#include "platform/date_time.h"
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

// Every test runs in its own process and two RSA keys take seconds to make, so the company
// certificate is made once a day per build tree and shared (read only) by the test processes.
std::filesystem::path pastaCertificados() {
    return std::filesystem::path(QV_BINARY_DIR) / "tests" /
           ("sefaz-certificados-" + platform::formatDateTime("yyyy-mm-dd", platform::now()));
}

const cte::sefaz::CertificadoTeste& certificadoEmpresa() {
    static const cte::sefaz::CertificadoTeste criado = [] {
        const auto pronta = pastaCertificados();
        if (!std::filesystem::exists(pronta)) {
            // Made aside and renamed into place: a parallel test sees all of it or nothing.
            const auto nova = pasta().caminho() / "CERT";
            std::filesystem::create_directories(nova);
            cte::sefaz::CriarCertificadoTeste({.CNPJ = "11222333000181",
                                               .RazaoSocial = "TRANSPORTES AGUIA LTDA",
                                               .diasValidade = 365,
                                               .pasta = nova});
            std::error_code outroProcessoCriou;
            std::filesystem::rename(nova, pronta, outroProcessoCriou);
        }
        cte::sefaz::CertificadoTeste existente;
        for (const auto& entrada : std::filesystem::directory_iterator(pronta)) {
            if (entrada.path().extension() == ".pfx") {
                existente.NumeroSerie = entrada.path().stem().string();
                existente.arquivoPFX = entrada.path();
                existente.arquivoSenha = pronta / (existente.NumeroSerie + ".senha");
                existente.arquivoAC = pronta / (existente.NumeroSerie + "-ac.pem");
            }
        }
        return existente;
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

std::string mensagemDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const cte::xml::DFeException& erro) {
        return erro.what();
    }
    return "(nada)";
}

}  // namespace sefaz_testing
