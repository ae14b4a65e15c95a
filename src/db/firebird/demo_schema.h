#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"

// The tables of the company database that the program reads and writes, as the demo company
// has them on Firebird. The one place that says which columns exist and how wide they are.
namespace db::firebird {

enum class TipoCampo {
    Texto,          // CHAR(largura): blank-padded like a DBF character field
    TextoVariavel,  // VARCHAR(largura): free texts and texts wider than a DBF field allows
    Numerico,       // NUMERIC(largura, decimais)
    Real,           // DOUBLE PRECISION (DBF float)
    Inteiro,        // SMALLINT
    Data,           // DATE
};

struct CampoDemo {
    std::string_view nome;
    TipoCampo tipo;
    int largura = 0;
    int decimais = 0;
};

struct TabelaDemo {
    std::string_view nome;
    std::vector<CampoDemo> campos;
};

const std::vector<TabelaDemo>& tabelasDemo();

// "CREATE TABLE ..." for one table.
std::string comandoCriacao(const TabelaDemo& tabela);

// Creates every table of the demo company in an empty database; each one is committed.
void criaTabelasDemo(Backend& banco);

}  // namespace db::firebird
