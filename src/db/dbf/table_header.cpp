// Decodes and encodes a .dbf file's fixed header: prefix, field descriptors, backlink.
#include "db/dbf/table_header.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <set>

#include <fmt/format.h>

#include "db/backend.h"
#include "db/dbf/byte_order.h"
#include "db/dbf/language_driver.h"

namespace db::dbf {
namespace {

constexpr std::size_t kNameSize = 11;
constexpr std::size_t kMaxNameLength = 10;
constexpr std::size_t kMaxRecordLength = 0xFFFF;

bool supportedVersion(std::uint8_t version) {
    switch (version) {
        case 0x03:  // dBase III / FoxPro without memo
        case 0x83:  // dBase III with .dbt
        case 0xF5:  // FoxPro 2.x with .fpt
        case 0x30:  // Visual FoxPro
        case 0x31:  // Visual FoxPro with auto-increment
        case 0x32:  // Visual FoxPro with Varchar/Varbinary
            return true;
        default:
            return false;
    }
}

bool knownType(char type) {
    return std::string_view("CNFDLMIBYTGVQWP0").find(type) != std::string_view::npos;
}

bool memoType(FieldType type) {
    return type == FieldType::Memo || type == FieldType::General || type == FieldType::Blob ||
           static_cast<char>(type) == 'P';
}

// Binary and fixed-layout types are decoded by size, so a wrong width is damage.
bool plausibleWidth(FieldType type, std::uint32_t length) {
    switch (type) {
        case FieldType::Date:
        case FieldType::Double:
        case FieldType::Currency:
        case FieldType::DateTime:
            return length == 8;
        case FieldType::Logical:
            return length == 1;
        case FieldType::Integer:
            return length == 4;
        case FieldType::Memo:
        case FieldType::General:
        case FieldType::Blob:
            return length == 4 || length == 10;
        default:
            return length > 0;
    }
}

[[noreturn]] void damaged(const std::string& fileName, std::string_view detail) {
    throw Error(fmt::format("A tabela {} está danificada: {}.", fileName, detail));
}

[[noreturn]] void refused(const std::string& fileName, std::string_view detail) {
    throw Error(fmt::format("Não é possível criar a tabela {}: {}.", fileName, detail));
}

FieldDescriptor parseDescriptor(std::span<const std::uint8_t> raw, std::uint32_t offset,
                                const std::string& fileName) {
    FieldDescriptor field;
    const auto nameEnd = std::find(raw.begin(), raw.begin() + kNameSize, 0);
    field.name.assign(raw.begin(), nameEnd);
    if (field.name.empty()) {
        damaged(fileName, "campo sem nome");
    }
    const char type = static_cast<char>(raw[11]);
    if (!knownType(type)) {
        damaged(fileName, fmt::format("o campo {} tem o tipo desconhecido '{}'", field.name,
                                      std::isprint(static_cast<unsigned char>(type))
                                          ? std::string(1, type)
                                          : fmt::format("0x{:02X}", raw[11])));
    }
    field.type = static_cast<FieldType>(type);
    std::uint32_t length = raw[16];
    if (field.type == FieldType::Character) {
        // FoxPro and Clipper keep the high byte of wide character fields in the decimals byte.
        length |= static_cast<std::uint32_t>(raw[17]) << 8;
    } else {
        field.decimals = raw[17];
    }
    if (!plausibleWidth(field.type, length)) {
        damaged(fileName,
                fmt::format("o campo {} do tipo {} tem largura {}", field.name, type, length));
    }
    field.length = static_cast<std::uint16_t>(length);
    field.offset = offset;
    field.flags = raw[18];
    return field;
}

std::uint32_t fixedWidth(FieldType type, TableFormat format) {
    switch (type) {
        case FieldType::Date:
        case FieldType::Double:
        case FieldType::Currency:
        case FieldType::DateTime:
            return 8;
        case FieldType::Logical:
            return 1;
        case FieldType::Integer:
            return 4;
        case FieldType::Memo:
        case FieldType::General:
            return format == TableFormat::VisualFoxPro ? 4 : 10;
        default:
            return 0;
    }
}

bool typeAllowed(FieldType type, TableFormat format) {
    const std::string_view allowed = format == TableFormat::DBase3    ? "CNDLM"
                                     : format == TableFormat::FoxPro2 ? "CNFDLMG"
                                                                      : "CNFDLMGIBYT";
    return allowed.find(static_cast<char>(type)) != std::string_view::npos;
}

std::string checkedName(const std::string& name, const std::string& fileName) {
    std::string upper;
    for (char c : name) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const bool valid = !upper.empty() && upper.size() <= kMaxNameLength &&
                       std::isalpha(static_cast<unsigned char>(upper[0])) &&
                       std::all_of(upper.begin(), upper.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                       });
    if (!valid) {
        refused(fileName, fmt::format("nome de campo inválido \"{}\"", name));
    }
    return upper;
}

std::uint32_t checkedWidth(const FieldDescriptor& field, TableFormat format,
                           const std::string& fileName) {
    if (const std::uint32_t fixed = fixedWidth(field.type, format)) {
        return fixed;
    }
    const std::uint32_t length = field.length;
    const bool numeric = field.type == FieldType::Numeric || field.type == FieldType::Float;
    const bool valid = numeric ? length >= 1 && length <= 20 &&
                                     (field.decimals == 0 || field.decimals + 2u <= length)
                               : length >= 1;
    if (!valid) {
        refused(fileName, fmt::format("largura inválida para o campo {}", field.name));
    }
    return length;
}

std::uint8_t versionFor(TableFormat format, bool memo) {
    switch (format) {
        case TableFormat::DBase3:
            return memo ? 0x83 : 0x03;
        case TableFormat::FoxPro2:
            return memo ? 0xF5 : 0x03;
        case TableFormat::VisualFoxPro:
            break;
    }
    return 0x30;
}

}  // namespace

bool TableHeader::hasMemoFields() const {
    return std::any_of(fields.begin(), fields.end(),
                       [](const FieldDescriptor& field) { return memoType(field.type); });
}

std::uint32_t TableHeader::recordsInFile(std::uint64_t fileSize) const {
    if (fileSize <= headerLength || recordLength == 0) {
        return 0;
    }
    const std::uint64_t records = (fileSize - headerLength) / recordLength;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(records, UINT32_MAX));
}

std::optional<std::size_t> findField(const std::vector<FieldDescriptor>& fields,
                                     std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (platform::equalsIgnoringCase(fields[i].name, name)) {
            return i;
        }
    }
    return std::nullopt;
}

std::uint16_t storedHeaderLength(std::span<const std::uint8_t> prefix) {
    return static_cast<std::uint16_t>(readLittleEndian(&prefix[8], 2));
}

TableHeader parseTableHeader(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    if (bytes.size() < kHeaderPrefixSize) {
        damaged(fileName, "cabeçalho incompleto");
    }
    TableHeader header;
    std::copy_n(bytes.begin(), kHeaderPrefixSize, header.prefix.begin());
    header.version = bytes[0];
    if (!supportedVersion(header.version)) {
        throw Error(fmt::format("A tabela {} tem um formato não suportado (0x{:02X}).", fileName,
                                header.version));
    }
    header.recordCount = readLittleEndian(&bytes[kRecordCountOffset], 4);
    header.headerLength = static_cast<std::uint16_t>(readLittleEndian(&bytes[8], 2));
    header.recordLength = static_cast<std::uint16_t>(readLittleEndian(&bytes[10], 2));
    header.tableFlags = bytes[28];
    header.languageDriver = bytes[29];
    if (header.headerLength > bytes.size()) {
        damaged(fileName, "cabeçalho incompleto");
    }
    if (header.recordLength < 2) {
        damaged(fileName, fmt::format("tamanho de registro {}", header.recordLength));
    }
    std::size_t at = kHeaderPrefixSize;
    std::uint32_t offset = 1;  // byte 0 of a record is the deleted flag
    while (at < header.headerLength && bytes[at] != kHeaderTerminator) {
        if (at + kDescriptorSize > header.headerLength) {
            damaged(fileName, "descrição de campos incompleta");
        }
        const auto raw = bytes.subspan(at, kDescriptorSize);
        FieldDescriptor field = parseDescriptor(raw, offset, fileName);
        if (field.offset + field.length > header.recordLength) {
            damaged(fileName, fmt::format("o campo {} ultrapassa o tamanho do registro ({})",
                                          field.name, header.recordLength));
        }
        offset += field.length;
        header.fields.push_back(std::move(field));
        header.storedDescriptors.emplace_back();
        std::copy(raw.begin(), raw.end(), header.storedDescriptors.back().begin());
        at += kDescriptorSize;
    }
    if (at >= header.headerLength) {
        damaged(fileName, "o cabeçalho não tem terminador");
    }
    if (header.fields.empty()) {
        damaged(fileName, "nenhum campo definido");
    }
    header.trailer.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                          bytes.begin() + header.headerLength);
    return header;
}

TableHeader newTableHeader(const std::vector<FieldDescriptor>& fields, TableFormat format,
                           platform::CodePage codePage, const std::string& fileName) {
    if (fields.empty()) {
        refused(fileName, "nenhum campo informado");
    }
    TableHeader header;
    std::set<std::string> names;
    std::uint32_t offset = 1;
    for (const FieldDescriptor& wanted : fields) {
        FieldDescriptor field;
        field.name = checkedName(wanted.name, fileName);
        if (!names.insert(field.name).second) {
            refused(fileName, fmt::format("campo {} repetido", field.name));
        }
        field.type = wanted.type;
        if (!typeAllowed(field.type, format)) {
            refused(fileName, fmt::format("o tipo '{}' do campo {} não existe neste formato",
                                          static_cast<char>(field.type), field.name));
        }
        const std::uint32_t length = checkedWidth(wanted, format, fileName);
        field.offset = offset;
        field.length = static_cast<std::uint16_t>(length);
        if (field.type == FieldType::Numeric || field.type == FieldType::Float ||
            field.type == FieldType::Double) {
            field.decimals = wanted.decimals;
        }
        if (format == TableFormat::VisualFoxPro &&
            (field.type == FieldType::Character || field.type == FieldType::Memo)) {
            field.flags = wanted.flags & 0x04;  // binary (no code page translation)
        }
        offset += length;
        if (offset > kMaxRecordLength) {
            refused(fileName, "registro maior que 65535 bytes");
        }
        header.fields.push_back(std::move(field));
    }
    const bool memo = header.hasMemoFields();
    header.version = versionFor(format, memo);
    header.recordLength = static_cast<std::uint16_t>(offset);
    header.languageDriver = languageDriverFor(codePage);
    if (format == TableFormat::VisualFoxPro) {
        header.tableFlags = memo ? kFlagMemo : 0;
        header.trailer.assign(kBacklinkSize, 0);
    }
    const std::size_t headerLength =
        kHeaderPrefixSize + kDescriptorSize * header.fields.size() + 1 + header.trailer.size();
    if (headerLength > kMaxRecordLength) {
        refused(fileName, "campos demais");
    }
    header.headerLength = static_cast<std::uint16_t>(headerLength);
    header.storedDescriptors.resize(header.fields.size());
    const auto today = todayAsUpdateDate();
    std::copy(today.begin(), today.end(), header.prefix.begin() + kUpdateDateOffset);
    return header;
}

std::vector<std::uint8_t> serializeTableHeader(const TableHeader& header) {
    std::vector<std::uint8_t> bytes(header.prefix.begin(), header.prefix.end());
    bytes[0] = header.version;
    writeLittleEndian(header.recordCount, &bytes[kRecordCountOffset], 4);
    writeLittleEndian(header.headerLength, &bytes[8], 2);
    writeLittleEndian(header.recordLength, &bytes[10], 2);
    bytes[28] = header.tableFlags;
    bytes[29] = header.languageDriver;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const FieldDescriptor& field = header.fields[i];
        std::array<std::uint8_t, kDescriptorSize> raw = i < header.storedDescriptors.size()
                                                            ? header.storedDescriptors[i]
                                                            : std::array<std::uint8_t, 32>{};
        std::fill_n(raw.begin(), kNameSize, 0);
        std::copy_n(field.name.begin(), std::min(field.name.size(), kNameSize), raw.begin());
        raw[11] = static_cast<std::uint8_t>(field.type);
        writeLittleEndian(header.visualFoxPro() ? field.offset : 0, &raw[12], 4);
        raw[16] = static_cast<std::uint8_t>(field.length & 0xFF);
        raw[17] = field.type == FieldType::Character ? static_cast<std::uint8_t>(field.length >> 8)
                                                     : field.decimals;
        raw[18] = header.visualFoxPro() ? field.flags : raw[18];
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    }
    bytes.push_back(kHeaderTerminator);
    bytes.insert(bytes.end(), header.trailer.begin(), header.trailer.end());
    return bytes;
}

std::array<std::uint8_t, 3> todayAsUpdateDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {static_cast<std::uint8_t>(local.tm_year % 256),
            static_cast<std::uint8_t>(local.tm_mon + 1), static_cast<std::uint8_t>(local.tm_mday)};
}

}  // namespace db::dbf
