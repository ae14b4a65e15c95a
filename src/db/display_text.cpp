// Numbers and dates as text the way the host's tools show them, whatever the back-end.
#include "db/display_text.h"

#include <fmt/format.h>

namespace db {

std::string textoNumero(double valor) {
    std::string texto = fmt::format("{:.15g}", valor);
    for (char& c : texto) {
        if (c == '.') {
            c = ',';
        }
    }
    return texto;
}

std::string textoData(const Date& data) {
    return fmt::format("{:02}/{:02}/{:04}", data.day, data.month, data.year);
}

}  // namespace db
