// Two programs writing the same indexed table at once, as the mailer and this program do with
// CTEENV: every row lands once and the index holds exactly the table's keys.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/table.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace db::dbf;

constexpr int kPorProcesso = 150;

fs::path criarFila(const fs::path& pasta) {
    const fs::path caminho = pasta / "CTEENV.DBF";
    FieldDescriptor codigo{"CODIGO", FieldType::Numeric, 0, 9, 0, 0};
    FieldDescriptor chave{"CODIGO_CTE", FieldType::Character, 0, 9, 0, 0};
    FieldDescriptor email{"EMAIL", FieldType::Character, 0, 600, 0, 0};
    Table::create(caminho, {codigo, chave, email}, TableFormat::FoxPro2,
                  platform::CodePage::Windows1252);
    createStructuralIndex(caminho, {{"CODIGO", "CODIGO", "", false, false},
                                    {"CHAVE", "CODIGO_CTE", "", false, false}});
    return caminho;
}

// Runs `trabalho` in two child processes at once; true when both ended well.
template <typename Trabalho>
bool emDoisProcessos(Trabalho trabalho) {
    pid_t filhos[2];
    for (int i = 0; i < 2; ++i) {
        filhos[i] = ::fork();
        if (filhos[i] == 0) {
            try {
                trabalho(i);
                ::_exit(0);
            } catch (const std::exception& falha) {
                std::fprintf(stderr, "processo %d: %s\n", i, falha.what());
                ::_exit(1);
            }
        }
    }
    bool ok = true;
    for (pid_t filho : filhos) {
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        ok = ok && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
    }
    return ok;
}

// The record numbers the tag lists, in order; fails the test on a damaged index.
std::multiset<std::uint32_t> registrosNoIndice(const fs::path& caminho, const char* tag) {
    const IndexedTable tabela = IndexedTable::open(caminho, OpenMode::ReadOnly);
    EXPECT_TRUE(tabela.index()->verify().empty());
    std::multiset<std::uint32_t> registros;
    CdxCursor cursor = tabela.index()->cursor(tag);
    for (bool ok = cursor.first(); ok; ok = cursor.next()) {
        registros.insert(cursor.recordNumber());
    }
    return registros;
}

TEST(EscritoresSimultaneos, InclusoesDeDoisProcessosCaemTodasNoIndice) {
    testing_support::PastaTemporaria pasta;
    const fs::path caminho = criarFila(pasta.caminho());
    ASSERT_TRUE(emDoisProcessos([&](int processo) {
        IndexedTable tabela = IndexedTable::open(caminho);
        for (int i = 0; i < kPorProcesso; ++i) {
            RecordEditor novo = tabela.table().append();
            novo.setInteger("CODIGO", processo * 100000 + i);
            novo.setText("CODIGO_CTE", std::to_string(processo * 100000 + i));
            novo.post();
        }
    }));
    const Table tabela = Table::open(caminho, OpenMode::ReadOnly);
    ASSERT_EQ(tabela.recordCount(), 2u * kPorProcesso);
    std::set<std::int64_t> codigos;
    for (std::uint32_t r = 1; r <= tabela.recordCount(); ++r) {
        codigos.insert(tabela.readRecord(r).integer("CODIGO"));
    }
    EXPECT_EQ(codigos.size(), 2u * kPorProcesso);
    std::multiset<std::uint32_t> todos;
    for (std::uint32_t r = 1; r <= 2u * kPorProcesso; ++r) {
        todos.insert(r);
    }
    EXPECT_EQ(registrosNoIndice(caminho, "CODIGO"), todos);
    EXPECT_EQ(registrosNoIndice(caminho, "CHAVE"), todos);
}

TEST(EscritoresSimultaneos, AlteracoesDeDoisProcessosMantemOIndice) {
    testing_support::PastaTemporaria pasta;
    const fs::path caminho = criarFila(pasta.caminho());
    {
        IndexedTable tabela = IndexedTable::open(caminho);
        for (int i = 0; i < 2 * kPorProcesso; ++i) {
            RecordEditor novo = tabela.table().append();
            novo.setInteger("CODIGO", i);
            novo.setText("CODIGO_CTE", std::to_string(i));
            novo.post();
        }
    }
    // Each process moves the keys of its own half of the rows, which share the index's leaves.
    ASSERT_TRUE(emDoisProcessos([&](int processo) {
        IndexedTable tabela = IndexedTable::open(caminho);
        for (int i = 0; i < kPorProcesso; ++i) {
            const auto registro = static_cast<std::uint32_t>(2 * i + processo + 1);
            RecordEditor edicao = tabela.table().edit(registro);
            edicao.setInteger("CODIGO", 1000000 + registro);
            edicao.post();
        }
    }));
    std::multiset<std::uint32_t> todos;
    for (std::uint32_t r = 1; r <= 2u * kPorProcesso; ++r) {
        todos.insert(r);
    }
    EXPECT_EQ(registrosNoIndice(caminho, "CODIGO"), todos);
    const IndexedTable tabela = IndexedTable::open(caminho, OpenMode::ReadOnly);
    CdxCursor cursor = tabela.index()->cursor("CODIGO");
    std::uint32_t esperado = 1;
    for (bool ok = cursor.first(); ok; ok = cursor.next(), ++esperado) {
        EXPECT_EQ(cursor.recordNumber(), esperado);  // 1000001.. in record order
    }
}

}  // namespace
