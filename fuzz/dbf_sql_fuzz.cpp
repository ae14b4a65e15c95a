// The SQL layer over a damaged table and memo file: whatever the bytes, each statement either
// answers or fails with db::Error, and reading every column of every row never crashes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "db/backend.h"
#include "db/dbf/dbf_backend.h"
#include "db/dbf/table.h"

namespace {

using namespace db::dbf;
namespace fs = std::filesystem;
using Bytes = std::vector<char>;

const fs::path& pasta() {
    static const fs::path criada = [] {
        fs::path p = fs::temp_directory_path() / ("dbf-sql-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p / "raiz");
        return p;
    }();
    return criada;
}

Bytes ler(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), {}};
}

void gravar(const fs::path& arquivo, const Bytes& bytes) {
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A sound table with memos, made once: the bytes every input damages.
struct Original {
    Bytes tabela;
    Bytes memo;
};

const Original& original() {
    static const Original feito = [] {
        const fs::path base = pasta() / "base";
        fs::create_directories(base);
        {
            Table tabela =
                Table::create(base / "SICRTC.DBF",
                              {{"CODIGO_CRT", FieldType::Character, 0, 6, 0, 0},
                               {"SERIE", FieldType::Character, 0, 3, 0, 0},
                               {"VALOR", FieldType::Numeric, 0, 12, 2, 0},
                               {"DATA", FieldType::Date, 0, 8, 0, 0},
                               {"OBS", FieldType::Memo, 0, 10, 0, 0}},
                              TableFormat::VisualFoxPro, platform::CodePage::Windows1252);
            for (int i = 1; i <= 12; ++i) {
                RecordEditor editor = tabela.append();
                editor.setText("CODIGO_CRT", "00000" + std::to_string(i % 10));
                editor.setText("SERIE", "001");
                editor.setText("OBS", std::string(static_cast<std::size_t>(i * 20), 'x'));
                editor.setDate("DATA", db::Date{2026, 1, i});
                editor.post();
            }
        }
        return Original{ler(base / "SICRTC.DBF"), ler(base / "SICRTC.FPT")};
    }();
    return feito;
}

void lerTudo(db::ResultSet& linhas) {
    const std::vector<std::string> colunas = linhas.columns();
    for (int n = 0; n < 64 && linhas.next(); ++n) {
        for (const std::string& coluna : colunas) {
            linhas.isNull(coluna);
            linhas.text(coluna);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes tabela = original().tabela;
    Bytes memo = original().memo;
    // Three bytes per patch: which file and where (two bytes), then the new byte.
    for (std::size_t i = 0; i + 3 < size; i += 4) {
        Bytes& alvo = (data[i] & 1) != 0 ? memo : tabela;
        if (alvo.empty()) {
            continue;
        }
        const std::size_t onde =
            ((static_cast<std::size_t>(data[i + 1]) << 8) | data[i + 2]) % (alvo.size() + 8);
        if (onde >= alvo.size()) {
            alvo.resize(onde);  // a cut file
            continue;
        }
        alvo[onde] = static_cast<char>(data[i + 3]);
    }
    const fs::path empresa = pasta() / "empresa";
    fs::create_directories(empresa);
    gravar(empresa / "SICRTC.DBF", tabela);
    gravar(empresa / "SICRTC.FPT", memo);
    try {
        DbfBackend banco({empresa, pasta() / "raiz"});
        const std::vector<db::Value> codigo = {db::Value(std::string("000003"))};
        const std::pair<const char*, std::vector<db::Value>> consultas[] = {
            {"SELECT * FROM SICRTC", {}},
            {"SELECT CODIGO_CRT, OBS FROM SICRTC WHERE CODIGO_CRT = ?", codigo},
            {"SELECT COUNT(*) AS N, MAX(DATA) AS D FROM SICRTC WHERE VALOR >= 0", {}}};
        for (const auto& [sql, parametros] : consultas) {
            try {
                auto linhas = banco.select(sql, parametros);
                lerTudo(*linhas);
            } catch (const db::Error&) {
            }
        }
        try {
            banco.execute("UPDATE SICRTC SET SERIE = ? WHERE CODIGO_CRT = ?",
                          {db::Value(std::string("002")), db::Value(std::string("000004"))});
        } catch (const db::Error&) {
        }
    } catch (const db::Error&) {
    }
    return 0;
}
