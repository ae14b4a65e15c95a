// Operation 1 end to end: the real VAREr2 on the demo company, against the local authority over
// HTTPS, on the DBF tables and on a Firebird database (a local file, and on the private server
// when scripts/firebird-server runs the test). What the host reads afterwards is
// checked in its tables and files, the DBF index by an independent reader.

#include <gtest/gtest.h>

#include "platform/ini_file.h"

#include <filesystem>
#include <regex>
#include <string>

#include "cte/sefaz/schema_validation.h"
#include "integration/teste_varer2.h"
#include "platform/date_time.h"
#include "platform/ini_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;
using testing_support::BaseDemo;

// The bill's SICRTC fields the host reads after a run.
struct Situacao {
    std::string SITUAC_CTE, CH_CTE, CTE_CD_RET, CTE_RECIBO, CHAVE_CTE;
};

class EnvioVarer2 : public testing_support::TesteVarer2 {
  protected:
    Situacao situacao(const std::string& numero) const {
        auto linha = banco()->select(
            "SELECT SITUAC_CTE, CH_CTE, CTE_CD_RET, CTE_RECIBO, CHAVE_CTE FROM SICRTC WHERE "
            "CODIGO_CRT = ?",
            {numero});
        EXPECT_TRUE(linha->next()) << numero;
        return {trim(linha->text("SITUAC_CTE")), trim(linha->text("CH_CTE")),
                trim(linha->text("CTE_CD_RET")), trim(linha->text("CTE_RECIBO")),
                trim(linha->text("CHAVE_CTE"))};
    }

    int registros(const std::string& numero) const {
        auto linhas = banco()->select("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?",
                                      {std::string(9 - numero.size(), '0') + numero});
        int quantos = 0;
        while (linhas->next()) {
            ++quantos;
        }
        return quantos;
    }

    // Operation 1 authorises the bill, then its answer is lost on our side: no registration row,
    // and the bill's columns as `perdido` sets them (its ? bound to `valores`).
    Situacao autorizarEPerder(const std::string& numero, const std::string& perdido,
                              std::vector<db::Value> valores = {}) const {
        executar("1", numero);
        const Situacao autorizada = situacao(numero);
        EXPECT_EQ(autorizada.CTE_CD_RET, "100");
        banco()->execute("DELETE FROM SICTEREG WHERE CODIGO_CTE = ?", {"000" + numero});
        valores.emplace_back(numero);
        banco()->execute("UPDATE SICRTC SET " + perdido + " WHERE CODIGO_CRT = ?", valores);
        return autorizada;
    }

    fs::path arquivoCTe(const std::string& pasta, const std::string& chave,
                        const std::string& final) const {
        return pastaEmpresa() / "CTE" / pasta / (chave + final);
    }
};

TEST_P(EnvioVarer2, AutorizadoDeixaRegistrosXmlPdfEFila) {
    const std::string saida = executar("1", "000101");
    const Situacao depois = situacao("000101");
    EXPECT_EQ(depois.SITUAC_CTE, "A") << saida;
    EXPECT_EQ(depois.CTE_CD_RET, "100");
    EXPECT_TRUE(std::regex_match(depois.CTE_RECIBO, std::regex("[0-9]{15}"))) << depois.CTE_RECIBO;
    ASSERT_TRUE(std::regex_match(depois.CH_CTE, std::regex("[0-9]{44}"))) << depois.CH_CTE;
    const std::string chave = depois.CH_CTE;
    EXPECT_EQ(depois.CHAVE_CTE.substr(1, 8), chave.substr(35, 8));
    EXPECT_EQ(registros("000101"), 1);

    const fs::path xml = arquivoCTe("XML", chave, "-cte.xml");
    ASSERT_TRUE(fs::exists(xml));
    std::string erro;
    EXPECT_TRUE(cte::sefaz::ValidarXml(
        testing_support::lerArquivo(xml),
        (fs::path(QV_PROGRAM_DIR) / "Schemas" / "V300" / "procCTe_v3.00.xsd").string(), erro))
        << erro;
    EXPECT_TRUE(fs::exists(arquivoCTe("PDF", chave, "-cte.pdf")));
    const std::string resposta =
        testing_support::lerArquivo(arquivoCTe("LogCTe", chave, "-ret.XML"));
    EXPECT_TRUE(resposta.starts_with("\xEF\xBB\xBF")) << "a resposta é gravada com BOM";
    EXPECT_TRUE(contem(resposta, "<cStat>100</cStat>"));

    auto fila =
        banco()->select("SELECT CHAVE_CTE, STATUS FROM CTEENV WHERE CHAVE_CTE = ?", {chave});
    ASSERT_TRUE(fila->next()) << "CT-e autorizado sem linha na fila de e-mail";
    EXPECT_EQ(trim(fila->text("STATUS")), "N");

    if (dbf()) {
        const auto indice = testing_support::executarPrograma(
            "/usr/bin/index_dump",
            {"--type=char", (pastaEmpresa() / "SICTEREG.CDX").string(), "SIREGCTE"});
        EXPECT_TRUE(contem(indice.out, "000000101001 ")) << indice.out;
    }

    // A second run finds the authorisation and transmits nothing.
    executar("1", "000101");
    EXPECT_EQ(registros("000101"), 1);
    EXPECT_EQ(situacao("000101").CH_CTE, chave);
}

TEST_P(EnvioVarer2, ProvaNaoEnviaERejeicaoMantemOCodigoNumerico) {
    const std::string prova = executar("22", "000101");
    const Situacao aposProva = situacao("000101");
    EXPECT_EQ(aposProva.CTE_CD_RET, "") << "a prova não é transmitida";
    EXPECT_EQ(registros("000101"), 0);
    ASSERT_EQ(aposProva.CHAVE_CTE.size(), 9u) << prova;
    fs::path assinado;
    for (const auto& item : fs::directory_iterator(pastaEmpresa() / "CTE" / "XML")) {
        if (contem(item.path().filename().string(), aposProva.CHAVE_CTE.substr(1))) {
            assinado = item.path();
        }
    }
    ASSERT_FALSE(assinado.empty()) << prova;
    EXPECT_TRUE(contem(testing_support::lerArquivo(assinado), "<Signature"));
    EXPECT_TRUE(contem(prova, "Visualizar")) << prova;
    const std::string chave = assinado.filename().string().substr(0, 44);

    cenario("[Rejeicoes]\n" + chave + "=217\n");
    const std::string rejeitado = executar("1", "000101");
    EXPECT_TRUE(contem(rejeitado, "Código de Retorno: 217 - ")) << rejeitado;
    const Situacao aposRejeicao = situacao("000101");
    EXPECT_EQ(aposRejeicao.CTE_CD_RET, "217");
    EXPECT_NE(aposRejeicao.SITUAC_CTE, "A");
    EXPECT_EQ(aposRejeicao.CHAVE_CTE, aposProva.CHAVE_CTE);

    cenario("");
    executar("1", "000101");
    const Situacao autorizado = situacao("000101");
    EXPECT_EQ(autorizado.CTE_CD_RET, "100");
    EXPECT_EQ(autorizado.CH_CTE, chave) << "a retransmissão usa a mesma chave";
}

TEST_P(EnvioVarer2, TempoEsgotadoDeixaMensagemECodigo) {
    // A time-out shorter than the simulator's silence, through the setting an office would use.
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "TimeOutSegundos", "2");
    cenario("[Cenario]\nCTeRetRecepcao=sem-resposta\n");
    const std::string saida = executar("1", "000101");
    EXPECT_TRUE(contem(saida, "Falha de conexão com o Web Service ou problema de Conexão/Rede."))
        << saida;
    EXPECT_TRUE(contem(saida, "Causa provável: Não houve retorno ou resposta do Web Service."));
    // The lot was received: it stays so, with its receipt, for the consultation.
    const Situacao depois = situacao("000101");
    EXPECT_EQ(depois.CTE_CD_RET, "103");
    EXPECT_TRUE(std::regex_match(depois.CTE_RECIBO, std::regex("[0-9]{15}"))) << depois.CTE_RECIBO;
    EXPECT_EQ(registros("000101"), 0);
}

// The authority authorised the lot and its answer was lost: at the receipt query (the lot
// stays received with its receipt, and the next run consults it), or at the lot's reception
// itself (no receipt: the next send meets the duplicate and consults the key). Either way the
// authorisation is recorded once, against the key the authority holds, and nothing is sent
// again after that.
TEST_P(EnvioVarer2, AutorizadoComRespostaPerdidaRegistradoUmaVez) {
    struct Caso {
        const char* servico;
        const char* numero;
    };
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "TimeOutSegundos", "2");
    for (const Caso caso : {Caso{"CTeRetRecepcao", "000101"}, Caso{"CTeRecepcao", "000102"}}) {
        SCOPED_TRACE(caso.servico);
        cenario(std::string("[Cenario]\n") + caso.servico + "=processa-sem-resposta\n");
        const std::string semResposta = executar("1", caso.numero);
        EXPECT_TRUE(
            contem(semResposta, "Causa provável: Não houve retorno ou resposta do Web Service."))
            << semResposta;
        EXPECT_NE(situacao(caso.numero).SITUAC_CTE, "A");
        EXPECT_EQ(registros(caso.numero), 0);
        const std::string codigo = situacao(caso.numero).CHAVE_CTE;

        cenario("");
        const std::string registrado = executar("1", caso.numero);
        const Situacao depois = situacao(caso.numero);
        EXPECT_EQ(depois.SITUAC_CTE, "A") << registrado;
        EXPECT_EQ(registros(caso.numero), 1) << registrado;
        ASSERT_TRUE(std::regex_match(depois.CH_CTE, std::regex("[0-9]{44}"))) << depois.CH_CTE;
        EXPECT_EQ(depois.CH_CTE.substr(35, 8), codigo.substr(1, 8)) << "a chave do primeiro envio";
        const std::string xml =
            testing_support::lerArquivo(arquivoCTe("XML", depois.CH_CTE, "-cte.xml"));
        EXPECT_TRUE(std::regex_search(xml, std::regex("<nProt>[0-9]{15}</nProt>")))
            << xml.substr(0, 300);

        executar("1", caso.numero);
        EXPECT_EQ(registros(caso.numero), 1);
        EXPECT_EQ(campo("SELECT COUNT(*) AS N FROM CTEENV WHERE CHAVE_CTE = ?", depois.CH_CTE, "N"),
                  "1");
        EXPECT_EQ(situacao(caso.numero).CH_CTE, depois.CH_CTE);
    }
}

// A 4.00 company's bill goes to the synchronous reception and is recorded from its answer:
// no receipt, the processed document of layout 4.00.
TEST_P(EnvioVarer2, Leiaute400AutorizaPelaRecepcaoSincrona) {
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "VersaoLayout", "4.00");
    const std::string saida = executar("1", "000101");
    EXPECT_FALSE(contem(saida, "Element '")) << saida;
    const Situacao depois = situacao("000101");
    EXPECT_EQ(depois.SITUAC_CTE, "A") << saida;
    EXPECT_EQ(depois.CTE_CD_RET, "100") << saida;
    EXPECT_EQ(registros("000101"), 1);
    ASSERT_TRUE(std::regex_match(depois.CH_CTE, std::regex("[0-9]{44}"))) << depois.CH_CTE;
    const std::string xml =
        testing_support::lerArquivo(arquivoCTe("XML", depois.CH_CTE, "-cte.xml"));
    EXPECT_TRUE(contem(xml, "<cteProc versao=\"4.00\"")) << xml.substr(0, 200);
    std::string erro;
    EXPECT_TRUE(cte::sefaz::ValidarXml(
        xml, (fs::path(QV_PROGRAM_DIR) / "Schemas" / "V400" / "procCTe_v4.00.xsd").string(), erro))
        << erro;
    EXPECT_TRUE(fs::exists(arquivoCTe("PDF", depois.CH_CTE, "-cte.pdf")));
}

// A receipt answer that cannot be read is told with its status and start; the lot stays
// received with its receipt, and the next send consults it instead of sending again.
TEST_P(EnvioVarer2, RetornoIlegivelDizOQueVeioEGuardaOLote) {
    cenario("[Cenario]\nCTeRetRecepcao=corpo-malformado\n");
    const std::string saida = executar("1", "000101");
    EXPECT_TRUE(contem(saida, "A resposta do servidor não pôde ser lida (HTTP 200)")) << saida;
    EXPECT_TRUE(contem(saida, "Início da resposta: <?xml")) << saida;
    const Situacao depois = situacao("000101");
    EXPECT_EQ(depois.CTE_CD_RET, "103");
    EXPECT_TRUE(std::regex_match(depois.CTE_RECIBO, std::regex("[0-9]{15}"))) << depois.CTE_RECIBO;
    EXPECT_EQ(registros("000101"), 0);

    cenario("");
    const std::string depoisDoRetorno = executar("1", "000101");
    EXPECT_TRUE(contem(depoisDoRetorno, "100 - Autorizado o uso do CT-e")) << depoisDoRetorno;
    EXPECT_EQ(registros("000101"), 1) << depoisDoRetorno;
}

TEST_P(EnvioVarer2, ProblemaDoCadastroImpedeATransmissao) {
    const std::string saida = executar("1", "000112");
    EXPECT_TRUE(contem(saida, "Favor informar o CST do Conhecimento de Transporte")) << saida;
    const Situacao depois = situacao("000112");
    EXPECT_EQ(depois.CTE_CD_RET, "") << saida;
    EXPECT_EQ(registros("000112"), 0);
}

// A bill issued on security paper (FS-DA) is finished here: signed, kept for operation 9 to
// transmit, printed on the form and marked "X" with both keys; nothing is transmitted.
TEST_P(EnvioVarer2, ContingenciaFSDAFicaGuardadaEMarcada) {
    const std::string saida = executar("1", "000105");
    EXPECT_TRUE(contem(saida, "Posicione o formulário de segurança")) << saida;
    EXPECT_TRUE(contem(saida, std::string(43, ' ') + "A V I S O")) << saida;
    EXPECT_TRUE(contem(saida, " Conhecimento de Transporte Eletrônico em CONTINGÊNCIA FS-DA."));
    EXPECT_TRUE(contem(saida, "Visualizar")) << "o DACTE vai para o formulário";
    const Situacao depois = situacao("000105");
    EXPECT_EQ(depois.SITUAC_CTE, "X");
    EXPECT_EQ(depois.CTE_CD_RET, "") << "nada é transmitido";
    EXPECT_EQ(registros("000105"), 0);
    ASSERT_TRUE(std::regex_match(depois.CH_CTE, std::regex("[0-9]{44}"))) << depois.CH_CTE;
    EXPECT_EQ(depois.CH_CTE[34], '5') << "forma de emissão FS-DA na chave";
    auto linha = banco()->select("SELECT CH_CTE_CON FROM SICRTC WHERE CODIGO_CRT = ?",
                                 {std::string("000105")});
    ASSERT_TRUE(linha->next());
    const std::string chaveContingencia = trim(linha->text("CH_CTE_CON"));
    EXPECT_TRUE(std::regex_match(chaveContingencia, std::regex("[0-9]{2}5[0-9]{33}")))
        << chaveContingencia;

    const fs::path xml = arquivoCTe("CTE_CONTIG", depois.CH_CTE, "-cte.xml");
    ASSERT_TRUE(fs::exists(xml)) << saida;
    const std::string texto = testing_support::lerArquivo(xml);
    EXPECT_TRUE(contem(texto, "<tpEmis>5</tpEmis>"));
    EXPECT_TRUE(contem(texto, "<Signature"));
    std::string erro;
    EXPECT_TRUE(cte::sefaz::ValidarXml(
        texto, (fs::path(QV_PROGRAM_DIR) / "Schemas" / "V300" / "cte_v3.00.xsd").string(), erro))
        << erro;
}

// A last answer of 212 (emission date-time out of range) refreshes the generation time and
// transmits again.
TEST_P(EnvioVarer2, Retorno212RenovaHoraEReenvia) {
    banco()->execute(
        "UPDATE SICRTC SET CTE_CD_RET = '212', CTE_RECIBO = '351000000000099', HORA_GER = "
        "'00:00:00' WHERE CODIGO_CRT = ?",
        {std::string("000101")});
    const std::string saida = executar("1", "000101");
    EXPECT_EQ(situacao("000101").CTE_CD_RET, "100") << saida;
    auto linha = banco()->select("SELECT HORA_GER FROM SICRTC WHERE CODIGO_CRT = ?",
                                 {std::string("000101")});
    ASSERT_TRUE(linha->next());
    EXPECT_TRUE(
        std::regex_match(linha->text("HORA_GER"), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
    EXPECT_NE(linha->text("HORA_GER"), "00:00:00");
}

// The authorisation was lost on our side (no registration, no answer kept): the same key sent
// again is answered 204 and the authorisation is recorded from a consultation.
TEST_P(EnvioVarer2, DuplicidadeRegistraPelaConsulta) {
    const Situacao primeira = autorizarEPerder(
        "000101", "SITUAC_CTE = '', CH_CTE = '', CTE_CD_RET = '', CTE_RECIBO = ''");
    const std::string saida = executar("1", "000101");
    const Situacao depois = situacao("000101");
    EXPECT_EQ(depois.SITUAC_CTE, "A") << saida;
    EXPECT_EQ(depois.CH_CTE, primeira.CH_CTE);
    EXPECT_EQ(depois.CTE_CD_RET, "204");
    EXPECT_EQ(registros("000101"), 1);
}

// The first answer was lost after its receipt was kept: the retransmission meets 204, and the
// consultation settles it as the success it is, with the receipt of the lot that authorised.
TEST_P(EnvioVarer2, DuplicidadeGuardaOReciboDoLoteQueAutorizou) {
    const Situacao primeira =
        autorizarEPerder("000101", "SITUAC_CTE = '', CH_CTE = '', CTE_CD_RET = '0'");
    const std::string saida = executar("1", "000101");
    EXPECT_TRUE(contem(saida, "CT-e nº 000101 já autorizado anteriormente.")) << saida;
    EXPECT_FALSE(contem(saida, "Erro ao enviar")) << saida;
    const Situacao depois = situacao("000101");
    EXPECT_EQ(depois.SITUAC_CTE, "A");
    EXPECT_EQ(depois.CTE_RECIBO, primeira.CTE_RECIBO);
    EXPECT_EQ(campo("SELECT RECIBO FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "RECIBO"),
              primeira.CTE_RECIBO);
    EXPECT_EQ(registros("000101"), 1);
}

// The receipt the bill kept is of a lot that never held this CT-e (here 000102's): it is not
// taken for the lot that authorised.
TEST_P(EnvioVarer2, DuplicidadeNaoGuardaOReciboDeOutroLote) {
    executar("1", "000102");
    const std::string alheio = situacao("000102").CTE_RECIBO;
    autorizarEPerder("000101", "SITUAC_CTE = '', CH_CTE = '', CTE_CD_RET = '0', CTE_RECIBO = ?",
                     {alheio});
    const std::string saida = executar("1", "000101");
    EXPECT_EQ(situacao("000101").SITUAC_CTE, "A") << saida;
    const std::string recibo =
        campo("SELECT RECIBO FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "RECIBO");
    EXPECT_EQ(recibo.size(), 15u) << saida;
    EXPECT_NE(recibo, alheio);
}

// An emission type that picks no template (blank, or 4 for EPEC) prints on the default one.
TEST_P(EnvioVarer2, SemTipoDeEmissaoImprimeNoModeloPadrao) {
    for (const char* tipo : {"", "4"}) {
        SCOPED_TRACE(std::string("TIPO_EMIS '") + tipo + "'");
        banco()->execute("UPDATE SICRTC SET TIPO_EMIS = ? WHERE CODIGO_CRT = ?",
                         {std::string(tipo), std::string(*tipo == 0 ? "000101" : "000102")});
    }
    // A CT-e in EPEC is authorised only after its EPEC.
    ASSERT_TRUE(contem(executar("12", "000102"), " EPEC Enviado com Sucesso!"));
    for (const char* numero : {"000101", "000102"}) {
        SCOPED_TRACE(numero);
        const std::string saida = executar("1", numero);
        const Situacao depois = situacao(numero);
        EXPECT_EQ(depois.SITUAC_CTE, "A") << saida;
        EXPECT_FALSE(contem(saida, "DACTE não foi impresso")) << saida;
        EXPECT_TRUE(fs::exists(arquivoCTe("PDF", depois.CH_CTE, "-cte.pdf"))) << saida;
    }
}

// An installation copied from an older one has a default template the report engine cannot
// read: the authorisation is recorded all the same (bill, registration, mail queue, XML) and
// the clerk reads why the DACTE is missing; the next run does not transmit again.
TEST_P(EnvioVarer2, ModeloIlegivelNaoImpedeORegistro) {
    const fs::path report = raiz.caminho() / "QV" / "CTE" / "Report";
    fs::create_directories(report);
    testing_support::gravarArquivo(report / "DACTE_3_02.fr3", "<?xml version=\"1.0\"?><lixo");
    const std::string saida = executar("1", "000101");
    const Situacao depois = situacao("000101");
    EXPECT_EQ(depois.SITUAC_CTE, "A") << saida;
    EXPECT_EQ(depois.CTE_CD_RET, "100");
    EXPECT_EQ(registros("000101"), 1);
    EXPECT_TRUE(fs::exists(arquivoCTe("XML", depois.CH_CTE, "-cte.xml")));
    EXPECT_EQ(campo("SELECT COUNT(*) AS N FROM CTEENV WHERE CHAVE_CTE = ?", depois.CH_CTE, "N"),
              "1");
    EXPECT_TRUE(contem(saida,
                       "O CT-e nº 000101 foi autorizado e gravado, mas o DACTE não foi "
                       "impresso"))
        << saida;

    // The next run finds it authorised: nothing is transmitted or recorded twice.
    executar("1", "000101");
    EXPECT_EQ(registros("000101"), 1);
    EXPECT_EQ(campo("SELECT COUNT(*) AS N FROM CTEENV WHERE CHAVE_CTE = ?", depois.CH_CTE, "N"),
              "1");
}

// The bill was authorised under another key (its numeric code lost on our side): the answer
// 539 names the receipt of the CT-e the authority holds, and the bill keeps that receipt.
TEST_P(EnvioVarer2, DuplicidadeComOutraChaveGuardaOReciboDaAutoridade) {
    const Situacao primeira = autorizarEPerder(
        "000101", "SITUAC_CTE = '', CH_CTE = '', CTE_CD_RET = '', CTE_RECIBO = '', CHAVE_CTE = ''");
    const std::string saida = executar("1", "000101");
    EXPECT_FALSE(contem(saida, "Erro ao enviar")) << "settled: the rejection is not the last word";
    const Situacao depois = situacao("000101");
    EXPECT_NE(depois.CHAVE_CTE, primeira.CHAVE_CTE) << "um novo código numérico";
    EXPECT_EQ(depois.CTE_RECIBO, primeira.CTE_RECIBO) << saida;
    EXPECT_EQ(depois.CTE_CD_RET, "539");
    // Consulted by that receipt on both back-ends: the CT-e the authority holds is recorded,
    // so the next send does not meet 539 again.
    EXPECT_EQ(depois.SITUAC_CTE, "A");
    EXPECT_EQ(depois.CH_CTE, primeira.CH_CTE);
    EXPECT_EQ(registros("000101"), 1);
    // Settled: the clerk's last word is the authorisation, not the rejection.
    EXPECT_TRUE(contem(saida, "CT-e nº 000101 já autorizado anteriormente.")) << saida;
    EXPECT_TRUE(contem(saida, "Chave de acesso: " + primeira.CH_CTE)) << saida;
}

INSTANTIATE_TEST_SUITE_P(Bases, EnvioVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

// A server whose clock runs on UTC still issues an SP company's CT-e on São Paulo's offset.
class EnvioServidorEmUTC : public EnvioVarer2 {};

TEST_P(EnvioServidorEmUTC, DatasComOFusoDoEstado) {
    ambienteAdicional = {"TZ=UTC"};
    const std::string saida = executar("1", "000101");
    const Situacao depois = situacao("000101");
    ASSERT_EQ(depois.CTE_CD_RET, "100") << saida;
    const std::string texto =
        testing_support::lerArquivo(arquivoCTe("XML", depois.CH_CTE, "-cte.xml"));
    std::smatch emissao;
    ASSERT_TRUE(std::regex_search(texto, emissao, std::regex("<dhEmi>([^<]*)</dhEmi>"))) << texto;
    EXPECT_TRUE(std::regex_match(emissao[1].str(),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}-03:00")))
        << emissao[1];
    std::string erro;
    EXPECT_TRUE(cte::sefaz::ValidarXml(
        texto, (fs::path(QV_PROGRAM_DIR) / "Schemas" / "V300" / "procCTe_v3.00.xsd").string(),
        erro))
        << erro;
}

// The refreshed generation time is São Paulo's (the clock of this test process), not the UTC
// of the server, which would date the CT-e three hours ahead and meet 212 again.
TEST_P(EnvioServidorEmUTC, Retorno212RenovaComAHoraDoEstado) {
    ambienteAdicional = {"TZ=UTC"};
    banco()->execute(
        "UPDATE SICRTC SET CTE_CD_RET = '212', CTE_RECIBO = '351000000000099', HORA_GER = "
        "'00:00:00' WHERE CODIGO_CRT = ?",
        {std::string("000101")});
    const double antes = platform::now();
    const std::string saida = executar("1", "000101");
    const double depois = platform::now();
    EXPECT_EQ(situacao("000101").CTE_CD_RET, "100") << saida;
    const std::string hora =
        campo("SELECT HORA_GER FROM SICRTC WHERE CODIGO_CRT = ?", "000101", "HORA_GER");
    const auto noDia = [](double momento) { return platform::formatDateTime("hh:nn:ss", momento); };
    if (noDia(antes) <= noDia(depois)) {  // not across midnight
        EXPECT_GE(hora, noDia(antes)) << saida;
        EXPECT_LE(hora, noDia(depois)) << saida;
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, EnvioServidorEmUTC, ::testing::Values(BaseDemo::Dbf),
                         testing_support::nomeDaBase);

// DIRSERVIDOR names a folder without a host while the host's server holds the database open:
// the program goes through the local server instead of opening the file itself.
class EnvioPelaPastaDoServidor : public EnvioVarer2 {};

TEST_P(EnvioPelaPastaDoServidor, AutorizaComOBancoAbertoNoServidor) {
    const auto hospedeiro = banco();  // the host's own connection, open all along
    const std::string saida = executar("1", "000101");
    const Situacao depois = situacao("000101");
    EXPECT_EQ(depois.SITUAC_CTE, "A") << saida;
    EXPECT_EQ(depois.CTE_CD_RET, "100") << saida;
    EXPECT_EQ(registros("000101"), 1);
    auto linha = hospedeiro->select("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = ?",
                                    {std::string("000101")});
    ASSERT_TRUE(linha->next());
    EXPECT_EQ(trim(linha->text("SITUAC_CTE")), "A");
}

INSTANTIATE_TEST_SUITE_P(Bases, EnvioPelaPastaDoServidor,
                         ::testing::Values(BaseDemo::FirebirdPastaDoServidor),
                         testing_support::nomeDaBase);

}  // namespace
