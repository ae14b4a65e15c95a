// Operations 2 and 3 end to end: the real VAREr2 on the demo company, against the local
// authority over HTTPS, after operation 1 authorised a bill, on the DBF tables and on a
// Firebird database.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "cte/sefaz/schema_validation.h"
#include "integration/teste_varer2.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testing_support::BaseDemo;

class ConsultaVarer2 : public testing_support::TesteVarer2 {};

TEST_P(ConsultaVarer2, ConsultasDepoisDaAutorizacaoRefazemOXmlEReportam) {
    executar("1", "000101");
    const std::string chave =
        campo("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", "000101", "CH_CTE");
    ASSERT_TRUE(std::regex_match(chave, std::regex("[0-9]{44}"))) << chave;
    const fs::path xml = pastaEmpresa() / "CTE" / "XML" / (chave + "-cte.xml");
    ASSERT_TRUE(fs::exists(xml));
    const std::string original = testing_support::lerArquivo(xml);

    // By key: the registration's key, the authority's answer in the window and in the log.
    const std::string porChave = executar("3", "000101");
    EXPECT_NE(porChave.find(" Chave: " + chave), std::string::npos) << porChave;
    EXPECT_NE(porChave.find(" Protocolo de Autorização: "), std::string::npos) << porChave;
    EXPECT_TRUE(fs::exists(pastaEmpresa() / "CTE" / "LogCTe" / (chave + "-consChave.XML")));

    // By receipt, the XML lost: it is rebuilt with the same key and its protocol.
    fs::remove(xml);
    const std::string porRecibo = executar("2", "000101");
    EXPECT_NE(porRecibo.find(chave), std::string::npos) << porRecibo;
    ASSERT_TRUE(fs::exists(xml)) << porRecibo;
    const std::string refeito = testing_support::lerArquivo(xml);
    std::string erro;
    EXPECT_TRUE(cte::sefaz::ValidarXml(
        refeito, (fs::path(QV_PROGRAM_DIR) / "Schemas" / "V300" / "procCTe_v3.00.xsd").string(),
        erro))
        << erro;
    const auto protocolo = [](const std::string& texto) {
        std::smatch achado;
        std::regex_search(texto, achado, std::regex("<nProt>[0-9]{15}</nProt>"));
        return achado.str();
    };
    EXPECT_EQ(protocolo(refeito), protocolo(original));
    EXPECT_EQ(campo("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "CHAVE"),
              chave);
}

// The lot is still being processed when the program gives up; the user is told to consult
// by key, and that consultation records the authorisation from the bill's kept key.
TEST_P(ConsultaVarer2, LoteEmProcessamentoRegistradoPelaConsultaPorChave) {
    cenario("[Cenario]\nRecibo105=20\n");
    const std::string envio = executar("1", "000101");
    ASSERT_NE(envio.find("Consultar CTe pela Chave."), std::string::npos) << envio;
    EXPECT_EQ(campo("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "CHAVE"),
              "(sem linha)");

    const std::string consulta = executar("3", "000101");
    const std::string chave =
        campo("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "CHAVE");
    ASSERT_TRUE(std::regex_match(chave, std::regex("[0-9]{44}"))) << consulta;
    EXPECT_NE(consulta.find(" Chave: " + chave), std::string::npos) << consulta;
    EXPECT_EQ(campo("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = ?", "000101", "SITUAC_CTE"),
              "A");
    EXPECT_EQ(campo("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", "000101", "CH_CTE"), chave);
    EXPECT_TRUE(std::regex_match(
        campo("SELECT PROT_CTE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "PROT_CTE"),
        std::regex("[0-9]{15}")));
}

TEST_P(ConsultaVarer2, ChaveNuncaEnviadaNaoConstaNaAutoridade) {
    const std::string saida = executar("3", "000102");
    EXPECT_NE(saida.find("Situação: 217 - CTe não consta na base de dados da SEFAZ."),
              std::string::npos)
        << saida;
    EXPECT_EQ(campo("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000102", "CHAVE"),
              "(sem linha)");
}

// The consultations the host asks for warn of a certificate close to expiring, and those by
// receipt note their start in the event log.
TEST_P(ConsultaVarer2, ConsultasAvisamDoCertificadoEAnotamOInicio) {
    platform::IniFile ini((pastaEmpresa() / "VeroviRI.ini").string());
    ini.writeString("CERTIFICADO", "AvisoVencCertificado", "400");
    ini.writeString("CTe", "gravarLogCTe", "S");
    const struct {
        const char* operacao;
        bool anotaInicio;
    } casos[] = {{"2", true}, {"3", false}, {"23", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.operacao);
        const fs::path log = pastaEmpresa() / "CTE" / "LogCTe" / "LogCTe.txt";
        fs::remove(log);
        const std::string saida = executar(caso.operacao, "000110", {"--respostas=N"});
        EXPECT_NE(saida.find("Certificado Digital vencendo em: "), std::string::npos) << saida;
        const std::string eventos = fs::exists(log) ? testing_support::lerArquivo(log) : "";
        EXPECT_EQ(eventos.find("Iniciando a consulta do CT-e pelo recibo") != std::string::npos,
                  caso.anotaInicio)
            << eventos;
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, ConsultaVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird),
                         testing_support::nomeDaBase);

}  // namespace
