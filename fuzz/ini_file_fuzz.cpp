// Profiles come from the host and from people editing them by hand: any bytes must load,
// read and be written back without a crash, and a written value must read back.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/ini_file.h"

namespace {

const std::string& profilePath() {
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "ini-fuzz-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        return folder + "/perfil.ini";
    }();
    return path;
}

bool isAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isPlainAscii(const std::string& text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.front() == '"' ||
        text.front() == '\'') {
        return false;
    }
    for (const char c : text) {
        if (c < 0x21 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(32);
    const std::string content = input.ConsumeRemainingBytesAsString();
    std::ofstream(profilePath(), std::ios::binary | std::ios::trunc) << content;

    try {
        platform::IniFile ini(profilePath());
        for (const char* name : {"CTE", "Geral", "", "Empresa"}) {
            ini.readString(name, key);
            ini.readString(section, name, "padrão");
            ini.hasKey(name, name);
        }
        ini.writeString(section, key, value);
        const platform::IniFile reread(profilePath());
        // Names and values outside ASCII may not exist in the file's code page ('?' instead).
        if (isAscii(section) && isAscii(key) && isPlainAscii(value) &&
            reread.readString(section, key) != value) {
            std::abort();  // the value written is not the value read
        }
        reread.readString("CTE", "Serie");
    } catch (const std::runtime_error&) {
        // Names or values the file cannot hold are refused; that is the expected outcome.
    }
    return 0;
}
