// The mailer's pass over the CT-e queue on each back-end: a row is marked only once the server
// took its message; a failure keeps it pending with its reason and is tried again only after
// the retry interval; a cancelled CT-e goes with its notice.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "mail/envio_fila_email.h"
#include "platform/texto_campo.h"
#include "records/banco/empresa_teste.h"
#include "records/fila_email.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using operations_teste::Alvo;
using operations_teste::EmpresaTeste;

// Runs each test once per back-end against a company built in SetUp, whose CTEENV row is the
// message to send. No SMTP server is involved: the mailer gets a lambda that keeps each message
// and then accepts or refuses it, so a test steers the outcome through recusar_ and reads it back
// from the table, the log and enviadas_.
class EnvioFilaEmailTest : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp before empresa_ is built, and the test body does not run,
        // so the optionals are not dereferenced while empty.
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
        empresa_.emplace(GetParam());
        log_.emplace(empresa_->empresa().string() + "/");
        auto linha = empresa_->banco().select("SELECT CHAVE_CTE FROM CTEENV");
        ASSERT_TRUE(linha->next());
        // The key becomes part of the file names below and a query parameter, so column padding
        // must go first.
        chave_ = platform::trim(linha->text("CHAVE_CTE"));
        const auto pasta = empresa_->empresa() / "CTe";
        testing_support::gravarArquivo(pasta / "XML" / (chave_ + "-cte.xml"), "<cteProc/>");
        testing_support::gravarArquivo(pasta / "PDF" / (chave_ + "-cte.pdf"), "%PDF");
        // Both PDFs exist in each test, so the attachment checks prove which one the mailer chose,
        // not just which one it found.
        testing_support::gravarArquivo(pasta / "PDF" / (chave_ + "CAN.pdf"), "%PDF");
    }
    // The lambda captures this, so the mailer must not outlive the fixture.
    mail::EnvioFilaEmail envio(std::chrono::milliseconds novaTentativa) {
        return mail::EnvioFilaEmail(
            empresa_->banco(), empresa_->empresa().string() + "/", "cte@t.com",
            [this](const mail::MailMessage& m) {
                // Stored before the refusal is thrown, so enviadas_ counts attempts, not
                // deliveries.
                enviadas_.push_back(m);
                if (recusar_)
                    throw mail::SmtpError(mail::SmtpFailure::Connection, "servidor fora");
            },
            *log_, novaTentativa);
    }
    std::string status() {
        auto linha =
            empresa_->banco().select("SELECT STATUS FROM CTEENV WHERE CHAVE_CTE = ?", {chave_});
        return linha->next() ? platform::trim(linha->text("STATUS")) : "(sem linha)";
    }
    std::string log() const {
        return testing_support::lerArquivo(empresa_->empresa() / "CTe" / "LogCTe" / "DEDida.txt");
    }

    std::optional<EmpresaTeste> empresa_;
    std::string chave_;
    std::vector<mail::MailMessage> enviadas_;
    // The server refuses until a test clears this.
    bool recusar_ = true;
    std::optional<mail::LogDEDida> log_;
};

TEST_P(EnvioFilaEmailTest, MarcaSoOQueOServidorAceitou) {
    mail::EnvioFilaEmail lento = envio(1h);
    mail::ResultadoPassagem resultado = lento.passar();
    EXPECT_EQ(resultado.falhas, 1);
    EXPECT_TRUE(resultado.tentouAlgo());
    EXPECT_EQ(status(), "N");
    EXPECT_NE(log().find("fica na fila para nova tentativa. Motivo: servidor fora"),
              std::string::npos)
        << log();
    recusar_ = false;
    resultado = lento.passar();  // within the interval: not tried again, nothing new
    // The one entry is the refused first attempt; a second would mean the one-hour wait was
    // ignored.
    EXPECT_EQ(enviadas_.size(), 1u);
    EXPECT_FALSE(resultado.tentouAlgo());

    // A zero wait makes a refused row due again on the next pass. This mailer fails once itself
    // first, so its second pass is a real retry.
    mail::EnvioFilaEmail rapido = envio(0ms);
    recusar_ = true;
    rapido.passar();
    recusar_ = false;
    resultado = rapido.passar();  // tried again at once
    EXPECT_EQ(resultado.enviados, 1);
    EXPECT_EQ(status(), "S");
    // Fatal on a wrong count, because the next check indexes the second attachment. back() is the
    // accepted message, after two refused ones.
    ASSERT_EQ(enviadas_.back().attachments.size(), 2u);
    EXPECT_EQ(enviadas_.back().attachments[1].name, chave_ + "-cte.pdf");
    EXPECT_EQ(enviadas_.back().to, (std::vector<std::string>{"fiscal@nordesteeletros.com.br",
                                                             "cte@serraazulcargas.com.br"}));
    EXPECT_FALSE(rapido.passar().tentouAlgo());  // the queue is empty now
}

TEST_P(EnvioFilaEmailTest, CanceladoVaiComOComprovante) {
    empresa_->banco().execute("UPDATE SICTEREG SET CANCELADA = 'S'");
    recusar_ = false;
    envio(0ms).passar();
    ASSERT_EQ(enviadas_.size(), 1u);
    EXPECT_TRUE(enviadas_[0].subject.starts_with("CTe Cancelado")) << enviadas_[0].subject;
    ASSERT_EQ(enviadas_[0].attachments.size(), 2u);
    EXPECT_EQ(enviadas_[0].attachments[0].name, chave_ + "-cte.xml");
    // The cancellation PDF takes the place of the -cte.pdf one, while the XML stays the same.
    EXPECT_EQ(enviadas_[0].attachments[1].name, chave_ + "CAN.pdf");
    EXPECT_EQ(status(), "S");
}

INSTANTIATE_TEST_SUITE_P(Bancos, EnvioFilaEmailTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
