// INI files edited as the host's tools expect, untouched lines kept byte for byte.
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "platform/paths.h"
#include "platform/system_error.h"

namespace platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isBlank(std::string_view text) {
    return trim(text).empty();
}

std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    return trim(line.substr(1, line.find(']') - 1));
}

bool isComment(std::string_view line) {
    line = trim(line);
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// The key of a "key=value" line as spelled in the file, trimmed.
std::optional<std::string_view> keyName(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || isComment(line) || sectionName(line)) {
        return std::nullopt;
    }
    return trim(line.substr(0, equals));
}

std::string_view valueOf(std::string_view line) {
    std::string_view value = trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::runtime_error writeError(const std::string& path, std::string_view reason) {
    return std::runtime_error(
        fmt::format("Não foi possível gravar o arquivo {}: {}", path, reason));
}

// Closes the descriptor on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A symbolic link is saved through: its target is replaced, the link stays.
std::string saveTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
        if (!error) {
            return target.string();
        }
    }
    return path;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

IniFile::IniFile(std::string_view path) : path_(resolvePath(path).string()) {
    load();
}

void IniFile::load() {
    std::string bytes;
    Descriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 && errno != ENOENT) {
        throw std::runtime_error(
            fmt::format("Não foi possível ler o arquivo {}: {}", path_, descricaoErro(errno)));
    }
    if (file.get() >= 0) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw std::runtime_error(fmt::format("Não foi possível ler o arquivo {}: {}", path_,
                                                     descricaoErro(errno)));
            }
            if (got == 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }

    std::string_view content = bytes;
    bom_ = content.starts_with(kBom);
    if (bom_) {
        content.remove_prefix(kBom.size());
    }
    utf8_ = bom_;
    if (!bom_ && isValidUtf8(content)) {
        for (const char c : content) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                utf8_ = true;
                break;
            }
        }
    }

    lines_.clear();
    std::size_t crlf = 0;
    std::size_t lf = 0;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        Line line;
        std::string_view text;
        if (end == std::string_view::npos) {
            text = content.substr(start);
            end = content.size();
        } else {
            text = content.substr(start, end - start);
            if (text.ends_with('\r')) {
                text.remove_suffix(1);
                line.ending = "\r\n";
                ++crlf;
            } else {
                line.ending = "\n";
                ++lf;
            }
        }
        line.text = utf8_ ? std::string(text) : toUtf8(text, CodePage::Windows1252);
        lines_.push_back(std::move(line));
        start = end + 1;
    }
    lineEnding_ = (lf > 0 && crlf == 0) ? "\n" : "\r\n";
}

std::optional<std::size_t> IniFile::findSection(std::string_view section) const {
    const std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<std::string_view> name = sectionName(lines_[i].text);
        if (name && equalsIgnoringCase(*name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t IniFile::sectionEnd(std::size_t header) const {
    std::size_t end = header + 1;
    while (end < lines_.size() && !sectionName(lines_[end].text)) {
        ++end;
    }
    return end;
}

std::optional<std::size_t> IniFile::findKey(std::size_t header, std::string_view key) const {
    const std::string_view wanted = trim(key);
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::optional<std::string_view> name = keyName(lines_[i].text);
        if (name && equalsIgnoringCase(*name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const std::optional<std::size_t> header = findSection(section);
    if (!header) {
        return std::string(defaultValue);
    }
    const std::optional<std::size_t> line = findKey(*header, key);
    return std::string(line ? valueOf(lines_[*line].text) : defaultValue);
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    const std::optional<std::size_t> header = findSection(section);
    return header && findKey(*header, key);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view keyText = trim(key);
    if (hasLineBreak(section) || section.find(']') != std::string_view::npos || hasLineBreak(key) ||
        keyText.empty() || keyText.find('=') != std::string_view::npos || keyText.front() == '[' ||
        isComment(keyText) || hasLineBreak(value)) {
        throw writeError(path_,
                         fmt::format("seção [{}], chave \"{}\" ou valor inválido", section, key));
    }
    // Bytes that are not UTF-8 would make a UTF-8 file read as Windows-1252 from then on.
    if (!isValidUtf8(section) || !isValidUtf8(key) || !isValidUtf8(value)) {
        throw writeError(path_, fmt::format("texto que não é UTF-8 para a chave \"{}\"", key));
    }
    load();
    std::vector<Line> previous = lines_;

    if (const std::optional<std::size_t> header = findSection(section)) {
        if (const std::optional<std::size_t> existing = findKey(*header, key)) {
            Line& line = lines_[*existing];
            line.text = fmt::format("{}={}", *keyName(line.text), value);
        } else {
            std::size_t last = *header;
            const std::size_t end = sectionEnd(*header);
            for (std::size_t i = *header + 1; i < end; ++i) {
                if (!isBlank(lines_[i].text)) {
                    last = i;
                }
            }
            if (lines_[last].ending.empty()) {
                lines_[last].ending = lineEnding_;
            }
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                          Line{fmt::format("{}={}", keyText, value), lineEnding_});
        }
    } else {
        if (!lines_.empty()) {
            if (lines_.back().ending.empty()) {
                lines_.back().ending = lineEnding_;
            }
            if (!isBlank(lines_.back().text)) {
                lines_.push_back(Line{"", lineEnding_});
            }
        }
        lines_.push_back(Line{fmt::format("[{}]", section), lineEnding_});
        lines_.push_back(Line{fmt::format("{}={}", keyText, value), lineEnding_});
    }

    try {
        save();
    } catch (...) {
        lines_ = std::move(previous);
        throw;
    }
}

void IniFile::save() const {
    std::string bytes;
    if (bom_) {
        bytes += kBom;
    }
    for (const Line& line : lines_) {
        bytes += utf8_ ? line.text : fromUtf8(line.text, CodePage::Windows1252);
        bytes += line.ending;
    }

    const std::string target = saveTarget(path_);
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    do {
        temporary = fmt::format("{}.{}.{}.tmp", target, ::getpid(), counter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EEXIST);
    Descriptor file(fd);
    if (file.get() < 0) {
        throw writeError(path_, descricaoErro(errno));
    }

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    const bool ok = (!replacing || ::fchmod(file.get(), old.st_mode & 07777) == 0) &&
                    writeAll(file.get(), bytes) && ::fsync(file.get()) == 0 &&
                    ::close(file.release()) == 0 &&
                    ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw writeError(path_, descricaoErro(error));
    }
    Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());  // makes the rename itself durable
    }
}

}  // namespace platform
