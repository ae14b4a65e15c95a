// Writes a new demo DBF table in one pass, then its index, then its record count.
#include "cte-tool/empresa_demo/gravador_dbf.h"

#include <fcntl.h>

#include <fstream>
#include <limits>
#include <span>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "db/backend.h"
#include "db/dbf/cdx_file.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/field_codec.h"
#include "platform/code_page.h"

namespace demo {

namespace {

constexpr platform::CodePage kPaginaDeCodigo = platform::CodePage::Windows1252;
constexpr std::size_t kTamanhoBloco = 1 << 20;

dbf::FieldDescriptor descritor(const CampoHost& campo) {
    dbf::FieldDescriptor field;
    field.name = std::string(campo.nomeNoDbf());
    switch (campo.tipo) {
        case TipoCampo::Texto:
        case TipoCampo::TextoVariavel:
            field.type = dbf::FieldType::Character;
            field.length = static_cast<std::uint16_t>(campo.largura);
            break;
        case TipoCampo::Numerico:
            field.type = dbf::FieldType::Numeric;
            field.length = static_cast<std::uint16_t>(campo.largura);
            field.decimals = static_cast<std::uint8_t>(campo.decimais);
            break;
        case TipoCampo::Real:
            field.type = dbf::FieldType::Float;
            field.length = 20;
            field.decimals = 4;
            break;
        case TipoCampo::Inteiro:
            field.type = dbf::FieldType::Numeric;
            field.length = 6;
            break;
        case TipoCampo::Data:
            field.type = dbf::FieldType::Date;
            field.length = 8;
            break;
    }
    return field;
}

}  // namespace

std::vector<dbf::FieldDescriptor> camposDbf(const TabelaHost& tabela) {
    std::vector<dbf::FieldDescriptor> campos;
    for (const CampoHost& campo : tabela.campos) {
        campos.push_back(descritor(campo));
    }
    return campos;
}

GravadorTabelaDbf::GravadorTabelaDbf(std::filesystem::path caminho, const TabelaHost& tabela)
    : caminho_(std::move(caminho)),
      tabela_(&tabela),
      cabecalho_(dbf::newTableHeader(camposDbf(tabela), dbf::TableFormat::FoxPro2, kPaginaDeCodigo,
                                     caminho_.string())),
      arquivo_(dbf::openFile(caminho_, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC)),
      registro_(cabecalho_.recordLength) {
    // Until the end the header says "no rows", whatever reaches the disk.
    const std::vector<std::uint8_t> cabecalho = dbf::serializeTableHeader(cabecalho_);
    dbf::writeExactly(arquivo_.get(), 0, cabecalho, caminho_);
    posicao_ = cabecalho.size();
    bloco_.reserve(kTamanhoBloco + registro_.size());
}

void GravadorTabelaDbf::acrescenta(const Linha& linha) {
    if (registros_ == std::numeric_limits<std::uint32_t>::max()) {
        throw Error(fmt::format("A tabela {} não comporta mais registros.", caminho_.string()));
    }
    registro_[0] = ' ';
    for (std::size_t indice = 0; indice < cabecalho_.fields.size(); ++indice) {
        const dbf::FieldDescriptor& campo = cabecalho_.fields[indice];
        const std::span<std::uint8_t> bytes(registro_.data() + campo.offset, campo.length);
        dbf::encodeBlank(campo, bytes);
        const Value& valor = indice < linha.size() ? linha[indice] : Value{};
        bool coube = true;
        if (const auto* texto = std::get_if<std::string>(&valor)) {
            if (campo.type == dbf::FieldType::Character) {
                dbf::encodeText(platform::fromUtf8(*texto, kPaginaDeCodigo), bytes);
            } else {
                coube = texto->empty();
            }
        } else if (const auto* inteiro = std::get_if<std::int64_t>(&valor)) {
            coube = dbf::encodeInteger(campo, *inteiro, bytes);
        } else if (const auto* real = std::get_if<double>(&valor)) {
            coube = dbf::encodeNumber(campo, *real, bytes);
        } else if (const auto* data = std::get_if<Date>(&valor)) {
            coube = dbf::encodeDate(campo, *data, bytes);
        }
        if (!coube) {
            throw Error(fmt::format("O valor da coluna {} não cabe no campo da tabela {}.",
                                    campo.name, caminho_.string()));
        }
    }
    bloco_.insert(bloco_.end(), registro_.begin(), registro_.end());
    ++registros_;
    if (bloco_.size() >= kTamanhoBloco) {
        descarrega();
    }
}

void GravadorTabelaDbf::descarrega() {
    dbf::writeExactly(arquivo_.get(), posicao_, bloco_, caminho_);
    posicao_ += bloco_.size();
    bloco_.clear();
}

void GravadorTabelaDbf::criaIndice() const {
    std::vector<dbf::CdxTagDefinition> tags;
    for (const IndiceHost& indice : tabela_->indices) {
        tags.push_back({std::string(indice.tag), std::string(indice.expressao), "", false, false});
    }
    std::ifstream registros(caminho_, std::ios::binary);
    registros.seekg(cabecalho_.headerLength);
    std::vector<std::uint8_t> bytes(cabecalho_.recordLength);
    dbf::RecordView vista{&cabecalho_.fields, bytes, 0, kPaginaDeCodigo};
    std::uint32_t lidos = 0;
    dbf::CdxFile::create(dbf::structuralIndexPath(caminho_), cabecalho_.fields, tags,
                         [&]() -> const dbf::RecordView* {
                             if (lidos == registros_ ||
                                 !registros.read(reinterpret_cast<char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()))) {
                                 return nullptr;
                             }
                             vista.recordNumber = ++lidos;
                             return &vista;
                         });
    if (lidos != registros_) {
        throw Error(fmt::format("Não foi possível reler a tabela {} para montar o índice.",
                                caminho_.string()));
    }
}

std::uint32_t GravadorTabelaDbf::conclui() {
    bloco_.push_back(dbf::kEndOfFile);
    descarrega();
    dbf::syncData(arquivo_.get(), caminho_);
    if (!tabela_->indices.empty()) {
        criaIndice();
        cabecalho_.tableFlags |= dbf::kFlagStructuralIndex;
    }
    cabecalho_.recordCount = registros_;
    dbf::writeExactly(arquivo_.get(), 0, dbf::serializeTableHeader(cabecalho_), caminho_);
    dbf::syncData(arquivo_.get(), caminho_);
    dbf::syncFolder(caminho_.parent_path());
    return registros_;
}

}  // namespace demo
