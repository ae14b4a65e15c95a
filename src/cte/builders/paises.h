#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

namespace cte::builders {

// The central bank's country codes (the cPais of CT-e and NF-e) with their names in capitals.
class TabelaPaises {
  public:
    // Reads "codigo;nome" lines after a header line. A missing or malformed file raises
    // std::runtime_error naming the file.
    static TabelaPaises carregar(const std::filesystem::path& arquivo);

    // The name for the code, or empty text when the code is not in the table.
    std::string nome(int codigo) const;

  private:
    std::unordered_map<int, std::string> nomes_;
};

// The table shipped beside the program (paises_bacen.csv), read on first use.
const TabelaPaises& tabelaPaises();

// Country name of a party's address: tabelaPaises().nome(codigo).
std::string nomePais(int codigo);

}  // namespace cte::builders
