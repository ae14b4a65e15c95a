// Operations 6 and 7 end to end: the real VAREr2 on the demo company cancels a CT-e that
// operation 1 authorised at the local authority, on the DBF tables and on a Firebird database.
// The reason is typed on the program's standard input, as on a terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "integration/teste_varer2.h"
#include "platform/date_time.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;
using testing_support::BaseDemo;

constexpr const char* kMotivo = "Valor do frete digitado errado";

// The registration and bill fields a cancellation changes.
struct Cancelamento {
    std::string CANCELADA, PROT_CAN, MOTIVO, MENSAGEM, USUARIO, SITUAC_CTE, CRTC_CAN;
    std::optional<db::Date> DATA_CAN;
};

class CancelamentoVarer2 : public testing_support::TesteVarer2 {
  protected:
    std::string autorizar(const std::string& numero) {
        executar("1", numero);
        auto linha = banco()->select("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", {numero});
        return linha->next() ? trim(linha->text("CH_CTE")) : std::string();
    }

    Cancelamento cancelamento(const std::string& numero) const {
        Cancelamento c;
        auto registro = banco()->select(
            "SELECT CANCELADA, PROT_CAN, MOTIVO, MENSAGEM, USUARIO, DATA_CAN FROM SICTEREG "
            "WHERE CODIGO_CTE = ?",
            {std::string(3, '0') + numero});
        if (registro->next()) {
            c = {trim(registro->text("CANCELADA")),
                 trim(registro->text("PROT_CAN")),
                 trim(registro->text("MOTIVO")),
                 trim(registro->text("MENSAGEM")),
                 trim(registro->text("USUARIO")),
                 {},
                 {},
                 registro->date("DATA_CAN")};
        }
        auto conhecimento =
            banco()->select(std::string("SELECT SITUAC_CTE") + (dbf() ? ", CRTC_CAN" : "") +
                                " FROM SICRTC WHERE CODIGO_CRT = ?",
                            {numero});
        if (conhecimento->next()) {
            c.SITUAC_CTE = trim(conhecimento->text("SITUAC_CTE"));
            c.CRTC_CAN = dbf() ? trim(conhecimento->text("CRTC_CAN")) : "";
        }
        return c;
    }

    int linhasNaFila(const std::string& chave) const {
        auto fila = banco()->select("SELECT STATUS FROM CTEENV WHERE CHAVE_CTE = ?", {chave});
        int linhas = 0;
        while (fila->next()) {
            ++linhas;
        }
        return linhas;
    }
};

TEST_P(CancelamentoVarer2, AutorizadoCanceladoRegistradoImpressoEAvisado) {
    const std::string chave = autorizar("000101");
    ASSERT_TRUE(std::regex_match(chave, std::regex("[0-9]{44}"))) << chave;
    ASSERT_EQ(cancelamento("000101").SITUAC_CTE, "A");

    const std::string saida = executar("6", "000101", {}, std::string(kMotivo) + "\n");
    const Cancelamento depois = cancelamento("000101");
    EXPECT_EQ(depois.CANCELADA, "S") << saida;
    EXPECT_TRUE(std::regex_match(depois.PROT_CAN, std::regex("[0-9]{15}"))) << depois.PROT_CAN;
    EXPECT_EQ(depois.MOTIVO, kMotivo);
    EXPECT_TRUE(std::regex_match(depois.MENSAGEM,
                                 std::regex("CT-e Cancelado - [0-9]{2}/[0-9]{2}/[0-9]{4}")))
        << depois.MENSAGEM;
    const platform::DateTimeParts hoje = platform::decodeDateTime(platform::now());
    EXPECT_EQ(depois.DATA_CAN, (db::Date{hoje.year, hoje.month, hoje.day}));
    EXPECT_EQ(depois.SITUAC_CTE, "C");
    if (dbf()) {
        EXPECT_EQ(depois.CRTC_CAN, "S");
        // The user stamp: day and month, the user's first three characters, hour and minute.
        EXPECT_TRUE(std::regex_match(depois.USUARIO, std::regex("[0-9]{4}000[0-9]{3,4}")))
            << depois.USUARIO;
    } else {
        EXPECT_EQ(depois.USUARIO, "000001");
    }
    // The authorisation's row still pending covers the cancellation: the mailer reads the
    // CT-e's state when it sends.
    EXPECT_EQ(linhasNaFila(chave), 1) << "one pending row per key";
    // The notice names the CT-e, its cancellation protocol and the reason.
    const auto aviso = testing_support::executarPrograma(
        "/usr/bin/pdftotext",
        {(pastaEmpresa() / "CTE" / "PDF" / (chave + "CAN.pdf")).string(), "-"});
    EXPECT_TRUE(contem(aviso.out, chave)) << aviso.out << saida;
    EXPECT_TRUE(contem(aviso.out, depois.PROT_CAN)) << aviso.out;
    EXPECT_TRUE(contem(aviso.out, kMotivo)) << aviso.out;

    // Operation 7 runs the same path: already cancelled, nothing sent or changed.
    const std::string segunda = executar("7", "000101", {}, std::string(kMotivo) + "\n");
    EXPECT_TRUE(contem(segunda, "Conhecimento Transporte já cancelado.")) << segunda;
    const Cancelamento aposSegunda = cancelamento("000101");
    EXPECT_EQ(aposSegunda.PROT_CAN, depois.PROT_CAN);
    EXPECT_EQ(linhasNaFila(chave), 1);
}

// With ExibirDadosAutorizacao "S" the window stays open with the summary of the cancellation.
TEST_P(CancelamentoVarer2, ResumoNaJanelaQuandoPedido) {
    const std::string chave = autorizar("000101");
    ASSERT_FALSE(chave.empty());
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "ExibirDadosAutorizacao", "S");
    const std::string saida = executar("6", "000101", {}, std::string(kMotivo) + "\n");
    const Cancelamento depois = cancelamento("000101");
    for (const std::string& linha :
         {std::string("CT-e Cancelado com Sucesso"), " Chave: " + chave,
          " Justificativa: " + std::string(kMotivo), " Protocolo: " + depois.PROT_CAN,
          std::string(" Status: 135")}) {
        EXPECT_TRUE(contem(saida, linha)) << linha << "\n" << saida;
    }
}

// The authority cancelled it but the registration cannot be written: the mail and the notice
// still follow, and the run stays open with the failure instead of ending as if all was well.
TEST_P(CancelamentoVarer2, FalhaAoGravarFicaNaJanela) {
    if (dbf()) {
        GTEST_SKIP() << "a write failure is staged with a Firebird trigger";
    }
    const std::string chave = autorizar("000101");
    ASSERT_FALSE(chave.empty());
    {
        auto base = banco();
        base->execute("CREATE EXCEPTION E_BLOQUEIO 'Registro bloqueado pelo teste'");
        base->execute(
            "CREATE TRIGGER T_BLOQUEIO FOR SICTEREG BEFORE UPDATE AS BEGIN EXCEPTION "
            "E_BLOQUEIO; END");
    }
    const std::string saida = executar("6", "000101", {}, std::string(kMotivo) + "\n");
    EXPECT_TRUE(contem(saida, "Erro ao Gravar os Dados da Autorização")) << saida;
    EXPECT_TRUE(contem(saida, "Registro bloqueado pelo teste")) << saida;
    EXPECT_EQ(cancelamento("000101").CANCELADA, "");
    EXPECT_EQ(linhasNaFila(chave), 1);
    EXPECT_TRUE(fs::exists(pastaEmpresa() / "CTE" / "PDF" / (chave + "CAN.pdf")));
}

TEST_P(CancelamentoVarer2, SemMotivoOuRejeitadoDeixaOsRegistros) {
    const std::string chave = autorizar("000101");
    ASSERT_FALSE(chave.empty());
    const Cancelamento antes = cancelamento("000101");

    // The reason window closed without a reason: the program ends and nothing is sent.
    executar("6", "000101");
    // Too short, then a rejection by the authority.
    cenario("[RejeicoesEvento]\n" + chave + "=220\n");
    const std::string rejeitado =
        executar("6", "000101", {}, "curto\n" + std::string(kMotivo) + "\n");
    EXPECT_TRUE(contem(rejeitado, "Motivo de Cancelamento deve conter no mínimo 15 caracteres!"))
        << rejeitado;
    EXPECT_TRUE(contem(rejeitado, " Erro ao Cancelar o CT-e")) << rejeitado;

    const Cancelamento depois = cancelamento("000101");
    EXPECT_EQ(depois.CANCELADA, antes.CANCELADA);
    EXPECT_EQ(depois.PROT_CAN, "");
    EXPECT_EQ(depois.MOTIVO, "");
    EXPECT_EQ(depois.SITUAC_CTE, "A");
    EXPECT_EQ(linhasNaFila(chave), 1);
    EXPECT_FALSE(fs::exists(pastaEmpresa() / "CTE" / "PDF" / (chave + "CAN.pdf")));
}

// The authority already holds the cancellation, the company's tables lost it (a restored copy,
// an answer that never arrived): the consultation by key records it, whether the authority
// answers the new event as a duplicate (631) or as a CT-e already cancelled (218).
TEST_P(CancelamentoVarer2, JaCanceladoNaAutoridadeRegistradoPelaConsulta) {
    const std::string chave = autorizar("000101");
    ASSERT_FALSE(chave.empty());
    executar("6", "000101", {}, std::string(kMotivo) + "\n");
    const std::string protocolo = cancelamento("000101").PROT_CAN;
    ASSERT_FALSE(protocolo.empty());

    for (const std::string& cenarioDoEvento :
         {"[RejeicoesEvento]\n" + chave + "=631\n", std::string()}) {
        banco()->execute(
            "UPDATE SICTEREG SET CANCELADA = 'N', PROT_CAN = '', MOTIVO = '' WHERE CODIGO_CTE = ?",
            {std::string("000000101")});
        banco()->execute("UPDATE SICRTC SET SITUAC_CTE = 'A' WHERE CODIGO_CRT = ?",
                         {std::string("000101")});
        cenario(cenarioDoEvento);
        const std::string saida = executar("6", "000101", {}, std::string(kMotivo) + "\n");
        const Cancelamento depois = cancelamento("000101");
        EXPECT_EQ(depois.CANCELADA, "S") << cenarioDoEvento << saida;
        EXPECT_EQ(depois.PROT_CAN, protocolo) << "the cancellation the authority registered";
        EXPECT_EQ(depois.SITUAC_CTE, "C");
    }
}

TEST_P(CancelamentoVarer2, NaoAutorizadoOuNoManifestoRecusado) {
    const std::string naoEnviado = executar("6", "000102", {}, std::string(kMotivo) + "\n");
    EXPECT_TRUE(contem(naoEnviado, " Conhecimento Transporte não encontrado na base de dados!"))
        << naoEnviado;
    EXPECT_EQ(cancelamento("000102").CANCELADA, "");

    const std::string chave = autorizar("000101");
    ASSERT_FALSE(chave.empty());
    if (dbf()) {
        // An open manifest lists the CT-e: the user is asked, and no one answering means "Não".
        banco()->execute(
            "INSERT INTO MDFEDOC (CODIGO_MD, SERIE_MD, COD_DOC, SERIE_DOC, TP_DOC) VALUES "
            "('000000007', '002', '000101', '001', 2)");
        banco()->execute(
            "INSERT INTO SIMDFE (CODIGO_MD, SERIE, STATUS) VALUES ('000000007', '002', 'A')");
        const std::string aberto = executar("6", "000101", {}, std::string(kMotivo) + "\n");
        EXPECT_TRUE(
            contem(aberto, "Este CT-e está vinculado ao MDF-e: 'Código: 000000007 Série: 002'"))
            << aberto;
        EXPECT_TRUE(contem(aberto, "Deseja realmente cancelá-lo?")) << aberto;
        EXPECT_EQ(cancelamento("000101").CANCELADA, "");
    }
    banco()->execute("UPDATE SICRTC SET NO_MDFE = '000000007' WHERE CODIGO_CRT = ?",
                     {std::string("000101")});
    const std::string noManifesto = executar("6", "000101", {}, std::string(kMotivo) + "\n");
    EXPECT_TRUE(contem(noManifesto, "CTe vinculado ao MDFe nº 000000007.")) << noManifesto;
    const Cancelamento depois = cancelamento("000101");
    EXPECT_EQ(depois.CANCELADA, "");
    EXPECT_EQ(depois.SITUAC_CTE, "A");
}

INSTANTIATE_TEST_SUITE_P(Bases, CancelamentoVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird),
                         testing_support::nomeDaBase);

}  // namespace
