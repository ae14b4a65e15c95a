#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cte::xml {

// A list of names written between "|" ("|obsCont|obsFisco|"), split once and split again only
// when its text changes: the generator looks at it for every group it writes.
class ListaDeNomes {
  public:
    // Whether `texto` starts with one of the names of `lista`, ignoring ASCII case.
    bool Contem(std::string_view lista, std::string_view texto);

  private:
    std::string lista_;
    std::vector<std::string> nomes_;  // in lower case
};

}  // namespace cte::xml
