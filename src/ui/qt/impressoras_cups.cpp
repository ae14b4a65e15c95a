// Lists the CUPS printers for the print dialog of the preview.
#include "ui/qt/impressoras_cups.h"

#include <cups/cups.h>

namespace ui::qt {

std::vector<Impressora> impressorasCups() {
    cups_dest_t* destinos = nullptr;
    const int quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    std::vector<Impressora> impressoras;
    for (int i = 0; i < quantidade; ++i) {
        if (destinos[i].instance == nullptr) {
            impressoras.push_back({destinos[i].name, destinos[i].is_default != 0});
        }
    }
    cupsFreeDests(quantidade, destinos);
    return impressoras;
}

}  // namespace ui::qt
