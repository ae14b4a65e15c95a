// Queues a correction letter's mail in CCEENV.DBF for the mailer.
#include "records/fila_carta_correcao.h"

#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "db/dbf/dbf_backend.h"
#include "db/dbf/table.h"
#include "platform/paths.h"
#include "platform/texto_campo.h"

namespace records {

using platform::trim;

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

// The field that says whether the letter was mailed.
const char* campoSituacao(const std::filesystem::path& arquivo) {
    return db::dbf::Table::open(arquivo, db::dbf::OpenMode::ReadOnly).fieldIndex("STATUS")
               ? "STATUS"
               : "COD_SIT";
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
    const bool temStatus = campoSituacao(arquivo) == std::string_view("STATUS");
    db::dbf::DbfBackend fila(db::dbf::DbfFolders{arquivo.parent_path(), {}});
    fila.execute(fmt::format("INSERT INTO {} (CODIGO_CC, SERIE_CC, NRO_COR, CHAVE_CC, EMAIL, "
                             "{}) VALUES (?, ?, ?, ?, ?, 'N')",
                             kTabela, temStatus ? "STATUS" : "COD_SIT"),
                 {carta.codigo, carta.serie, static_cast<std::int64_t>(carta.nroCor), carta.chave,
                  carta.destinatarios});
}

std::vector<CartaNaFila> cartasPendentes(const std::filesystem::path& arquivo) {
    db::dbf::DbfBackend fila(db::dbf::DbfFolders{arquivo.parent_path(), {}});
    auto linha =
        fila.select(fmt::format("SELECT CODIGO_CC, SERIE_CC, CHAVE_CC, EMAIL, NRO_COR "
                                "FROM {} WHERE {} = 'N'",
                                kTabela, campoSituacao(arquivo)));
    std::vector<CartaNaFila> pendentes;
    while (linha->next()) {
        pendentes.push_back({.codigo = trim(linha->text("CODIGO_CC")),
                             .serie = trim(linha->text("SERIE_CC")),
                             .chave = trim(linha->text("CHAVE_CC")),
                             .destinatarios = trim(linha->text("EMAIL")),
                             .nroCor = static_cast<int>(linha->integer("NRO_COR"))});
    }
    return pendentes;
}

void marcarCartaEnviada(const std::filesystem::path& arquivo, const CartaNaFila& carta) {
    const char* campo = campoSituacao(arquivo);
    db::dbf::DbfBackend fila(db::dbf::DbfFolders{arquivo.parent_path(), {}});
    fila.execute(fmt::format("UPDATE {0} SET {1} = 'S' WHERE CHAVE_CC = ? AND NRO_COR = ? AND "
                             "CODIGO_CC = ? AND {1} = 'N'",
                             kTabela, campo),
                 {carta.chave, static_cast<std::int64_t>(carta.nroCor), carta.codigo});
}

}  // namespace records
