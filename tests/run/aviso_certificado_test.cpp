// The certificate expiry warning: shown within the notice days and once expired.
#include "run/aviso_certificado.h"

#include <gtest/gtest.h>

#include "ui/scripted/scripted_ui.h"

namespace {

// Gives the warning a fixed expiry date in place of a real certificate; an empty optional means
// there is no certificate.
class ValidadeFixa final : public run::ValidadeCertificado {
  public:
    explicit ValidadeFixa(std::optional<platform::TDateTime> data) : data_(data) {}
    std::optional<platform::TDateTime> DataVenc() const override { return data_; }

  private:
    std::optional<platform::TDateTime> data_;
};

TEST(AvisoVencimentoCertificado, AvisaDentroDoPrazoEVencido) {
    // Late in the day, so only dates count, not hours.
    const platform::TDateTime hoje = platform::encodeDateTime({2026, 12, 14, 23, 30, 0, 0});
    const platform::TDateTime meiaNoite = platform::encodeDateTime({2026, 12, 14});
    struct Caso {
        const char* nome;
        std::optional<platform::TDateTime> vencimento;
        const char* aviso;  // nullptr: none
    };
    // One TDateTime unit is a day, so midnight on 14/12 plus 15 falls on 29/12, the last day that
    // warns. At 16 days the distance from 23:30 is just over 15 days, yet by date it is 16, so
    // nothing is shown. An expiry of +0.2 is already past by the clock and still gets the same
    // wording.
    const Caso casos[] = {
        {"exatamente no prazo", meiaNoite + 15 + 0.01,
         "Certificado Digital vencendo em: 29/12/2026"},
        {"um dia além", meiaNoite + 16, nullptr},
        {"vence hoje", meiaNoite + 0.2, "Certificado Digital vencendo em: 14/12/2026"},
        {"já vencido", meiaNoite - 40, "Certificado Digital vencendo em: 04/11/2026"},
        {"sem certificado", std::nullopt, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::ScriptedUi tela;
        const bool avisou =
            run::AvisoVencimentoCertificado(ValidadeFixa(caso.vencimento), 15, hoje, tela);
        EXPECT_EQ(avisou, caso.aviso != nullptr);
        // Comparing the whole list also catches a repeated or extra message.
        EXPECT_EQ(tela.informacoes,
                  caso.aviso ? std::vector<std::string>{caso.aviso} : std::vector<std::string>{});
    }
}

}  // namespace
