// The CT-e OS (model 67) of the demo company's passenger charter, bill 000108, created and
// sent by the real VAREr2 on the DBF tables against the local authority: what the host reads
// afterwards in its tables and files, the XML checked by the official schemas and xmlsec1.
// The proof operations are run on either model.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cte/sefaz/schema_validation.h"
#include "integration/teste_varer2.h"
#include "platform/ini_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;

constexpr const char* kConhecimentoOS = "000108";

// The bill's SICRTC fields the host reads after a run.
struct Situacao {
    std::string SITUAC_CTE, CH_CTE, CTE_CD_RET, CTE_RECIBO, CHAVE_CTE;
};

class EnvioCTeOS : public testing_support::InstalacaoTesteVarer2 {
  protected:
    void SetUp() override {
        instalar(testing_support::BaseDemo::Dbf);
        apontarRecepcaoOSParaOSimulador();
    }

    // The CT-e OS reception of São Paulo's testing environment in the program's copy of the
    // table points at the simulator, as a company would write the address it was given.
    void apontarRecepcaoOSParaOSimulador() const {
        const fs::path tabela = raiz.caminho() / "QV" / "CTE" / "CTeServicos.ini";
        std::string texto = testing_support::lerArquivo(tabela);
        const std::size_t secao = texto.find("[CTe_SP_H]");
        const std::string chave = "CTeRecepcaoOS_3.00=";
        const std::size_t linha = texto.find(chave, secao);
        ASSERT_NE(secao, std::string::npos);
        ASSERT_LT(linha, texto.find("\r\n[", secao)) << "a linha é da seção de São Paulo";
        const std::size_t fim = texto.find("\r\n", linha) + 2;
        texto.replace(linha, fim - linha, chave + autoridade().url("CTeRecepcaoOS") + "\r\n");
        testing_support::gravarArquivo(tabela, texto);
    }

    // What the program printed for one operation on the CT-e OS.
    std::string executar(const std::string& operacao,
                         const std::string& numero = kConhecimentoOS) const {
        return InstalacaoTesteVarer2::executar(operacao, numero);
    }

    Situacao situacao(const std::string& numero = kConhecimentoOS) const {
        auto linha = banco()->select(
            "SELECT SITUAC_CTE, CH_CTE, CTE_CD_RET, CTE_RECIBO, CHAVE_CTE FROM SICRTC WHERE "
            "CODIGO_CRT = ?",
            {numero});
        EXPECT_TRUE(linha->next());
        return {trim(linha->text("SITUAC_CTE")), trim(linha->text("CH_CTE")),
                trim(linha->text("CTE_CD_RET")), trim(linha->text("CTE_RECIBO")),
                trim(linha->text("CHAVE_CTE"))};
    }

    // The SICTEREG rows of the bill: key, receipt and protocol of each.
    std::vector<std::array<std::string, 3>> registros(
        const std::string& numero = kConhecimentoOS) const {
        auto linhas = banco()->select(
            "SELECT CHAVE, RECIBO, PROT_CTE FROM SICTEREG WHERE CODIGO_CTE = ?", {"000" + numero});
        std::vector<std::array<std::string, 3>> lidos;
        while (linhas->next()) {
            lidos.push_back({trim(linhas->text("CHAVE")), trim(linhas->text("RECIBO")),
                             trim(linhas->text("PROT_CTE"))});
        }
        return lidos;
    }

    fs::path arquivoCTe(const std::string& pasta, const std::string& nome) const {
        return pastaEmpresa() / "CTE" / pasta / nome;
    }

    // The signed XML a proof left in the XML folder, found by the numeric code SICRTC keeps.
    fs::path xmlDaProva(const std::string& numero = kConhecimentoOS) const {
        const std::string codigo = situacao(numero).CHAVE_CTE.substr(1);
        for (const auto& item : fs::directory_iterator(pastaEmpresa() / "CTE" / "XML")) {
            if (!codigo.empty() && contem(item.path().filename().string(), codigo)) {
                return item.path();
            }
        }
        return {};
    }

    // The text of a PDF as poppler reads it; empty when there is no such file.
    static std::string textoDoPdf(const fs::path& pdf) {
        return testing_support::executarPrograma("/usr/bin/pdftotext", {pdf.string(), "-"}).out;
    }

    // The preview a run left for the user (where there is no window it is a PDF).
    std::string textoDaVisualizacao() const {
        std::string texto;
        const fs::path pasta = pastaEmpresa() / "CTE" / "Visualizar";
        for (const auto& item : fs::recursive_directory_iterator(pasta)) {
            if (item.path().extension() == ".pdf") {
                texto += textoDoPdf(item.path());
            }
        }
        return texto;
    }
};

TEST_F(EnvioCTeOS, AutorizadoDeixaRegistroSemReciboXmlProcessadoPdfEFila) {
    const std::string saida = executar("1");
    const Situacao depois = situacao();
    EXPECT_EQ(depois.SITUAC_CTE, "A") << saida;
    EXPECT_EQ(depois.CTE_CD_RET, "100");
    EXPECT_EQ(depois.CTE_RECIBO, "") << "a submissão síncrona não tem recibo";
    ASSERT_TRUE(std::regex_match(depois.CH_CTE, std::regex("[0-9]{20}67[0-9]{22}")))
        << depois.CH_CTE;
    const std::string chave = depois.CH_CTE;
    EXPECT_EQ(depois.CHAVE_CTE.substr(1, 8), chave.substr(35, 8));

    const auto linhas = registros();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][0], chave);
    EXPECT_EQ(linhas[0][1], "");
    EXPECT_TRUE(std::regex_match(linhas[0][2], std::regex("[0-9]{15}"))) << linhas[0][2];

    const fs::path xml = arquivoCTe("XML", chave + "-cte.xml");
    ASSERT_TRUE(fs::exists(xml)) << saida;
    const std::string processado = testing_support::lerArquivo(xml);
    EXPECT_TRUE(contem(processado, "<cteOSProc")) << processado.substr(0, 200);
    EXPECT_TRUE(contem(processado, "<nProt>" + linhas[0][2] + "</nProt>"));
    std::string erro;
    EXPECT_TRUE(cte::sefaz::ValidarXml(
        processado,
        (fs::path(QV_PROGRAM_DIR) / "Schemas" / "V300" / "procCTeOS_v3.00.xsd").string(), erro))
        << erro;
    EXPECT_TRUE(assinaturaConfere(xml));
    const std::string pdf = textoDoPdf(arquivoCTe("PDF", chave + "-cte.pdf"));
    EXPECT_TRUE(contem(pdf, "DACTE OS")) << pdf;
    EXPECT_FALSE(contem(pdf, "RASCUNHO")) << pdf;
    const std::string resposta =
        testing_support::lerArquivo(arquivoCTe("LogCTe", chave + "-ret.XML"));
    EXPECT_TRUE(contem(resposta, "retCTeOS")) << resposta;

    auto fila = banco()->select("SELECT STATUS FROM CTEENV WHERE CHAVE_CTE = ?", {chave});
    ASSERT_TRUE(fila->next()) << "CT-e OS autorizado sem linha na fila de e-mail";
    EXPECT_EQ(trim(fila->text("STATUS")), "N");

    // With no receipt the stored 100 does not turn the next run into a consultation; the
    // registration row is what stops a second transmission.
    EXPECT_TRUE(contem(executar("1"), "já transmitido anteriormente"));
    EXPECT_EQ(registros().size(), 1u);
}

// The authorisation was lost on our side (no registration, no answer kept): the same key sent
// again is answered 204 and the authorisation is recorded from a consultation.
TEST_F(EnvioCTeOS, DuplicidadeRegistraPelaConsulta) {
    executar("1");
    const Situacao primeira = situacao();
    ASSERT_EQ(primeira.CTE_CD_RET, "100");
    const std::string protocolo = registros().at(0)[2];
    banco()->execute("DELETE FROM SICTEREG WHERE CODIGO_CTE = ?",
                     {std::string("000") + kConhecimentoOS});
    banco()->execute(
        "UPDATE SICRTC SET SITUAC_CTE = '', CH_CTE = '', CTE_CD_RET = '' WHERE CODIGO_CRT = ?",
        {std::string(kConhecimentoOS)});

    const std::string saida = executar("1");
    const Situacao depois = situacao();
    EXPECT_EQ(depois.SITUAC_CTE, "A") << saida;
    EXPECT_EQ(depois.CH_CTE, primeira.CH_CTE);
    EXPECT_EQ(depois.CTE_CD_RET, "204");
    const auto linhas = registros();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][1], "");
    EXPECT_EQ(linhas[0][2], protocolo);
}

// Either proof operation prints the bill on the draft of its own model and sends nothing,
// rather than transmit a document the user only wanted to see.
struct Prova {
    const char* operacao;
    const char* numero;
    const char* raiz;  // of the signed XML
    bool os;
};

class ProvaSemEnvio : public EnvioCTeOS, public ::testing::WithParamInterface<Prova> {};

TEST_P(ProvaSemEnvio, ImprimeNoRascunhoDoModeloENaoEnvia) {
    const Prova& prova = GetParam();
    const std::string saida = executar(prova.operacao, prova.numero);
    const Situacao depois = situacao(prova.numero);
    EXPECT_EQ(depois.CTE_CD_RET, "") << saida;
    EXPECT_NE(depois.SITUAC_CTE, "A");
    EXPECT_TRUE(registros(prova.numero).empty());
    const fs::path assinado = xmlDaProva(prova.numero);
    ASSERT_FALSE(assinado.empty()) << saida;
    const std::string texto = testing_support::lerArquivo(assinado);
    EXPECT_TRUE(contem(texto, prova.raiz)) << texto.substr(0, 200);
    EXPECT_FALSE(contem(texto, "<protCTe")) << "a prova não tem protocolo";
    EXPECT_TRUE(assinaturaConfere(assinado));
    const std::string visualizacao = textoDaVisualizacao();
    EXPECT_TRUE(contem(visualizacao, "RASCUNHO")) << saida;
    EXPECT_EQ(contem(visualizacao, "DACTE OS"), prova.os) << visualizacao;
    EXPECT_FALSE(
        fs::exists(arquivoCTe("LogCTe", assinado.filename().string().substr(0, 44) + "-ret.XML")))
        << "a prova foi transmitida";
}

const Prova kProvas[] = {
    {"24", kConhecimentoOS, "<CTeOS ", true},
    {"22", kConhecimentoOS, "<CTeOS ", true},
    {"24", "000101", "<CTe ", false},
};

INSTANTIATE_TEST_SUITE_P(Operacoes, ProvaSemEnvio, ::testing::ValuesIn(kProvas),
                         [](const auto& caso) {
                             return std::string("Operacao") + caso.param.operacao + "Conhecimento" +
                                    caso.param.numero;
                         });

// A failed submission: its text for the user and the answer's status kept in SICRTC, with no
// receipt, since the CT-e OS submission never gives one.
struct FalhaEnvio {
    const char* nome;
    const char* cenario;  // "{chave}" stands for the CT-e OS's key
    const char* mensagem;
    const char* codigo;
};

class FalhaEnvioCTeOS : public EnvioCTeOS, public ::testing::WithParamInterface<FalhaEnvio> {};

TEST_P(FalhaEnvioCTeOS, DeixaMensagemECodigoSemRecibo) {
    // The proof fixes the key the transmission will use.
    executar("24");
    const fs::path prova = xmlDaProva();
    ASSERT_FALSE(prova.empty());
    const std::string chave = prova.filename().string().substr(0, 44);
    cenario(std::regex_replace(GetParam().cenario, std::regex("\\{chave\\}"), chave));
    // Shorter than the simulator's silence, through the setting an office would use.
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "TimeOutSegundos", "2");

    const std::string saida = executar("1");
    EXPECT_TRUE(contem(saida, "Erro ao enviar CTe nº " + std::string(kConhecimentoOS))) << saida;
    EXPECT_TRUE(contem(saida, GetParam().mensagem)) << saida;
    const Situacao depois = situacao();
    EXPECT_EQ(depois.CTE_CD_RET, GetParam().codigo) << saida;
    EXPECT_EQ(depois.CTE_RECIBO, "");
    EXPECT_NE(depois.SITUAC_CTE, "A");
    EXPECT_TRUE(registros().empty());
}

const FalhaEnvio kFalhas[] = {
    {"Rejeicao", "[Rejeicoes]\n{chave}=217\n", "Código de Retorno: 217 - ", "217"},
    {"SemResposta", "[Cenario]\nCTeRecepcaoOS=sem-resposta\n",
     "Falha de conexão com o Web Service ou problema de Conexão/Rede.", "0"},
};

INSTANTIATE_TEST_SUITE_P(Casos, FalhaEnvioCTeOS, ::testing::ValuesIn(kFalhas),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
