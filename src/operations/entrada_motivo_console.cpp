#include "operations/entrada_motivo_console.h"

#include <istream>
#include <ostream>

namespace operations {

EntradaMotivo entradaMotivoConsole(std::istream& entrada, std::ostream& saida) {
    return [&entrada, &saida](std::string_view titulo,
                              std::string_view legenda) -> std::optional<std::string> {
        saida << "=== " << titulo << " ===\n" << legenda << "\n> " << std::flush;
        std::string linha;
        if (!std::getline(entrada, linha)) {
            return std::nullopt;
        }
        if (!linha.empty() && linha.back() == '\r') {
            linha.pop_back();
        }
        if (linha.empty()) {
            return std::nullopt;
        }
        return linha;
    };
}

}  // namespace operations
