#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "db/dbf/file_handle.h"
#include "db/dbf/record_view.h"
#include "db/dbf/table_header.h"
#include "cte-tool/empresa_demo/linha.h"
#include "db/tables.h"

// Writes a new DBF table with its rows in one sequential pass, for tables nobody else can
// have open yet: the records go out in large blocks, then the structural index is built over
// them, and only then does the header get its record count, flushed once. An interrupted run
// leaves a table that reads as empty, never a count beyond its rows.
namespace demo {

// The DBF layout of a host table (FoxPro, Windows-1252, as the host's own tables).
std::vector<dbf::FieldDescriptor> camposDbf(const TabelaHost& tabela);

class GravadorTabelaDbf {
  public:
    // Fails when the file already exists.
    GravadorTabelaDbf(std::filesystem::path caminho, const TabelaHost& tabela);

    // Throws db::Error naming the table and the column when a value does not fit.
    void acrescenta(const Linha& linha);
    // Index, header count, flush. Returns the number of rows written.
    std::uint32_t conclui();

  private:
    void descarrega();
    void criaIndice() const;

    std::filesystem::path caminho_;
    const TabelaHost* tabela_;
    dbf::TableHeader cabecalho_;
    dbf::FileHandle arquivo_;
    std::vector<std::uint8_t> registro_;
    std::vector<std::uint8_t> bloco_;
    std::uint64_t posicao_ = 0;  // where the block goes in the file
    std::uint32_t registros_ = 0;
};

}  // namespace demo
