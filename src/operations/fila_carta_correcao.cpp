#include "operations/fila_carta_correcao.h"

#include <exception>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "db/dbf/dbf_backend.h"
#include "db/dbf/table.h"
#include "platform/paths.h"

namespace operations {

namespace {

constexpr const char* kTabela = "CCEENV";
constexpr const char* kArquivo = "CCEENV.DBF";

std::vector<db::dbf::FieldDescriptor> camposDaFila() {
    const auto texto = [](const char* nome, std::uint16_t largura) {
        return db::dbf::FieldDescriptor{nome, db::dbf::FieldType::Character, 0, largura, 0, 0};
    };
    return {texto("CODIGO_CC", 9),
            texto("SERIE_CC", 3),
            texto("CHAVE_CC", 44),
            texto("EMAIL", 600),
            texto("COD_SIT", 1),
            db::dbf::FieldDescriptor{"NRO_COR", db::dbf::FieldType::Numeric, 0, 5, 0, 0}};
}

// The table's file, created (with its folder) when there is none.
std::filesystem::path tabelaDaFila(const std::filesystem::path& pasta) {
    try {
        return db::dbf::dbfTablePath(db::dbf::DbfFolders{pasta, {}}, kTabela);
    } catch (const db::Error&) {
        // missing: made below
    }
    const std::filesystem::path resolvida = platform::resolvePath(pasta.string());
    std::error_code erro;
    std::filesystem::create_directories(resolvida, erro);
    const std::filesystem::path arquivo = resolvida / kArquivo;
    db::dbf::Table::create(arquivo, camposDaFila(), db::dbf::TableFormat::FoxPro2,
                           platform::CodePage::Windows1252);
    return arquivo;
}

}  // namespace

bool GravarCCe(const std::filesystem::path& pastaCCe, const CartaNaFila& carta,
               ui::MessageWindow& mensagens) {
    std::filesystem::path arquivo;
    try {
        arquivo = tabelaDaFila(pastaCCe);
    } catch (const std::exception& falha) {
        mensagens.erro(fmt::format("Erro na criação do arquivo {}!! {}",
                                   (pastaCCe / kArquivo).string(), falha.what()));
        return false;
    }
    try {
        const bool temStatus = db::dbf::Table::open(arquivo, db::dbf::OpenMode::ReadOnly)
                                   .fieldIndex("STATUS")
                                   .has_value();
        db::dbf::DbfBackend fila(db::dbf::DbfFolders{arquivo.parent_path(), {}});
        fila.execute(fmt::format("INSERT INTO {} (CODIGO_CC, SERIE_CC, NRO_COR, CHAVE_CC, EMAIL, "
                                 "{}) VALUES (?, ?, ?, ?, ?, 'N')",
                                 kTabela, temStatus ? "STATUS" : "COD_SIT"),
                     {carta.codigo, carta.serie, static_cast<std::int64_t>(carta.nroCor),
                      carta.chave, carta.destinatarios});
    } catch (const std::exception& falha) {
        mensagens.erro(fmt::format("Erro ao gravar a carta de correção na fila de e-mail {}: {}",
                                   arquivo.string(), falha.what()));
        return false;
    }
    return true;
}

}  // namespace operations
