#pragma once

#include <string_view>
#include <vector>

// The host ERP's tables that the program reads and writes: columns, types and widths, and on
// the DBF side the folder each table lives in and the index tags the host keeps on it. The
// one place that says which columns exist; both back-ends and the demo company use it.
namespace db {

enum class TipoCampo {
    Texto,          // fixed width, blank-padded (DBF C, Firebird CHAR)
    TextoVariavel,  // free texts and texts wider than 254 (DBF C up to its width, VARCHAR)
    Numerico,       // DBF N(largura, decimais), NUMERIC(largura, decimais)
    Real,           // DBF F, DOUBLE PRECISION
    Inteiro,        // DBF N(6), SMALLINT
    Data,           // DBF D, DATE
};

struct CampoHost {
    std::string_view nome;
    TipoCampo tipo;
    int largura = 0;
    int decimais = 0;
    std::string_view nomeDbf = {};  // where the DBF table names the column otherwise

    std::string_view nomeNoDbf() const { return nomeDbf.empty() ? nome : nomeDbf; }
};

// An index tag of the DBF table, kept in the table's structural .CDX (the one every write
// keeps current).
struct IndiceHost {
    std::string_view tag;
    std::string_view expressao;
};

// Where a DBF table lives: the company folder, the host's root folder, the company's CTE
// subfolder (the mail queue), or CTE\XML\CCe (the correction letters' mail queue).
enum class PastaTabela { Empresa, Raiz, CTe, CartaCorrecao };

struct TabelaHost {
    std::string_view nome;
    std::vector<CampoHost> campos;
    std::vector<IndiceHost> indices = {};
    PastaTabela pasta = PastaTabela::Empresa;
    // Index files the host keeps beside the table besides its structural .CDX; when present
    // they must be kept current like it, or the host stops finding the rows we add.
    std::vector<std::string_view> indicesAvulsos = {};
};

const std::vector<TabelaHost>& tabelasHost();
// The table a DBF file holds, by its file name without extension (any case); nullptr for a
// file that is none of the host's tables.
const TabelaHost* tabelaDoArquivo(std::string_view nomeSemExtensao);
// Throws std::out_of_range for a table the program does not know.
const TabelaHost& tabelaHost(std::string_view nome);

}  // namespace db
