// Queues a correction letter's mail in CCEENV.DBF for the mailer.
#include "records/fila_carta_correcao.h"

#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "db/dbf/dbf_backend.h"
#include "db/dbf/table.h"
#include "platform/paths.h"

namespace records {

namespace {

constexpr const char* kTabela = "CCEENV";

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

}  // namespace

std::filesystem::path abrirFilaCartas(const std::filesystem::path& pasta) {
    try {
        return db::dbf::dbfTablePath(db::dbf::DbfFolders{pasta, {}}, kTabela);
    } catch (const db::Error&) {
        // missing: made below
    }
    const std::filesystem::path resolvida = platform::resolvePath(pasta.string());
    std::error_code erro;
    std::filesystem::create_directories(resolvida, erro);
    const std::filesystem::path arquivo = resolvida / kArquivoFilaCartas;
    db::dbf::Table::create(arquivo, camposDaFila(), db::dbf::TableFormat::FoxPro2,
                           platform::CodePage::Windows1252);
    return arquivo;
}

void enfileirarCarta(const std::filesystem::path& arquivo, const CartaNaFila& carta) {
    const bool temStatus =
        db::dbf::Table::open(arquivo, db::dbf::OpenMode::ReadOnly).fieldIndex("STATUS").has_value();
    db::dbf::DbfBackend fila(db::dbf::DbfFolders{arquivo.parent_path(), {}});
    fila.execute(fmt::format("INSERT INTO {} (CODIGO_CC, SERIE_CC, NRO_COR, CHAVE_CC, EMAIL, "
                             "{}) VALUES (?, ?, ?, ?, ?, 'N')",
                             kTabela, temStatus ? "STATUS" : "COD_SIT"),
                 {carta.codigo, carta.serie, static_cast<std::int64_t>(carta.nroCor), carta.chave,
                  carta.destinatarios});
}

}  // namespace records
