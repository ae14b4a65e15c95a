#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cte::xml {

// The municipality files "MunIBGE-UF<state code>.txt": one municipality a line, its 7-digit
// IBGE code in the first seven characters and its name from the ninth. Files are read once,
// as UTF-8 or, failing that, Windows-1252. A missing file finds nothing.
class MunicipiosIBGE {
  public:
    // An empty folder means "MunIBGE" in the program's folder.
    explicit MunicipiosIBGE(std::filesystem::path pasta = {});

    // Names are compared in upper case and without accents.
    std::optional<int> CodigoPorNome(std::string_view uf, std::string_view nome);
    std::optional<std::string> NomePorCodigo(std::string_view uf, int codigo);

  private:
    struct Municipio {
        int codigo;
        std::string nome;
        std::string nomeComparavel;
    };
    const std::vector<Municipio>& doEstado(std::string_view uf);

    std::filesystem::path pasta_;
    std::map<int, std::vector<Municipio>> porEstado_;
};

}  // namespace cte::xml
