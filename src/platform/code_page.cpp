// Converts the host's single-byte code pages to and from UTF-8.
#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace platform {
namespace {

using UpperHalf = std::array<char16_t, 128>;  // code points of bytes 0x80-0xFF

// The index is the byte minus 0x80, so the order of entries is the mapping itself. Bytes 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D map to their own value, which lets them survive a round trip.
constexpr UpperHalf kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// The same byte means different letters between pages: 0x87 is U+00E7 here, while Windows-1252
// keeps that letter at 0xE7.
constexpr UpperHalf kOem850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Agrees with kOem850 up to byte 0x9A and first differs at 0x9B. It has no ã or õ, so fromUtf8
// writes the substitute for them.
constexpr UpperHalf kOem437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Windows1252 leaves the switch instead of returning, so a value outside the enumerators gets that
// table too.
const UpperHalf& upperHalf(CodePage page) {
    switch (page) {
        case CodePage::Oem850:
            return kOem850;
        case CodePage::Oem437:
            return kOem437;
        case CodePage::Windows1252:
            break;
    }
    return kWindows1252;
}

// Code point -> byte, sorted by code point, for encoding.
using ReverseTable = std::array<std::pair<char16_t, char>, 128>;

// Inverts a table: in kOem850, index 7 holds U+00E7, which becomes the pair U+00E7 and byte 0x87.
ReverseTable makeReverse(const UpperHalf& table) {
    ReverseTable reverse{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        reverse[i] = {table[i], static_cast<char>(0x80 + i)};
    }
    // fromUtf8 searches by bisection, which needs this order.
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

// All three tables are built on the first call, whichever page is asked for, and live until the
// program ends, so the returned reference stays valid.
const ReverseTable& reverseTable(CodePage page) {
    static const ReverseTable windows1252 = makeReverse(kWindows1252);
    static const ReverseTable oem850 = makeReverse(kOem850);
    static const ReverseTable oem437 = makeReverse(kOem437);
    switch (page) {
        case CodePage::Oem850:
            return oem850;
        case CodePage::Oem437:
            return oem437;
        case CodePage::Windows1252:
            break;
    }
    return windows1252;
}

// U+00E7 takes the two-byte branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x27 gives 0xA7. The value is
// not checked here; toUtf8 passes only table entries, which fit in 16 bits and so need at most
// three bytes.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes the code point at `pos` and advances past it; rejects overlong forms, surrogates
// and values above U+10FFFF. On failure `pos` moves one byte.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
    // The caller must ensure pos is inside the text. The cast matters because char may be signed,
    // and bytes from 0x80 up would then compare as negative.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead byte gives the length and the top bits; minimum is the smallest value that needs
    // that length, used below to reject overlong forms.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // Reached by a continuation byte with no lead (0x80-0xBF) and by 0xF8-0xFF.
        ++pos;
        return std::nullopt;
    }
    // The sequence is cut off by the end of the text; checking first keeps the loop below from
    // reading past it.
    if (pos + length > text.size()) {
        ++pos;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        // For 0xC3 0xA7, cp starts at 3 and becomes (3 << 6) | 0x27 = 0xE7.
        cp = (cp << 6) | (next & 0x3F);
    }
    // 0xC0 0x80 decodes to 0, below its minimum of 0x80, and is refused here.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return cp;
}

// Folds to upper case for ASCII and Latin-1 only, where the two cases lie 0x20 apart: ç U+00E7
// becomes U+00C7. ÿ is left out because its capital, U+0178, is not at that distance.
char32_t foldCase(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') {
        return cp - ('a' - 'A');
    }
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {  // à-þ, not ÷
        return cp - 0x20;
    }
    return cp;
}

}  // namespace

// Cannot fail: each byte from 0x80 up has a table entry. The extra quarter reserved is only an
// estimate for accented text, and the string grows if more is needed.
std::string toUtf8(std::string_view bytes, CodePage page) {
    const UpperHalf& table = upperHalf(page);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            appendUtf8(out, table[byte - 0x80]);
        }
    }
    return out;
}

// A valid character the page lacks costs one substitute whatever its length, while broken input
// costs one per byte skipped: a three-byte character gives one, its first two bytes alone give
// two.
std::string fromUtf8(std::string_view utf8, CodePage page, char substitute) {
    const ReverseTable& reverse = reverseTable(page);
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> cp = nextCodePoint(utf8, pos);
        if (!cp) {
            out += substitute;
        } else if (*cp < 0x80) {
            out += static_cast<char>(*cp);
        } else {
            // lower_bound returns the first entry not below the code point, which may be a
            // different one or the end, hence the equality check after it.
            const auto found = std::lower_bound(
                reverse.begin(), reverse.end(), *cp,
                [](const auto& entry, char32_t value) { return entry.first < value; });
            out += (found != reverse.end() && found->first == *cp) ? found->second : substitute;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    // Documents are almost all ASCII: skip eight plain bytes at a time.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (pos + 8 <= text.size()) {
            std::uint64_t block;
            // Copied rather than read through a cast pointer, since the text may start at any
            // alignment.
            std::memcpy(&block, text.data() + pos, sizeof block);
            if ((block & kHighBits) == 0) {
                pos += 8;
                continue;
            }
        }
        // A block with any high bit set is walked from here one character at a time, and the fast
        // path is tried again at each new position.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
        } else if (!nextCodePoint(text, pos)) {
            return false;
        }
    }
    return true;
}

// Compares decoded code points, so texts match even where the letters differ in case beyond ASCII,
// as with ç and Ç.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t posA = 0;
    std::size_t posB = 0;
    while (posA < a.size() && posB < b.size()) {
        const std::size_t startA = posA;
        const std::size_t startB = posB;
        const std::optional<char32_t> cpA = nextCodePoint(a, posA);
        const std::optional<char32_t> cpB = nextCodePoint(b, posB);
        // When either side is invalid, both the first byte and the advance must agree: 0xC3 0xA7
        // against a lone 0xC3 starts alike but moves two bytes against one, so they differ.
        if (cpA && cpB) {
            if (foldCase(*cpA) != foldCase(*cpB)) {
                return false;
            }
        } else if (a[startA] != b[startB] || posA - startA != posB - startB) {
            return false;  // invalid bytes only match themselves
        }
    }
    // The loop stops at the shorter text, so "ab" against "abc" fails here; two empty texts are
    // equal.
    return posA == a.size() && posB == b.size();
}

}  // namespace platform
