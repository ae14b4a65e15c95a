// The SMTP client against a real server on loopback: a message with a Portuguese subject and
// attachments arrives whole over implicit TLS and over STARTTLS; a refused login, a refused
// recipient, an untrusted certificate, no server and a missing file each fail with their own
// kind and a text that never holds the password.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "mail/smtp_client.h"
#include "support/servidor_smtp.h"
#include "support/temp_dir.h"

namespace {

using testing_support::OpcoesServidorSmtp;
using testing_support::ServidorSmtp;

// A test starts a ServidorSmtp, describes it to the client with servidorDe, and sends mensagem(),
// either directly or through falha when the send must fail. Tests change the returned server or
// message, which are fresh values on each call.
class ClienteSmtp : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sizes matter: these contents are 15 and 6 bytes, the numbers the delivery test
        // expects beside each attachment.
        testing_support::gravarArquivo(pasta.caminho() / "Relatório.pdf", "%PDF-1.4 teste\n");
        testing_support::gravarArquivo(pasta.caminho() / "cte.xml", "<CTe/>");
    }
    // The port comes from the running server, so that server must already be started. extraCaFile
    // names the authority behind its certificate; without it the client refuses the connection,
    // which the certificate case relies on.
    mail::SmtpServer servidorDe(const ServidorSmtp& smtp) const {
        return {.host = "127.0.0.1",
                .port = smtp.porta(),
                .security = mail::SmtpSecurity::ImplicitTls,
                .login = ServidorSmtp::kLogin,
                .password = ServidorSmtp::kSenha,
                .extraCaFile = smtp.autoridade(),
                .timeoutSeconds = 10};
    }
    // The subject carries a typed line break followed by what looks like a header, and name,
    // subject, body and one file name have accents, so encoding is exercised in each place. The
    // attachments are paths into `pasta`, so they must be sent while the fixture lives.
    mail::MailMessage mensagem() const {
        return {
            .fromAddress = ServidorSmtp::kLogin,
            .fromName = "Relatório",
            .replyTo = ServidorSmtp::kLogin,
            .to = {"fiscal@cliente.com.br"},
            .subject = "Relatório de Conhecimentos\r\nBcc: intruso@x.com",
            .body = "Arquivo em anexo. Atenção às datas.",
            .bodyCharset = "iso-8859-1",
            .attachments = {{pasta.caminho() / "Relatório.pdf", "Relatório.pdf", "application/pdf"},
                            {pasta.caminho() / "cte.xml", "cte.xml", "application/xml"}}};
    }
    // The failure of sending `mensagem()` through `servidor`.
    static mail::SmtpError falha(const mail::SmtpServer& servidor, const mail::MailMessage& m) {
        try {
            mail::sendMail(servidor, m);
        } catch (const mail::SmtpError& erro) {
            // Checked here so that each failure case also proves its text leaves the password out.
            EXPECT_EQ(std::string(erro.what()).find(ServidorSmtp::kSenha), std::string::npos);
            return erro;
        }
        // ADD_FAILURE does not leave the function, so a value must still be returned; Other is a
        // kind none of the cases expects.
        ADD_FAILURE() << "enviado sem erro";
        return mail::SmtpError(mail::SmtpFailure::Other, "");
    }
    testing_support::PastaTemporaria pasta;
};

TEST_F(ClienteSmtp, MensagemChegaInteiraNosDoisModos) {
    // Each pass starts its own server, so exactly one message is expected in both.
    for (const bool starttls : {false, true}) {
        const ServidorSmtp smtp(OpcoesServidorSmtp{.starttls = starttls,
                                                   .semTls = false,
                                                   .recusarLogin = false,
                                                   .recusarDestinatario = ""});
        // Without a port there is nobody to send to, so the test stops here and shows the server's
        // own errors.
        ASSERT_GT(smtp.porta(), 0) << smtp.erros();
        mail::SmtpServer servidor = servidorDe(smtp);
        // servidorDe always asks for implicit TLS; client and server have to agree on the mode.
        servidor.security =
            starttls ? mail::SmtpSecurity::StartTls : mail::SmtpSecurity::ImplicitTls;
        mail::sendMail(servidor, mensagem());
        const auto recebidas = smtp.mensagens();
        // An ASSERT, since the lines below read element 0.
        ASSERT_EQ(recebidas.size(), 1u);
        // The line break typed in the subject never starts a header of its own.
        EXPECT_EQ(recebidas[0].find("\r\nBcc:"), std::string::npos);
        // The typed "\r\n" comes back as two spaces before "Bcc:", one for each character, and
        // stays part of the subject.
        EXPECT_EQ(testing_support::lerMensagemRecebida(recebidas[0]),
                  "Subject: Relatório de Conhecimentos  Bcc: intruso@x.com\n"
                  "From: Relatório <cte@transportes.com.br>\n"
                  "Reply-To: cte@transportes.com.br\n"
                  "To: fiscal@cliente.com.br\n"
                  "anexo: Relatório.pdf application/pdf 15\n"
                  "anexo: cte.xml application/xml 6\n"
                  "texto: Arquivo em anexo. Atenção às datas.\n");
        // The text compared above is already decoded; only the raw message shows which charset the
        // body declared.
        EXPECT_NE(recebidas[0].find("charset=iso-8859-1"), std::string::npos);
    }
}

// The zeroed address leaves port 0, which makes bind choose a free port; getsockname then reads
// back which one it was. The socket is closed before returning, so a connection to that port finds
// no listener.
int portaSemServidor() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::close(s);  // bound, never listened: nothing answers there
    // The port is kept in network byte order, while SmtpServer wants the plain number.
    return ntohs(endereco.sin_port);
}

// Each block has its own server and breaks one thing only. Besides the kind of failure, it checks
// that the server kept no message, so a failed send leaves nothing half delivered.
TEST_F(ClienteSmtp, CadaFalhaComSeuTipo) {
    {
        const ServidorSmtp smtp(OpcoesServidorSmtp{
            .starttls = false, .semTls = false, .recusarLogin = true, .recusarDestinatario = ""});
        const auto erro = falha(servidorDe(smtp), mensagem());
        EXPECT_EQ(erro.kind(), mail::SmtpFailure::Authentication) << erro.what();
        EXPECT_TRUE(smtp.mensagens().empty());
    }
    {
        const ServidorSmtp smtp(OpcoesServidorSmtp{.starttls = false,
                                                   .semTls = false,
                                                   .recusarLogin = false,
                                                   .recusarDestinatario = "fiscal@cliente.com.br"});
        const auto erro = falha(servidorDe(smtp), mensagem());
        EXPECT_EQ(erro.kind(), mail::SmtpFailure::Recipient) << erro.what();
        // The server's reply code must reach the text, so the user can tell a refused recipient
        // from other failures.
        EXPECT_NE(std::string(erro.what()).find("550"), std::string::npos) << erro.what();
        EXPECT_TRUE(smtp.mensagens().empty());
    }
    {
        const ServidorSmtp smtp;
        mail::SmtpServer servidor = servidorDe(smtp);
        servidor.extraCaFile.clear();  // only the system's authorities: the test server is not one
        const auto erro = falha(servidor, mensagem());
        EXPECT_EQ(erro.kind(), mail::SmtpFailure::Certificate) << erro.what();
        EXPECT_TRUE(smtp.mensagens().empty());
    }
    {
        const ServidorSmtp smtp;
        mail::SmtpServer servidor = servidorDe(smtp);
        // The test server keeps running; only the client is pointed at a port where nothing
        // listens.
        servidor.port = portaSemServidor();
        const auto erro = falha(servidor, mensagem());
        EXPECT_EQ(erro.kind(), mail::SmtpFailure::Connection) << erro.what();
        EXPECT_NE(std::string(erro.what()).find("Não foi possível conectar"), std::string::npos)
            << erro.what();
    }
    {
        // A server that cannot speak TLS never gets the password in the clear.
        const ServidorSmtp smtp(OpcoesServidorSmtp{
            .starttls = false, .semTls = true, .recusarLogin = false, .recusarDestinatario = ""});
        mail::SmtpServer servidor = servidorDe(smtp);
        // The server offers no TLS while the client insists on STARTTLS, so the send must stop
        // before the login.
        servidor.security = mail::SmtpSecurity::StartTls;
        const auto erro = falha(servidor, mensagem());
        EXPECT_EQ(erro.kind(), mail::SmtpFailure::Connection) << erro.what();
        EXPECT_TRUE(smtp.mensagens().empty());
    }
    {
        const ServidorSmtp smtp;
        mail::MailMessage semArquivo = mensagem();
        // Only the path changes; the second attachment stays valid, so one missing file is enough
        // to stop the whole message.
        semArquivo.attachments[0].file = pasta.caminho() / "nao-existe.pdf";
        const auto erro = falha(servidorDe(smtp), semArquivo);
        EXPECT_EQ(erro.kind(), mail::SmtpFailure::Attachment) << erro.what();
        EXPECT_NE(std::string(erro.what()).find("nao-existe.pdf"), std::string::npos);
        EXPECT_TRUE(smtp.mensagens().empty());
    }
}

}  // namespace
