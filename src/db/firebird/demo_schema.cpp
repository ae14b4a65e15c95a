// Creates the host's tables in an empty Firebird database for the demo company and tests.
#include "db/firebird/demo_schema.h"

#include <fmt/format.h>

namespace db::firebird {

namespace {

std::string tipoSql(const CampoHost& campo) {
    switch (campo.tipo) {
        case TipoCampo::Texto:
            return fmt::format("CHAR({})", campo.largura);
        case TipoCampo::TextoVariavel:
            return fmt::format("VARCHAR({})", campo.largura);
        case TipoCampo::Numerico:
            return fmt::format("NUMERIC({},{})", campo.largura, campo.decimais);
        case TipoCampo::Real:
            return "DOUBLE PRECISION";
        case TipoCampo::Inteiro:
            return "SMALLINT";
        case TipoCampo::Data:
            return "DATE";
    }
    return {};
}

}  // namespace

std::string comandoCriacao(const TabelaHost& tabela) {
    std::vector<std::string> colunas;
    for (const CampoHost& campo : tabela.campos) {
        colunas.push_back(fmt::format("{} {}", campo.nome, tipoSql(campo)));
    }
    return fmt::format("CREATE TABLE {} ({})", tabela.nome, fmt::join(colunas, ", "));
}

void criaTabelasDemo(Backend& banco) {
    for (const TabelaHost& tabela : tabelasHost()) {
        banco.execute(comandoCriacao(tabela));
    }
}

}  // namespace db::firebird
