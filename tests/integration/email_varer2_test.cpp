// Mail that leaves the machine, end to end on the demo company (DBF, and Firebird through the
// server): operation 1 starts DEDida,
// which mails the CT-e's XML and DACTE to the recipients through a real SMTP server on
// loopback with TLS and marks the row; a cancellation and a correction letter likewise; a
// server that refuses leaves the row pending with the reason in the log, and the next run
// sends it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "integration/teste_varer2.h"
#include "mail/configuracao_email.h"
#include "mail/trava_dedida.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "support/servidor_smtp.h"

namespace {

namespace fs = std::filesystem;
using testing_support::OpcoesServidorSmtp;
using testing_support::ServidorSmtp;

// The same key scrambles the password and goes into CHAVE_SENHA beside it. The two uses in
// configurar must stay equal, or the stored SENHA no longer matches its key.
constexpr const char* kChaveSenha = "ChaveDaInstalacao-0123456789-abcdefghijklmnopqrstu";

// Tests queue mail by running the program's operations, which start DEDida on their own, or call
// executarDEDida to run it in the foreground. The first way is asynchronous, so a test waits for
// the messages and then for the mailer's end before reading the queue; after the second, results
// can be read at once.
class EmailVarer2 : public testing_support::TesteVarer2 {
  protected:
    // The base set-up has to come first: copy_file creates no folders, so QV must already exist
    // under raiz.
    void SetUp() override {
        TesteVarer2::SetUp();
        fs::copy_file(fs::path(QV_BINARY_DIR) / "QV" / "DEDida", raiz.caminho() / "QV" / "DEDida");
    }
    // A mailer started by an operation can outlive that program run, so it is waited for before
    // the fixture is destroyed under it.
    void TearDown() override { aguardarFimDoDEDida(); }

    // The installation's mail settings pointed at `smtp` (STARTTLS: it is not on 465).
    void configurar(const ServidorSmtp& smtp, const char* senha = ServidorSmtp::kSenha) const {
        platform::IniFile qvtalp((raiz.caminho() / "QV" / "QVTALP.ini").string());
        const std::string secao(mail::kSecaoQvtalp);
        qvtalp.writeString(secao, "SMTP", "127.0.0.1");
        qvtalp.writeString(secao, "PORTA", std::to_string(smtp.porta()));
        qvtalp.writeString(secao, "LOGIN", ServidorSmtp::kLogin);
        // The scrambled bytes are read as Windows-1252 and turned into UTF-8 text before they are
        // written, as they need not be valid UTF-8 by themselves.
        qvtalp.writeString(secao, "SENHA",
                           platform::toUtf8(mail::embaralharSenha(senha, kChaveSenha),
                                            platform::CodePage::Windows1252));
        qvtalp.writeString(secao, "CHAVE_SENHA", kChaveSenha);
        qvtalp.writeString(secao, "AUTORIDADES", smtp.autoridade());
        qvtalp.writeString(secao, "ESPERA", "1");
    }

    std::string caminhoEmpresa() const { return pastaEmpresa().string() + "/"; }

    // Polls the mailer's lock for at most 300 × 100 ms, about 30 seconds, and returns at once when
    // none is running. Running out of time is not reported here; it shows up in the checks that
    // follow.
    void aguardarFimDoDEDida() const {
        for (int i = 0; i < 300 && mail::TravaDEDida::emExecucao(caminhoEmpresa()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The mailer run as the program starts it, to its end.
    void executarDEDida() const {
        const auto saida = testing_support::executarPrograma(
            (raiz.caminho() / "QV" / "DEDida").string(),
            {"\\QV\\FIRMA01", nomeBase(), "--unidade", raiz.str()}, ambiente());
        // Status 0 is expected even when the server refuses the mail or cannot be reached, so
        // delivery has to be judged by the queue row and the log.
        EXPECT_EQ(saida.status, 0) << saida.err;
    }

    std::string log() const {
        return testing_support::lerArquivo(pastaEmpresa() / "CTE" / "LogCTe" / "DEDida.txt");
    }

    // A cancellation queues a second row for the same key, so the highest CODIGO is read first to
    // get the latest one. "N" is a row still waiting, "S" one already sent.
    std::string statusDaFila(const std::string& chave) const {
        return campo("SELECT STATUS FROM CTEENV WHERE CHAVE_CTE = ? ORDER BY CODIGO DESC", chave,
                     "STATUS");
    }

    std::string chaveDe(const std::string& numero) const {
        return campo("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", numero, "CH_CTE");
    }
};

TEST_P(EmailVarer2, AutorizadoChegaComXmlEPdfEALinhaEMarcada) {
    const ServidorSmtp smtp(OpcoesServidorSmtp{
        .starttls = true, .semTls = false, .recusarLogin = false, .recusarDestinatario = ""});
    ASSERT_GT(smtp.porta(), 0) << smtp.erros();
    configurar(smtp);
    executar("1", "000101");
    const std::string chave = chaveDe("000101");
    // The attachment names below are built from this key, so the test stops here if it is empty or
    // malformed.
    ASSERT_TRUE(std::regex_match(chave, std::regex("[0-9]{44}"))) << chave;

    const auto recebidas = smtp.aguardarMensagens(1);
    ASSERT_EQ(recebidas.size(), 1u) << log();
    const std::string lida = testing_support::lerMensagemRecebida(recebidas[0]);
    EXPECT_TRUE(contem(lida, "Subject: CT-e 101 série 001\n")) << lida;
    EXPECT_TRUE(contem(lida,
                       "To: nfe@araucariaalimentos.com.br, fiscal@metalpaulista.com.br, "
                       "cte@serraazulcargas.com.br\n"))
        << lida;
    EXPECT_TRUE(contem(lida, "anexo: " + chave + "-cte.xml application/xml")) << lida;
    EXPECT_TRUE(contem(lida, "anexo: " + chave + "-cte.pdf application/pdf")) << lida;
    // The message can reach the server before the mailer has marked its row, so the status is read
    // only once the mailer has ended.
    aguardarFimDoDEDida();
    EXPECT_EQ(statusDaFila(chave), "S");
    EXPECT_TRUE(contem(log(), "enviado para nfe@araucariaalimentos.com.br")) << log();
    EXPECT_FALSE(contem(log(), ServidorSmtp::kSenha)) << log();

    // Cancelled: its XML and the cancellation notice, queued again for the same key.
    executar("6", "000101", {}, "CANCELAMENTO POR ERRO NA EMISSAO DO CONHECIMENTO\n");
    // The count covers everything this server has received: the authorisation is message 0 and the
    // cancellation message 1.
    const auto depois = smtp.aguardarMensagens(2);
    ASSERT_EQ(depois.size(), 2u) << log();
    const std::string cancelada = testing_support::lerMensagemRecebida(depois[1]);
    EXPECT_TRUE(contem(cancelada, "Subject: CTe Cancelado - CT-e 101 série 001")) << cancelada;
    EXPECT_TRUE(contem(cancelada, "anexo: " + chave + "-cte.xml")) << cancelada;
    EXPECT_TRUE(contem(cancelada, "anexo: " + chave + "CAN.pdf application/pdf")) << cancelada;
    aguardarFimDoDEDida();
    EXPECT_EQ(statusDaFila(chave), "S");
}

TEST_P(EmailVarer2, CartaDeCorrecaoChegaComXmlEPdf) {
    const ServidorSmtp smtp(OpcoesServidorSmtp{
        .starttls = true, .semTls = false, .recusarLogin = false, .recusarDestinatario = ""});
    configurar(smtp);
    executar("1", "000101");
    // The first mailing is waited out completely, so that the letter is certain to be the second
    // message, read as recebidas[1] below.
    smtp.aguardarMensagens(1);
    aguardarFimDoDEDida();
    const std::string saidaCarta =
        executar("21", "000101", {}, "I\n1\nnatOp\nPRESTACAO DE SERVICO DE TRANSPORTE\n\nENVIAR\n");
    const auto recebidas = smtp.aguardarMensagens(2);
    ASSERT_EQ(recebidas.size(), 2u) << log() << saidaCarta;
    const std::string carta = testing_support::lerMensagemRecebida(recebidas[1]);
    EXPECT_TRUE(contem(carta, "Subject: Carta de Correção 1 do CT-e 101 série 001")) << carta;
    // The name joins the number padded to nine digits, the series and the letter's sequence: 101,
    // 001 and 1 give 000000101_001_1.
    EXPECT_TRUE(contem(carta, "anexo: 000000101_001_1.XML application/xml")) << carta;
    EXPECT_TRUE(contem(carta, "anexo: 000000101_001_1.pdf application/pdf")) << carta;
    aguardarFimDoDEDida();
    // The letters' queue is a DBF file in the Firebird run too, so it is read by Python's dbf
    // module and not through banco(). One line is printed per row, so "S\n" also proves that there
    // is exactly one.
    const std::string fila =
        testing_support::executarPrograma(
            "/usr/bin/python3", {"-c",
                                 "import dbf, sys\n"
                                 "t = dbf.Table(sys.argv[1], dbf_type='clp'); t.open()\n"
                                 "for r in t: print(r.cod_sit.strip())\n",
                                 (pastaEmpresa() / "CTE" / "XML" / "CCe" / "CCEENV.DBF").string()})
            .out;
    EXPECT_EQ(fila, "S\n");
}

TEST_P(EmailVarer2, ServidorQueRecusaDeixaNaFilaEAProximaVezEnvia) {
    struct Caso {
        const char* nome;
        OpcoesServidorSmtp opcoes;
        const char* motivo;
    };
    executar("1", "000101");  // no settings yet: the row waits
    const std::string chave = chaveDe("000101");
    aguardarFimDoDEDida();
    EXPECT_TRUE(contem(log(), "E-mail não configurado")) << log();
    EXPECT_EQ(statusDaFila(chave), "N");
    // The second case refuses just one of the three recipients, yet no message may be accepted:
    // the row stays whole for the next run instead of being sent to the other two.
    for (const Caso& caso :
         {Caso{"login",
               {.starttls = true, .semTls = false, .recusarLogin = true, .recusarDestinatario = ""},
               "Usuário ou senha recusados"},
          Caso{"destinatário",
               {.starttls = true,
               .semTls = false,
               .recusarLogin = false,
               .recusarDestinatario = "cte@serraazulcargas.com.br"},
               "recusou o destinatário"}}) {
        const ServidorSmtp smtp(caso.opcoes);
        // Each server has its own port and authority, so the settings are rewritten for every
        // case.
        configurar(smtp);
        executarDEDida();
        EXPECT_TRUE(smtp.mensagens().empty()) << caso.nome;
        EXPECT_EQ(statusDaFila(chave), "N") << caso.nome;
        EXPECT_TRUE(contem(log(), caso.motivo)) << caso.nome << "\n" << log();
    }
    {
        const ServidorSmtp parado;
        configurar(parado);
    }  // stopped: nothing answers on its port
    executarDEDida();
    EXPECT_TRUE(contem(log(), "Não foi possível conectar ao servidor de e-mail")) << log();
    EXPECT_EQ(statusDaFila(chave), "N");

    const ServidorSmtp smtp(OpcoesServidorSmtp{
        .starttls = true, .semTls = false, .recusarLogin = false, .recusarDestinatario = ""});
    configurar(smtp);
    executarDEDida();
    // Four attempts have failed by now (no settings, login, recipient, no connection). Exactly one
    // message shows that they left no duplicates in the queue.
    ASSERT_EQ(smtp.mensagens().size(), 1u) << log();
    EXPECT_EQ(statusDaFila(chave), "S");
    EXPECT_FALSE(contem(log(), ServidorSmtp::kSenha)) << log();
}

// A missing DACTE and an address the check refuses: the row waits, the reason is logged.
TEST_P(EmailVarer2, AnexoAusenteEEnderecoInvalido) {
    const ServidorSmtp smtp(OpcoesServidorSmtp{
        .starttls = true, .semTls = false, .recusarLogin = false, .recusarDestinatario = ""});
    executar("1", "000101");
    const std::string chave = chaveDe("000101");
    aguardarFimDoDEDida();
    // The settings are written only after operation 1's mailer has ended. Written earlier, they
    // would let it send the mail before the PDF and the addresses are changed.
    configurar(smtp);
    fs::rename(pastaEmpresa() / "CTE" / "PDF" / (chave + "-cte.pdf"),
               raiz.caminho() / "guardado.pdf");
    // The space makes the first address invalid while the second stays good, so one row exercises
    // both the missing file and the address check.
    banco()->execute("UPDATE CTEENV SET EMAIL = 'joao d@cliente.com;fiscal@cliente.com.br'");
    executarDEDida();
    // The XML is still in place, but one missing attachment holds back the whole message.
    EXPECT_TRUE(smtp.mensagens().empty());
    EXPECT_EQ(statusDaFila(chave), "N");
    EXPECT_TRUE(contem(log(), "Arquivo para anexar não encontrado")) << log();

    fs::rename(raiz.caminho() / "guardado.pdf",
               pastaEmpresa() / "CTE" / "PDF" / (chave + "-cte.pdf"));
    executarDEDida();
    // The same row goes out once the PDF is back. The bad address is dropped and logged without
    // blocking the good one, and the line end after the To address shows that nobody else is
    // listed.
    ASSERT_EQ(smtp.mensagens().size(), 1u) << log();
    EXPECT_TRUE(contem(log(), "endereço de e-mail inválido ignorado: joao d@cliente.com")) << log();
    EXPECT_TRUE(contem(testing_support::lerMensagemRecebida(smtp.mensagens()[0]),
                       "To: fiscal@cliente.com.br\n"));
    EXPECT_EQ(statusDaFila(chave), "S");
}

INSTANTIATE_TEST_SUITE_P(Bases, EmailVarer2,
                         // A local database is one process's alone (the embedded engine): the
                         // program and its mailer share Firebird through the server.
                         ::testing::Values(testing_support::BaseDemo::Dbf,
                                           testing_support::BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

}  // namespace
