// The code pages of the host's files against iconv: every byte both ways, substitutes.
#include "platform/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

namespace platform {
namespace {

struct PageName {
    CodePage page;
    const char* iconvName;
};

const PageName kPages[] = {
    {CodePage::Windows1252, "CP1252"},
    {CodePage::Oem850, "IBM850"},
    {CodePage::Oem437, "IBM437"},
};

// glibc's converter as an independent oracle; nullopt for bytes it leaves undefined.
std::optional<std::string> iconvToUtf8(const char* from, char byte) {
    iconv_t cd = ::iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    char in[1] = {byte};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (result == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    return std::string(out, sizeof out - outLeft);
}

class EveryPage : public ::testing::TestWithParam<PageName> {};

TEST_P(EveryPage, AgreesWithIconvOnEveryDefinedByte) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char c = static_cast<char>(byte);
        const std::optional<std::string> expected = iconvToUtf8(GetParam().iconvName, c);
        if (expected) {
            EXPECT_EQ(toUtf8(std::string(1, c), GetParam().page), *expected)
                << GetParam().iconvName << " byte " << std::hex << byte;
        }
    }
}

TEST_P(EveryPage, EveryByteRoundTrips) {
    std::string all;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        all += static_cast<char>(byte);
    }
    const std::string utf8 = toUtf8(all, GetParam().page);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(fromUtf8(utf8, GetParam().page), all);
}

INSTANTIATE_TEST_SUITE_P(CodePages, EveryPage, ::testing::ValuesIn(kPages));

struct Awkward {
    CodePage page;
    std::string bytes;
    std::string utf8;
};

class AwkwardBytes : public ::testing::TestWithParam<Awkward> {};

TEST_P(AwkwardBytes, DecodeAndEncodeBack) {
    EXPECT_EQ(toUtf8(GetParam().bytes, GetParam().page), GetParam().utf8);
    EXPECT_EQ(fromUtf8(GetParam().utf8, GetParam().page), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, AwkwardBytes,
    ::testing::Values(
        // The five bytes Windows-1252 leaves undefined keep their C1 code points.
        Awkward{CodePage::Windows1252, "\x81\x8D\x8F\x90\x9D",
                "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        Awkward{CodePage::Windows1252, "\x80", "€"}, Awkward{CodePage::Windows1252, "\x9F", "Ÿ"},
        Awkward{CodePage::Windows1252, "\x96\x93\x94", "–“”"},
        Awkward{CodePage::Windows1252, "a\xE7\xE3o \xC9", "ação É"},
        Awkward{CodePage::Oem850, "a\x87\xC6o \x90", "ação É"},
        Awkward{CodePage::Oem850, "\xD5\xF0\xFF", "ı\xC2\xAD\xC2\xA0"},
        Awkward{CodePage::Oem437, "\xE1\x9E\xB0", "ß₧░"},
        Awkward{CodePage::Oem437, std::string("\x00\x7F", 2), std::string("\x00\x7F", 2)}));

struct Substitution {
    std::string utf8;
    CodePage page;
    char substitute;
    std::string bytes;
};

class Substitutions : public ::testing::TestWithParam<Substitution> {};

TEST_P(Substitutions, MissingOrBrokenCharactersBecomeTheSubstitute) {
    EXPECT_EQ(fromUtf8(GetParam().utf8, GetParam().page, GetParam().substitute), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Substitutions,
    ::testing::Values(Substitution{"€5", CodePage::Oem850, '?', "?5"},
                      Substitution{"ã€", CodePage::Oem437, '_', "__"},
                      Substitution{"日本", CodePage::Windows1252, '?', "??"},
                      Substitution{"a\xC3", CodePage::Windows1252, '?', "a?"},          // cut short
                      Substitution{"\xC0\xAF", CodePage::Windows1252, '?', "??"},       // overlong
                      Substitution{"\xED\xA0\x80", CodePage::Windows1252, '?', "???"},  // surrogate
                      Substitution{"😀x", CodePage::Windows1252, '?', "?x"}));

struct Utf8Case {
    std::string text;
    bool valid;
};

class Utf8Validity : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, Detects) {
    EXPECT_EQ(isValidUtf8(GetParam().text), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Validity,
    ::testing::Values(Utf8Case{"", true}, Utf8Case{"ascii", true}, Utf8Case{"ação €😀", true},
                      Utf8Case{"\xE7", false}, Utf8Case{"\xC3", false}, Utf8Case{"\xC1\xBF", false},
                      Utf8Case{"\xE0\x80\xAF", false}, Utf8Case{"\xED\xBF\xBF", false},
                      Utf8Case{"\xF4\x90\x80\x80", false}, Utf8Case{"\xF4\x8F\xBF\xBF", true},
                      Utf8Case{"\xC3\x28", false}, Utf8Case{"\x80", false},
                      // Long ASCII runs are skipped in blocks: faults right after, inside and
                      // across a block boundary are still found.
                      Utf8Case{"12345678\xC3", false},
                      Utf8Case{"1234567\xC3\xA7"
                               "12345678",
                               true},
                      Utf8Case{"1234567\xC3"
                               "12345678",
                               false},
                      Utf8Case{"1234567890123456789\x80", false},
                      Utf8Case{std::string(64, 'a') + "ção", true}));

struct CaseFold {
    std::string a;
    std::string b;
    bool equal;
};

class CaseInsensitive : public ::testing::TestWithParam<CaseFold> {};

TEST_P(CaseInsensitive, Compares) {
    EXPECT_EQ(equalsIgnoringCase(GetParam().a, GetParam().b), GetParam().equal);
    EXPECT_EQ(equalsIgnoringCase(GetParam().b, GetParam().a), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Names, CaseInsensitive,
                         ::testing::Values(CaseFold{"VeroviRI.ini", "VERORIRI.INI", false},
                                           CaseFold{"VeroviRI.ini", "veroviri.INI", true},
                                           CaseFold{"CONFIGURAÇÃO", "configuração", true},
                                           CaseFold{"ÀÉÎÕÜÇÞ", "àéîõüçþ", true},
                                           CaseFold{"×", "÷", false}, CaseFold{"ÿ", "Ÿ", false},
                                           CaseFold{"a", "ab", false},
                                           CaseFold{"\xC3", "\xC3", true},
                                           CaseFold{"\xC3", "\xE3", false},
                                           CaseFold{"", "", true}));

}  // namespace
}  // namespace platform
