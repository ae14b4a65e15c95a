// The installation's mail settings: the first source with a server wins, the password is
// unscrambled with the configured key, and bad settings are refused by name.

#include <gtest/gtest.h>

#include <cstdlib>

#include "mail/configuracao_email.h"
#include "platform/code_page.h"
#include "support/temp_dir.h"

namespace {

using testing_support::gravarArquivo;
using testing_support::PastaTemporaria;

// Both sides of the scrambling use this one text: senhaNoArquivo scrambles with it, and a test
// that wants the password back must offer the same text, in CHAVE_SENHA or in the environment.
constexpr const char* kChave = "QvChaveDeTeste-0123456789-abcdefghijklmnopqrstuvwx";

// SENHA as the host's library writes it: the scrambled bytes in the file's Windows-1252.
std::string senhaNoArquivo(const std::string& senha) {
    // The scrambled bytes are taken as Windows-1252 characters and turned into UTF-8, so a byte
    // above 0x7F takes more than one byte and the result can be longer than the password.
    return platform::toUtf8(mail::embaralharSenha(senha, kChave), platform::CodePage::Windows1252);
}

// The folder `raiz` plays the installation's root: a test writes ini files there, then hands the
// path to fontesDaRaiz and reads the result. Each test gets a new fixture, so no ini file passes
// from one to the next.
class ConfiguracaoEmail : public ::testing::Test {
  protected:
    // A key left in the shell's environment would satisfy the case that expects a missing key.
    void SetUp() override { ::unsetenv(mail::kVariavelChaveSenha); }
    // The environment belongs to the process, not to the fixture, so a key set by one test would
    // reach the next.
    void TearDown() override { ::unsetenv(mail::kVariavelChaveSenha); }
    PastaTemporaria raiz;
};

TEST(EmbaralharSenha, IdaEVolta) {
    // The 80-byte password is longer than the 50-byte key, so it covers positions past the key's
    // end; the accented one covers characters of several bytes.
    for (const std::string& senha :
         {std::string("segredo"), std::string("Çãé!123~"), std::string(80, 'z')}) {
        const std::string embaralhada = mail::embaralharSenha(senha, kChave);
        // Without this, a pair of functions that change nothing would pass the round trip.
        EXPECT_NE(embaralhada, senha);
        EXPECT_EQ(mail::desembaralharSenha(embaralhada, kChave), senha);
    }
    // Each byte minus the key's byte at its position, modulo 256.
    EXPECT_EQ(mail::desembaralharSenha(std::string("\x02\x01", 2), "\x03\x01"),
              std::string("\xff\x00", 2));
}

TEST_F(ConfiguracaoEmail, QvtalpAntesDeRararuComChaveDaSecao) {
    gravarArquivo(raiz.caminho() / "QVTALP.ini",
                  "[DEDIDA_CONFIGMAIL]\r\nSMTP=smtp.transportes.com.br\r\nLOGIN=cte@t.com.br\r\n"
                  "SENHA=" +
                      senhaNoArquivo("segredo") + "\r\nCHAVE_SENHA=" + kChave +
                      "\r\nPORTA=587\r\n");
    // This file names a server too, so a wrong order of sources shows up as "outro".
    gravarArquivo(raiz.caminho() / "RARARU.ini", "[CONFIGMAIL]\r\nSMTP=outro\r\n");
    // The root ends in a slash here and has none in the other tests; both forms must find the
    // files.
    const auto lida = mail::lerConfiguracaoEmail(mail::fontesDaRaiz(raiz.str() + "/"));
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->SMTP, "smtp.transportes.com.br");
    EXPECT_EQ(lida->SENHA, "segredo");
    EXPECT_TRUE(lida->completa());
    const mail::SmtpServer servidor = lida->servidor();
    EXPECT_EQ(servidor.port, 587);
    EXPECT_EQ(servidor.security, mail::SmtpSecurity::StartTls);
}

TEST_F(ConfiguracaoEmail, RararuQuandoQvtalpNaoTemASecao) {
    // The file exists but lacks the mail section, so the search has to go on to RARARU.ini.
    gravarArquivo(raiz.caminho() / "QVTALP.ini", "[GERAL]\r\nBDCS=0\r\n");
    gravarArquivo(raiz.caminho() / "RARARU.ini",
                  "[CONFIGMAIL]\r\nSMTP=smtp.r.com\r\nLOGIN=r@r.com\r\nSENHA=" +
                      senhaNoArquivo("x") + "\r\n");
    ::setenv(mail::kVariavelChaveSenha, kChave, 1);
    // RARARU.ini has no CHAVE_SENHA, so the environment's key, set before this call, is what
    // recovers "x".
    const auto lida = mail::lerConfiguracaoEmail(mail::fontesDaRaiz(raiz.str()));
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->SMTP, "smtp.r.com");
    EXPECT_EQ(lida->SENHA, "x");
    // Without PORTA the settings fall to 465 and implicit TLS, where 587 gave STARTTLS.
    EXPECT_EQ(lida->servidor().port, 465);
    EXPECT_EQ(lida->servidor().security, mail::SmtpSecurity::ImplicitTls);
}

TEST_F(ConfiguracaoEmail, NenhumaFonte) {
    // An empty folder gives an empty result, whereas bad settings throw.
    EXPECT_FALSE(mail::lerConfiguracaoEmail(mail::fontesDaRaiz(raiz.str())));
}

TEST_F(ConfiguracaoEmail, ErrosNomeiamOArquivo) {
    struct Caso {
        std::string secao;
        std::string esperado;
    };
    // The first case has a password and no key in either place; the others have a port that is no
    // number and one above 65535.
    for (const Caso& caso :
         {Caso{"SMTP=s\r\nLOGIN=l\r\nSENHA=abc\r\n", "falta a chave da senha"},
          Caso{"SMTP=s\r\nPORTA=porta\r\n", "Porta do servidor de e-mail inválida"},
          Caso{"SMTP=s\r\nPORTA=70000\r\n", "Porta do servidor de e-mail inválida"}}) {
        gravarArquivo(raiz.caminho() / "QVTALP.ini", "[DEDIDA_CONFIGMAIL]\r\n" + caso.secao);
        try {
            mail::lerConfiguracaoEmail(mail::fontesDaRaiz(raiz.str()));
            // Reached only when nothing was thrown; the remaining cases still run.
            ADD_FAILURE() << caso.secao;
        } catch (const std::runtime_error& erro) {
            EXPECT_NE(std::string(erro.what()).find(caso.esperado), std::string::npos)
                << erro.what();
            EXPECT_NE(std::string(erro.what()).find("QVTALP.ini"), std::string::npos)
                << erro.what();
        }
    }
}

}  // namespace
