// FoxPro compound index: tags read through cursors and kept current on every table write.
#include "db/dbf/cdx_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "db/backend.h"
#include "db/dbf/cdx_tag_header.h"
#include "platform/atomic_file.h"

namespace db::dbf {

using cdx::KeyEntry;
using cdx::KeyFormat;
using cdx::PageFile;
using cdx::Tree;

struct CdxFile::LoadedTag {
    CdxTag info;
    KeyFormat format;
    std::optional<KeyExpression> key;
    std::optional<KeyExpression> filter;
};

namespace {

const KeyFormat kDirectoryFormat{cdx::kTagNameLength, ' '};

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string directoryKey(std::string_view name) {
    std::string key = upperAscii(name);
    key.resize(cdx::kTagNameLength, ' ');
    return key;
}

std::string trimmedName(const std::string& key) {
    return key.substr(0, key.find_last_not_of(' ') + 1);
}

char padFor(ExpressionType type) {
    return type == ExpressionType::Numeric || type == ExpressionType::Date ? '\0' : ' ';
}

cdx::TagHeaderBytes readHeader(const PageFile& file, std::uint32_t offset) {
    if (offset < cdx::kFileHeaderSize || offset % cdx::kPageSize != 0 ||
        std::uint64_t{offset} + cdx::kTagHeaderSize > file.size()) {
        file.damaged(fmt::format("cabeçalho de tag no ponteiro {} inválido", offset));
    }
    cdx::TagHeaderBytes bytes{};
    const cdx::Page first = file.read(offset);
    const cdx::Page second = file.read(offset + static_cast<std::uint32_t>(cdx::kPageSize));
    std::copy(first.begin(), first.end(), bytes.begin());
    std::copy(second.begin(), second.end(), bytes.begin() + cdx::kPageSize);
    return bytes;
}

// (name, header offset) of every tag, in directory order.
std::vector<std::pair<std::string, std::uint32_t>> readDirectory(PageFile& file) {
    if (cdx::readLittle16(file.read(0).data() + 12) != cdx::kTagNameLength) {
        file.damaged("cabeçalho sem a lista de tags de um índice composto");
    }
    Tree directory(file, 0, kDirectoryFormat);
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (cdx::Position p = directory.first(); p.valid(); directory.next(p)) {
        entries.emplace_back(trimmedName(p.entry().key), p.entry().recordNumber);
    }
    return entries;
}

[[noreturn]] void refuseTag(const std::filesystem::path& path, std::string_view tag,
                            std::string_view reason) {
    throw db::Error(fmt::format("Índice {} do arquivo {}: {}.", tag, path.string(), reason));
}

void writeWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    try {
        platform::writeFileAtomically(
            path.string(),
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::runtime_error& error) {
        throw db::Error(error.what());
    }
}

}  // namespace

// ---- cursor ----

CdxCursor::CdxCursor(std::shared_ptr<PageFile> file, std::uint32_t headerOffset, KeyFormat format,
                     bool descending)
    : file_(std::move(file)), tree_(*file_, headerOffset, format), descending_(descending) {}

bool CdxCursor::first() {
    const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
    position_ = descending_ ? tree_.last() : tree_.first();
    return valid();
}

bool CdxCursor::last() {
    const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
    position_ = descending_ ? tree_.first() : tree_.last();
    return valid();
}

bool CdxCursor::next() {
    const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
    if (descending_) {
        tree_.previous(position_);
    } else {
        tree_.next(position_);
    }
    return valid();
}

bool CdxCursor::previous() {
    const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
    if (descending_) {
        tree_.next(position_);
    } else {
        tree_.previous(position_);
    }
    return valid();
}

bool CdxCursor::seek(std::string_view key, SeekMode mode) {
    const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
    key = key.substr(0, tree_.format().length);
    if (descending_) {
        // In descending order the first key "at or after" the value is the last one <= it.
        position_ = tree_.seek(key, true);
        if (position_.valid()) {
            tree_.previous(position_);
        } else {
            position_ = tree_.last();
        }
    } else {
        position_ = tree_.seek(key, false);
    }
    const bool found = valid() && std::string_view(this->key()).substr(0, key.size()) == key;
    if (!found && mode == SeekMode::Exact) {
        position_ = cdx::Position{};
    }
    return found;
}

// ---- file ----

CdxFile::CdxFile(const std::filesystem::path& path, std::vector<FieldDescriptor> fields,
                 Access access)
    : file_(std::make_shared<PageFile>(path, access == Access::ReadWrite
                                                 ? PageFile::Access::ReadWrite
                                                 : PageFile::Access::ReadOnly)),
      fields_(std::move(fields)) {
    const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
    refreshTags();
}

CdxFile::~CdxFile() = default;

const std::filesystem::path& CdxFile::path() const {
    return file_->path();
}

const std::vector<CdxTag>& CdxFile::tags() const {
    return tags_;
}

const CdxTag* CdxFile::findTag(std::string_view name) const {
    const std::string wanted = upperAscii(name);
    for (const CdxTag& tag : tags_) {
        if (tag.name == wanted) {
            return &tag;
        }
    }
    return nullptr;
}

const CdxFile::LoadedTag& CdxFile::loaded(std::string_view name) const {
    const std::string wanted = upperAscii(name);
    for (const LoadedTag& tag : loaded_) {
        if (tag.info.name == wanted) {
            return tag;
        }
    }
    throw db::Error(
        fmt::format("O índice {} não tem a tag {}.", file_->path().string(), std::string(name)));
}

CdxCursor CdxFile::cursor(std::string_view tagName) const {
    const std::string name(tagName);  // may point into tags_, which a refresh replaces
    {
        const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
        refreshTags();
    }
    const LoadedTag& tag = loaded(name);
    return CdxCursor(file_, tag.info.headerOffset, tag.format, tag.info.descending);
}

// The host may rebuild the index while we run: the directory is read again before each use.
void CdxFile::refreshTags() const {
    const auto directory = readDirectory(*file_);
    const bool same =
        directory.size() == loaded_.size() &&
        std::equal(directory.begin(), directory.end(), loaded_.begin(),
                   [](const auto& entry, const LoadedTag& tag) {
                       return entry.first == tag.info.name && entry.second == tag.info.headerOffset;
                   });
    if (same) {
        return;
    }
    std::vector<LoadedTag> fresh;
    for (const auto& [name, offset] : directory) {
        cdx::TagHeader header;
        try {
            header = cdx::decodeTagHeader(readHeader(*file_, offset));
        } catch (const cdx::FormatError& error) {
            file_->damaged(fmt::format("tag {}: {}", name, error.what()));
        }
        LoadedTag tag;
        tag.info.name = name;
        tag.info.keyExpression = header.keyExpression;
        tag.info.forExpression = header.forExpression;
        tag.info.descending = header.descending;
        tag.info.unique = header.unique();
        tag.info.keyLength = header.keyLength;
        tag.info.headerOffset = offset;
        tag.format = KeyFormat{header.keyLength, ' '};
        try {
            tag.key = KeyExpression::parse(header.keyExpression, fields_);
            tag.format.pad = padFor(tag.key->type());
            if (tag.key->keyLength() != header.keyLength) {
                tag.info.unsupported =
                    fmt::format("a expressão \"{}\" produz chaves de {} bytes e o índice guarda {}",
                                header.keyExpression, tag.key->keyLength(), header.keyLength);
            }
            if (!header.forExpression.empty()) {
                tag.filter = KeyExpression::parse(header.forExpression, fields_);
                if (tag.filter->type() != ExpressionType::Logical) {
                    tag.info.unsupported = "a condição FOR não é lógica";
                }
            }
        } catch (const ExpressionError& error) {
            tag.info.unsupported = error.what();
        }
        fresh.push_back(std::move(tag));
    }
    loaded_ = std::move(fresh);
    verified_ = false;
    tags_.clear();
    for (const LoadedTag& tag : loaded_) {
        tags_.push_back(tag.info);
    }
}

std::vector<std::string> CdxFile::verify() const {
    const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
    std::vector<std::string> problems;
    Tree(*file_, 0, kDirectoryFormat).verify(problems);
    for (const LoadedTag& tag : loaded_) {
        std::vector<std::string> found;
        Tree(*file_, tag.info.headerOffset, tag.format).verify(found);
        for (const std::string& problem : found) {
            problems.push_back(tag.info.name + ": " + problem);
        }
    }
    return problems;
}

void CdxFile::checkWritable() const {
    if (!file_->writable()) {
        throw db::Error(
            fmt::format("O índice {} foi aberto só para leitura.", file_->path().string()));
    }
    refreshTags();
    for (const LoadedTag& tag : loaded_) {
        if (!tag.info.unsupported.empty()) {
            refuseTag(file_->path(), tag.info.name,
                      "a chave não pode ser calculada (" + tag.info.unsupported +
                          "); a gravação foi recusada para o índice não ficar desatualizado");
        }
    }
}

// The whole tree is checked once, before this program's first write into it.
void CdxFile::checkIntact() const {
    if (!verified_) {
        const std::vector<std::string> problems = verify();
        if (!problems.empty()) {
            file_->damaged(problems.front());
        }
        verified_ = true;
    }
}

namespace {

// FoxPro keeps one entry per key value in a UNIQUE tag: the first record that had it.
bool keyPresent(const Tree& tree, const std::string& key) {
    const cdx::Position position = tree.seek(key, false);
    return position.valid() && position.entry().key == key;
}

}  // namespace

void CdxFile::recordAppended(const RecordView& record) {
    checkWritable();
    checkIntact();
    for (const LoadedTag& tag : loaded_) {
        if (tag.filter && !tag.filter->matches(record)) {
            continue;
        }
        Tree tree(*file_, tag.info.headerOffset, tag.format);
        const std::string key = tag.key->key(record);
        if (tag.info.unique && keyPresent(tree, key)) {
            continue;
        }
        tree.insert(key, record.recordNumber);
    }
    file_->bumpVersion();
}

void CdxFile::recordChanged(const RecordView& before, const RecordView& after) {
    checkWritable();
    checkIntact();
    bool changed = false;
    for (const LoadedTag& tag : loaded_) {
        const bool wasIn = !tag.filter || tag.filter->matches(before);
        const bool isIn = !tag.filter || tag.filter->matches(after);
        const std::string oldKey = wasIn ? tag.key->key(before) : std::string();
        const std::string newKey = isIn ? tag.key->key(after) : std::string();
        if (wasIn == isIn && oldKey == newKey) {
            continue;
        }
        changed = true;
        Tree tree(*file_, tag.info.headerOffset, tag.format);
        if (wasIn) {
            tree.remove(oldKey, before.recordNumber);
        }
        if (isIn && !(tag.info.unique && keyPresent(tree, newKey))) {
            tree.insert(newKey, after.recordNumber);
        }
    }
    if (changed) {
        file_->bumpVersion();
    }
}

namespace {

// The bytes of a new index over the records.
std::vector<std::uint8_t> indexImage(const std::filesystem::path& path,
                                     const std::vector<FieldDescriptor>& fields,
                                     const std::vector<CdxTagDefinition>& definitions,
                                     const RecordSource& records) {
    struct Building {
        const CdxTagDefinition* definition;
        std::string name;
        KeyExpression key;
        std::optional<KeyExpression> filter;
        std::vector<KeyEntry> entries;
    };
    std::vector<Building> building;
    std::set<std::string> names;
    for (const CdxTagDefinition& definition : definitions) {
        const std::string name = upperAscii(definition.name);
        if (name.empty() || name.size() > cdx::kTagNameLength ||
            !std::all_of(
                name.begin(), name.end(),
                [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }) ||
            std::isdigit(static_cast<unsigned char>(name[0]))) {
            refuseTag(path, definition.name, "nome de tag inválido (até 10 letras, dígitos ou _)");
        }
        if (!names.insert(name).second) {
            refuseTag(path, name, "tag repetida");
        }
        try {
            Building tag{&definition,
                         name,
                         KeyExpression::parse(definition.keyExpression, fields),
                         std::nullopt,
                         {}};
            if (!definition.forExpression.empty()) {
                tag.filter = KeyExpression::parse(definition.forExpression, fields);
                if (tag.filter->type() != ExpressionType::Logical) {
                    refuseTag(path, name, "a condição FOR não é lógica");
                }
            }
            building.push_back(std::move(tag));
        } catch (const ExpressionError& error) {
            refuseTag(path, name, error.what());
        }
    }

    for (const RecordView* record = records(); record != nullptr; record = records()) {
        for (Building& tag : building) {
            if (!tag.filter || tag.filter->matches(*record)) {
                tag.entries.push_back({tag.key.key(*record), record->recordNumber, 0});
            }
        }
    }

    cdx::PageImage image(cdx::kFileHeaderSize);
    std::vector<KeyEntry> directory;
    for (Building& tag : building) {
        std::sort(tag.entries.begin(), tag.entries.end(), [](const KeyEntry& a, const KeyEntry& b) {
            return compareEntry(a, b.key, b.recordNumber) < 0;
        });
        if (tag.definition->unique) {
            tag.entries.erase(
                std::unique(tag.entries.begin(), tag.entries.end(),
                            [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; }),
                tag.entries.end());
        }
        const std::uint32_t headerOffset = image.allocate();
        image.allocate();
        cdx::TagHeader header;
        header.keyLength = static_cast<std::uint16_t>(tag.key.keyLength());
        header.options = cdx::kOptionCompact | cdx::kOptionCompound |
                         (tag.definition->unique ? cdx::kOptionUnique : 0);
        header.descending = tag.definition->descending;
        header.keyExpression = tag.definition->keyExpression;
        header.forExpression = tag.definition->forExpression;
        header.root =
            buildTree(tag.entries, KeyFormat{header.keyLength, padFor(tag.key.type())}, image);
        cdx::TagHeaderBytes bytes;
        try {
            bytes = cdx::encodeTagHeader(header);
        } catch (const cdx::FormatError& error) {
            refuseTag(path, tag.name, error.what());
        }
        image.write(headerOffset, bytes.data(), bytes.size());
        directory.push_back({directoryKey(tag.name), headerOffset, 0});
    }
    std::sort(directory.begin(), directory.end(),
              [](const KeyEntry& a, const KeyEntry& b) { return a.key < b.key; });

    cdx::TagHeader fileHeader;
    fileHeader.keyLength = cdx::kTagNameLength;
    fileHeader.options = cdx::kOptionCompact | cdx::kOptionCompound | cdx::kOptionDirectory;
    fileHeader.root = buildTree(directory, kDirectoryFormat, image);
    const cdx::TagHeaderBytes bytes = cdx::encodeTagHeader(fileHeader);
    image.write(0, bytes.data(), bytes.size());
    return image.bytes();
}

}  // namespace

void CdxFile::create(const std::filesystem::path& path, const std::vector<FieldDescriptor>& fields,
                     const std::vector<CdxTagDefinition>& definitions,
                     const RecordSource& records) {
    writeWholeFile(path, indexImage(path, fields, definitions, records));
}

void CdxFile::beginChange(std::chrono::milliseconds timeout) {
    if (!file_->lock(true, timeout)) {
        throw db::Error(fmt::format(
            "O índice {} está bloqueado por outro usuário; nenhuma alteração foi gravada.",
            file_->path().string()));
    }
    try {
        checkWritable();
        checkIntact();
        file_->setUpdating(true);
    } catch (...) {
        file_->unlock();
        throw;
    }
}

void CdxFile::endChange(bool complete) {
    try {
        if (complete) {
            // The trees reach the disk before the mark goes, or a crash could hide a half change.
            file_->sync();
            file_->setUpdating(false);
        }
    } catch (...) {
        file_->unlock();
        throw;
    }
    file_->unlock();
}

bool CdxFile::interrupted() const {
    const cdx::IndexLock lock(*file_, false, cdx::kIndexReadTimeout);
    return file_->updating();
}

void CdxFile::rebuild(const RecordSource& records) {
    const cdx::IndexLock lock(*file_, true, cdx::kIndexReadTimeout);
    refreshTags();
    // In the order of their headers in the file, so the rebuilt tags keep their places.
    std::vector<const LoadedTag*> byPlace;
    for (const LoadedTag& tag : loaded_) {
        byPlace.push_back(&tag);
    }
    std::sort(byPlace.begin(), byPlace.end(), [](const LoadedTag* a, const LoadedTag* b) {
        return a->info.headerOffset < b->info.headerOffset;
    });
    std::vector<CdxTagDefinition> definitions;
    for (const LoadedTag* placed : byPlace) {
        const LoadedTag& tag = *placed;
        if (!tag.info.unsupported.empty()) {
            refuseTag(file_->path(), tag.info.name,
                      "o índice precisa ser recriado e a chave não pode ser calculada (" +
                          tag.info.unsupported + "); recrie os índices no sistema");
        }
        definitions.push_back({tag.info.name, tag.info.keyExpression, tag.info.forExpression,
                               tag.info.descending, tag.info.unique});
    }
    file_->overwrite(indexImage(file_->path(), fields_, definitions, records));
    loaded_.clear();
    refreshTags();
}

}  // namespace db::dbf
