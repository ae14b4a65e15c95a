#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace platform {

// An INI profile with the semantics the host's tools expect: sections and keys compared
// ignoring case, values trimmed (and one pair of surrounding quotes removed) when read, every
// line the program does not change kept byte for byte, a changed value rewritten in place.
// The file keeps its encoding (UTF-8 with or without BOM, else Windows-1252) and its line
// endings (CRLF for a new file). Each write saves the file at once, replacing it atomically.
// The path is resolved ignoring case, so "VeroviRI.ini" finds "veroviri.ini".
class IniFile {
  public:
    // A missing file reads as empty and is created by the first write. Any other read failure
    // throws std::runtime_error naming the file, so that a later write never replaces a file
    // that could not be read.
    explicit IniFile(std::string_view path);

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = "") const;
    bool hasKey(std::string_view section, std::string_view key) const;

    // Throws std::runtime_error with a Portuguese message naming the file when it cannot save,
    // or when the section, key or value would break the line structure (a line break, a ']' in
    // the section, a '=' in the key) or is not valid UTF-8. The file is read again first, so that
    // changes made by another program since this object loaded it are kept.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    const std::string& path() const { return path_; }

  private:
    struct Line {
        std::string text;    // as in the file, decoded to UTF-8, without the line ending
        std::string ending;  // "\r\n", "\n", or empty for a last line without one
    };
    void load();
    void save() const;
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const;
    std::optional<std::size_t> findKey(std::size_t header, std::string_view key) const;

    std::string path_;
    std::vector<Line> lines_;
    bool utf8_ = false;
    bool bom_ = false;
    std::string lineEnding_ = "\r\n";
};

}  // namespace platform
