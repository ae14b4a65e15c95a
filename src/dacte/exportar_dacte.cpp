// Exports the DACTE PDFs and warns support when the export was slow.
#include "dacte/exportar_dacte.h"

namespace dacte {

bool ExportarDactePDF(CTeDACTEFR& dacte, const platform::Clock& relogio,
                      ui::MessageWindow& mensagens) {
    const platform::TDateTime inicio = relogio.now();
    dacte.ImprimirDACTEPDF();
    const platform::TDateTime fim = relogio.now();
    // Compared as the clock text, as the host did: only whole seconds count.
    if (platform::formatDateTime("hh:nn:ss", fim - inicio) > "00:00:04") {
        mensagens.informacao(
            "A exportação do DACTE para PDF está demorando!\r\n\r\n"
            "Verique com o suporte para analisar este problema!");
        return true;
    }
    return false;
}

}  // namespace dacte
