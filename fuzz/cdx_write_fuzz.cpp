// The index write paths (insert, node split, removal on edit and delete) driven by the bytes,
// checked against a plain model: after the run every tag walks exactly the model's entries,
// both ways, and the structure verifies.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/backend.h"
#include "db/dbf/cdx_file.h"
#include "db/dbf/record_view.h"

namespace {

using namespace db::dbf;
namespace fs = std::filesystem;

const std::vector<FieldDescriptor> kFields = {
    {"NOME", FieldType::Character, 1, 12, 0, 0},
};

struct Linha {
    std::string nome = std::string(12, ' ');
    bool apagada = false;
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> saida{static_cast<std::uint8_t>(apagada ? '*' : ' ')};
        saida.insert(saida.end(), nome.begin(), nome.end());
        return saida;
    }
};

// Few letters and long shared prefixes: duplicates, and nodes that fill and split.
std::string nomeDe(std::uint8_t a, std::uint8_t b) {
    std::string nome = "CLIENTE";
    nome += static_cast<char>('A' + a % 4);
    nome += static_cast<char>('A' + (a / 4) % 4);
    nome += static_cast<char>('0' + b % 10);
    nome += (b & 0x10) ? 'X' : ' ';
    nome += ' ';
    return nome;
}

using Entradas = std::vector<std::pair<std::string, std::uint32_t>>;

Entradas esperado(const std::vector<Linha>& linhas, bool soAtivas) {
    std::multiset<std::pair<std::string, std::uint32_t>> ordenadas;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (!soAtivas || !linhas[i].apagada) {
            ordenadas.emplace(linhas[i].nome, static_cast<std::uint32_t>(i + 1));
        }
    }
    return {ordenadas.begin(), ordenadas.end()};
}

Entradas percorrer(const CdxFile& arquivo, const char* tag, bool paraTras) {
    Entradas lidas;
    CdxCursor cursor = arquivo.cursor(tag);
    for (bool ok = paraTras ? cursor.last() : cursor.first(); ok;
         ok = paraTras ? cursor.previous() : cursor.next()) {
        lidas.emplace_back(cursor.key(), cursor.recordNumber());
    }
    if (paraTras) {
        std::reverse(lidas.begin(), lidas.end());
    }
    return lidas;
}

const fs::path& pasta() {
    static const fs::path criada = [] {
        fs::path p = fs::temp_directory_path() / ("cdx-write-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return criada;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path caminho = pasta() / "tabela.cdx";
    std::vector<Linha> linhas;
    std::size_t atual = 0;
    CdxFile::create(
        caminho, kFields,
        {{"NOME", "NOME", "", false, false}, {"ATIVOS", "NOME", "!DELETED()", false, false}},
        [&]() -> const RecordView* { return nullptr; });
    CdxFile arquivo(caminho, kFields, CdxFile::Access::ReadWrite);
    auto vista = [](const std::vector<std::uint8_t>& bytes, std::size_t indice) {
        return RecordView{&kFields, bytes, static_cast<std::uint32_t>(indice + 1),
                          platform::CodePage::Windows1252};
    };
    for (std::size_t i = 0; i + 2 < size && linhas.size() < 2000; i += 3) {
        const std::uint8_t operacao = data[i];
        if (linhas.empty() || operacao % 4 < 2) {
            Linha nova;
            nova.nome = nomeDe(data[i + 1], data[i + 2]);
            linhas.push_back(nova);
            const auto bytes = nova.bytes();
            arquivo.recordAppended(vista(bytes, linhas.size() - 1));
            continue;
        }
        atual = (atual + data[i + 1]) % linhas.size();
        Linha mudada = linhas[atual];
        if (operacao % 4 == 2) {
            mudada.nome = nomeDe(data[i + 2], data[i + 1]);
        } else {
            mudada.apagada = !mudada.apagada;
        }
        const auto antes = linhas[atual].bytes();
        const auto depois = mudada.bytes();
        linhas[atual] = mudada;
        arquivo.recordChanged(vista(antes, atual), vista(depois, atual));
    }
    for (const auto& [tag, soAtivas] : {std::pair{"NOME", false}, std::pair{"ATIVOS", true}}) {
        const Entradas modelo = esperado(linhas, soAtivas);
        if (percorrer(arquivo, tag, false) != modelo || percorrer(arquivo, tag, true) != modelo) {
            __builtin_trap();
        }
    }
    if (!arquivo.verify().empty()) {
        __builtin_trap();
    }
    return 0;
}
