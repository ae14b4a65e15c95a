// Reads a typed "dd/mm/yyyy" date as a database value.
#include "records/data_texto.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "platform/date_time.h"
#include "records/chaves.h"

namespace records {

namespace {

int parte(std::string_view texto, std::string_view inteiro) {
    int valor = 0;
    const auto fim = texto.data() + texto.size();
    const auto [ponteiro, erro] = std::from_chars(texto.data(), fim, valor);
    if (erro != std::errc() || ponteiro != fim) {
        throw std::invalid_argument("Data inválida: \"" + std::string(inteiro) + "\".");
    }
    return valor;
}

}  // namespace

db::Value dataDoTexto(std::string_view texto) {
    const std::string data = trim(texto);
    if (data.empty()) {
        return {};
    }
    if (data.size() != 10 || data[2] != '/' || data[5] != '/') {
        throw std::invalid_argument("Data inválida: \"" + data + "\".");
    }
    const db::Date resultado{parte(std::string_view(data).substr(6, 4), data),
                             parte(std::string_view(data).substr(3, 2), data),
                             parte(std::string_view(data).substr(0, 2), data)};
    // Refuses 31/02 and the like with its own message.
    platform::encodeDateTime({resultado.year, resultado.month, resultado.day});
    return resultado;
}

}  // namespace records
