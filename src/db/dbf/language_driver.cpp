// Maps a table's language-driver byte to the code page of its text, and back.
#include "db/dbf/language_driver.h"

#include <algorithm>
#include <array>

namespace db::dbf {
namespace {

// Country variants of the same DOS code page carry their own driver byte.
constexpr std::array<std::uint8_t, 10> kOem437Drivers{0x01, 0x09, 0x0B, 0x0D, 0x0F,
                                                      0x11, 0x15, 0x18, 0x19, 0x1B};
constexpr std::array<std::uint8_t, 11> kOem850Drivers{0x02, 0x0A, 0x0E, 0x10, 0x12, 0x14,
                                                      0x16, 0x1A, 0x1D, 0x25, 0x37};

template <std::size_t N>
bool contains(const std::array<std::uint8_t, N>& drivers, std::uint8_t driver) {
    return std::find(drivers.begin(), drivers.end(), driver) != drivers.end();
}

}  // namespace

platform::CodePage codePageForLanguageDriver(std::uint8_t languageDriver) {
    if (contains(kOem437Drivers, languageDriver)) {
        return platform::CodePage::Oem437;
    }
    if (contains(kOem850Drivers, languageDriver)) {
        return platform::CodePage::Oem850;
    }
    return platform::CodePage::Windows1252;
}

std::uint8_t languageDriverFor(platform::CodePage codePage) {
    switch (codePage) {
        case platform::CodePage::Oem437:
            return 0x01;
        case platform::CodePage::Oem850:
            return 0x02;
        case platform::CodePage::Windows1252:
            break;
    }
    return 0x03;
}

}  // namespace db::dbf
