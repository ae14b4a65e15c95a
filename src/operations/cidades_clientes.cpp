// Reads the clients' cities the correction letter's city editors offer.
#include "operations/cidades_clientes.h"

#include <set>

#include "operations/texto_campo.h"

namespace operations {

namespace {

// Accented Latin letters as well as ASCII: the host's city names carry them.
std::string maiusculas(std::string_view texto) {
    std::string resultado(texto);
    for (std::size_t i = 0; i < resultado.size(); ++i) {
        const auto byte = static_cast<unsigned char>(resultado[i]);
        if (byte >= 'a' && byte <= 'z') {
            resultado[i] = static_cast<char>(byte - 0x20);
        } else if (byte == 0xC3 && i + 1 < resultado.size()) {
            const auto segundo = static_cast<unsigned char>(resultado[i + 1]);
            if (segundo >= 0xA0 && segundo <= 0xBE && segundo != 0xB7) {
                resultado[i + 1] = static_cast<char>(segundo - 0x20);
            }
            ++i;
        }
    }
    return resultado;
}

}  // namespace

std::vector<std::string> cidadesDosClientes(db::Backend& banco) {
    auto linha = banco.select("SELECT CIDADE_CLI FROM CLIENTES");
    std::set<std::string> cidades;
    while (linha->next()) {
        std::string cidade = maiusculas(trim(linha->text("CIDADE_CLI")));
        if (!cidade.empty()) {
            cidades.insert(std::move(cidade));
        }
    }
    return {cidades.begin(), cidades.end()};
}

}  // namespace operations
