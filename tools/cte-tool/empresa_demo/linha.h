#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/tables.h"

// A row of a host table as both back-ends take it: one value per column, in the order of the
// table's description; an empty value leaves the column blank (NULL on Firebird).
namespace demo {

using namespace db;  // the demo company is written with the back-end's types throughout

using Linha = std::vector<Value>;

// Where a column sits in the rows of its table; throws std::out_of_range naming the column.
std::size_t indiceColuna(const TabelaHost& tabela, std::string_view coluna);

// Builds a row by column names, starting from a blank one.
class MontaLinha {
  public:
    explicit MontaLinha(const TabelaHost& tabela);

    MontaLinha& com(std::string_view coluna, Value valor);
    const Linha& linha() const { return linha_; }

  private:
    const TabelaHost* tabela_;
    Linha linha_;
};

}  // namespace demo
