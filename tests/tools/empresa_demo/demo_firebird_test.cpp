// The same demo rows on Firebird (embedded engine) as in the DBF installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "db/dbf/dbf_test_support.h"
#include "db/dbf/table.h"
#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/gravador_firebird.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "db/firebird/demo_schema.h"
#include "db/firebird/test_database.h"

namespace {

namespace fs = std::filesystem;

// Drops blanks at the end only; leading ones stay and count in the comparison. Fixed-width text
// may come back padded from either side, and that padding is not a difference in the data.
std::string aparado(std::string texto) {
    const auto fim = texto.find_last_not_of(' ');
    // For "SP  " the last other character is at 1, so everything from 2 on is erased. A text of
    // blanks only, or an empty one, gives npos and is erased from 0, leaving it empty.
    texto.erase(fim == std::string::npos ? 0 : fim + 1);
    return texto;
}

// A missing date becomes an empty text, so it equals a missing date on the other side and no real
// one.
std::string dataComoTexto(const std::optional<db::Date>& data) {
    return data ? fmt::format("{:04}-{:02}-{:02}", data->year, data->month, data->day) : "";
}

// A row as comparable text: blanks at the end dropped, numbers with four decimals.
template <typename LeTexto, typename LeReal, typename LeData>
std::string canonica(const db::TabelaHost& tabela, LeTexto texto, LeReal real, LeData data) {
    std::string linha;
    // Walks the fields in the order of the table's definition, not in the order either database
    // returns them, so both sides build their text alike.
    for (const db::CampoHost& campo : tabela.campos) {
        // There is no default branch, which lets the compiler warn when a new field type is added
        // without a text form here.
        switch (campo.tipo) {
            case db::TipoCampo::Texto:
            case db::TipoCampo::TextoVariavel:
                linha += aparado(texto(campo));
                break;
            case db::TipoCampo::Numerico:
            case db::TipoCampo::Real:
            case db::TipoCampo::Inteiro:
                // One form for the three numeric kinds: 1 becomes "1.0000" and 412.33 becomes
                // "412.3300", whether the value was stored as an integer, a decimal or a double.
                // Differences beyond the fourth decimal are rounded away.
                linha += fmt::format("{:.4f}", real(campo));
                break;
            case db::TipoCampo::Data:
                linha += dataComoTexto(data(campo));
                break;
        }
        // Without the separator, "AB" next to "C" would read the same as "A" next to "BC".
        linha += '|';
    }
    return linha;
}

// Reads one DBF table as sorted comparable lines. It must stay the mirror of linhasFirebird,
// differing in where the values come from and in using the field's DBF name.
std::vector<std::string> linhasDbf(const fs::path& raiz, const db::TabelaHost& tabela) {
    const db::dbf::Table dbf =
        db::dbf::Table::open(demo::caminhoTabelaDbf(raiz, tabela), db::dbf::OpenMode::ReadOnly);
    std::vector<std::string> linhas;
    // DBF records are numbered from 1, so the loop includes recordCount() and an empty table gives
    // no lines.
    for (std::uint32_t numero = 1; numero <= dbf.recordCount(); ++numero) {
        const db::dbf::Record registro = dbf.readRecord(numero);
        linhas.push_back(canonica(
            tabela, [&](const db::CampoHost& c) { return registro.text(c.nomeNoDbf()); },
            [&](const db::CampoHost& c) { return registro.real(c.nomeNoDbf()); },
            [&](const db::CampoHost& c) { return registro.date(c.nomeNoDbf()); }));
    }
    // Sorting makes the comparison independent of storage order, yet repeated rows still count,
    // since duplicates are kept.
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

std::vector<std::string> linhasFirebird(db::Backend& banco, const db::TabelaHost& tabela) {
    // A table name cannot be a bound parameter in SQL, so it is formatted into the text; it comes
    // from the table definition. There is no ORDER BY, so the order of the rows is undefined until
    // they are sorted below.
    auto resultado = banco.select(fmt::format("SELECT * FROM {}", tabela.nome));
    std::vector<std::string> linhas;
    while (resultado->next()) {
        linhas.push_back(canonica(
            tabela, [&](const db::CampoHost& c) { return resultado->text(c.nome); },
            [&](const db::CampoHost& c) { return resultado->real(c.nome); },
            [&](const db::CampoHost& c) { return resultado->date(c.nome); }));
    }
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

TEST(DemoFirebirdTest, SameRowsAsTheDbfInstallation) {
    // The same object feeds both writers, so a difference found later comes from writing or
    // reading, not from the rows themselves.
    const demo::EmpresaDemo empresa(300);
    const db::dbf::test::TempFolder pasta;
    demo::gravaInstalacaoDbf(pasta.path(), empresa);

    // Declared before the connection, so that the connection is destroyed first and the test
    // database after it.
    firebird_testing::BancoDeTeste bancoDeTeste(firebird_testing::Alvo::Embutido);
    const std::unique_ptr<db::Backend> banco = bancoDeTeste.conecta();
    // The tables must exist before the rows go in.
    db::firebird::criaTabelasDemo(*banco);
    const auto registros = demo::insereLinhas(*banco, empresa);
    // at() throws for a table that is not in the result, so a skipped SICRTC fails instead of
    // counting as zero.
    EXPECT_EQ(registros.at("SICRTC"), 300u);

    for (const char* nome : {"SICRTC", "CLIENTES", "SICEP", "DADOSSIS", "SIESTTRA", "SICTENF",
                             "SIFATURA", "NFFAT", "CTEENV"}) {
        const db::TabelaHost& tabela = db::tabelaHost(nome);
        const std::vector<std::string> dbf = linhasDbf(pasta.path(), tabela);
        // Checks the size against the source first; otherwise two empty lists would compare as
        // equal and the test would prove nothing.
        EXPECT_EQ(dbf.size(), empresa.quantidade(tabela)) << nome;
        EXPECT_EQ(linhasFirebird(*banco, tabela), dbf) << nome;
    }

    // The registration's short key differs by back-end: characters 36-44 of the access key on
    // DBF, 35-43 on Firebird.
    auto registro = banco->select("SELECT CHAVE, CHAVE_CTE FROM SICTEREG");
    ASSERT_TRUE(registro->next());
    const std::string chave = registro->text("CHAVE");
    // substr counts from 0, so position 34 with length 9 covers characters 35 to 43. The DBF check
    // below starts one further, at 35, and runs to the end of the key.
    EXPECT_EQ(registro->text("CHAVE_CTE"), chave.substr(34, 9));
    const db::dbf::Table dbf =
        db::dbf::Table::open(demo::caminhoTabelaDbf(pasta.path(), db::tabelaHost("SICTEREG")),
                             db::dbf::OpenMode::ReadOnly);
    // SICTEREG is left out of the loop above because this field differs by design; the full key in
    // CHAVE must still agree on both sides.
    EXPECT_EQ(dbf.readRecord(1).text("CHAVE_CTE"), chave.substr(35));
    EXPECT_EQ(dbf.readRecord(1).text("CHAVE"), chave);
}

}  // namespace
