// The central bank's country codes and names, from the table shipped with the program.
#include "cte/builders/paises.h"

#include "platform/paths.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace cte::builders {

TabelaPaises TabelaPaises::carregar(const std::filesystem::path& arquivo) {
    // Binary mode leaves line ends as they are in the file, so the carriage return is removed by
    // hand below on every platform.
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) {
        throw std::runtime_error(
            fmt::format("Tabela de países não encontrada: {}", arquivo.string()));
    }
    TabelaPaises tabela;
    std::string linha;
    int numeroLinha = 0;
    while (std::getline(entrada, linha)) {
        ++numeroLinha;
        if (!linha.empty() && linha.back() == '\r') {
            linha.pop_back();
        }
        // Blank lines are skipped but still counted, so the number in an error message is the
        // line's real position in the file.
        if (numeroLinha == 1 || linha.empty()) {
            continue;  // header
        }
        const std::size_t separador = linha.find(';');
        const std::string_view codigoTexto = std::string_view(linha).substr(0, separador);
        int codigo = 0;
        const auto [fim, erro] =
            std::from_chars(codigoTexto.data(), codigoTexto.data() + codigoTexto.size(), codigo);
        // The order of the tests matters. A line without a separator must fail before
        // substr(separador + 1), which would wrap round to 0 and store the whole line as a name.
        // The emplace comes last, so only a fully numeric code is inserted, and it fails on a
        // repeated code. "12;ABC" is stored, while "12 ;ABC" is refused because parsing stops at
        // the space.
        if (separador == std::string::npos || codigoTexto.empty() || erro != std::errc() ||
            fim != codigoTexto.data() + codigoTexto.size() ||
            !tabela.nomes_.emplace(codigo, linha.substr(separador + 1)).second) {
            throw std::runtime_error(fmt::format("Tabela de países inválida: {}, linha {}.",
                                                 arquivo.string(), numeroLinha));
        }
    }
    // The loop ends the same way at the end of the file and on a read error; without this test a
    // half-read table would pass as complete.
    if (entrada.bad()) {
        throw std::runtime_error(
            fmt::format("Erro ao ler a tabela de países: {}", arquivo.string()));
    }
    return tabela;
}

std::string TabelaPaises::nome(int codigo) const {
    const auto encontrado = nomes_.find(codigo);
    return encontrado == nomes_.end() ? std::string() : encontrado->second;
}

const TabelaPaises& tabelaPaises() {
    // Initialised once, even with several threads calling. If loading throws, the table stays
    // uninitialised and the next call tries again.
    static const TabelaPaises tabela = TabelaPaises::carregar(
        platform::resolvePath(platform::programFolder() + "paises_bacen.csv"));
    return tabela;
}

std::string nomePais(int codigo) {
    return tabelaPaises().nome(codigo);
}

}  // namespace cte::builders
