// Every enumeration to its layout codes and back; an unknown code gives the first member.
#include "cte/model/enumerations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cte::model {
namespace {

// One row per enumeration: the layout codes of its members in ordinal order, and the
// conversions reached through ordinals so that one test body serves every enumeration.
struct EnumRow {
    std::string name;
    // The position is the ordinal, so the order must be that of the members. A code may occur more
    // than once or be empty.
    std::vector<std::string> codes;
    // Taken from the enumeration and not from `codes`, so a member added without extending its row
    // makes the two sizes differ.
    std::size_t memberCount;
    // The ordinal is cast to the enumeration unchecked; callers keep it below memberCount.
    std::function<std::string(std::size_t)> codeOf;
    std::function<std::size_t(std::string_view)> memberOf;
};

// Hides Enum behind std::function so that rows for different enumerations fit in one vector. The
// casts rely on members numbered from 0 without gaps.
template <typename Enum>
EnumRow row(std::string name, std::vector<std::string> codes) {
    return EnumRow{
        std::move(name), std::move(codes), enumMemberCount<Enum>(),
        [](std::size_t ordinal) { return std::string(enumToCode(static_cast<Enum>(ordinal))); },
        [](std::string_view code) { return static_cast<std::size_t>(enumFromCode<Enum>(code)); }};
}

// Ordinals and codes need not agree: "6" of TipoServico is ordinal 5, and Indicador begins with
// "1". CSTIcms has 21 members but fewer distinct codes: "10" stands at ordinals 1 and 14, and
// ordinal 17 has an empty code.
std::vector<EnumRow> allEnumerations() {
    return {
        row<TipoEmissao>("TipoEmissao", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}),
        row<TipoAmbiente>("TipoAmbiente", {"1", "2"}),
        row<TipoImpressao>("TipoImpressao", {"0", "1", "2", "3", "4", "5"}),
        row<ProcessoEmissao>("ProcessoEmissao", {"0", "1", "2", "3"}),
        row<FormaPagamento>("FormaPagamento", {"0", "1", "2"}),
        row<TipoCTe>("TipoCTe", {"0", "1", "2", "3"}),
        row<TipoServico>("TipoServico", {"0", "1", "2", "3", "4", "6", "7", "8"}),
        row<Retira>("Retira", {"0", "1"}),
        row<Tomador>("Tomador", {"0", "1", "2", "3", "4"}),
        row<IndIEDest>("IndIEDest", {"1", "2", "9"}),
        row<Indicador>("Indicador", {"1", "0"}),
        row<Modal>("Modal", {"01", "02", "03", "04", "05", "06"}),
        row<CSTIcms>("CSTIcms", {"00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70",
                                 "80", "81", "90", "10", "90", "41", "",   "90", "90", "60"}),
        row<UnidMed>("UnidMed", {"00", "01", "02", "03", "04", "05"}),
        row<ModeloNF>("ModeloNF", {"01", "04"}),
        row<TipoDocumento>("TipoDocumento", {"00", "10", "59", "65", "99"}),
        row<TipoDocumentoAnterior>("TipoDocumentoAnterior",
                                   {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09",
                                    "10", "11", "12", "13", "99"}),
        row<RspSeg>("RspSeg", {"0", "1", "2", "3", "4", "5"}),
        row<Lotacao>("Lotacao", {"0", "1"}),
        row<TipoPropriedade>("TipoPropriedade", {"P", "T"}),
        row<TipoVeiculo>("TipoVeiculo", {"0", "1"}),
        row<TipoRodado>("TipoRodado", {"00", "01", "02", "03", "04", "05", "06"}),
        row<TipoCarroceria>("TipoCarroceria", {"00", "01", "02", "03", "04", "05"}),
        row<TipoProp>("TipoProp", {"0", "1", "2"}),
        row<TipoDataPeriodo>("TipoDataPeriodo", {"0", "1", "2", "3", "4", "N"}),
        row<TipoHorarioIntervalo>("TipoHorarioIntervalo", {"0", "1", "2", "3", "4", "N"}),
    };
}

// For "90" of CSTIcms, found at 13, 15, 18 and 19, this gives 13. A code that is absent would give
// codes.size(), which is no ordinal, but callers pass codes taken from the same vector.
std::size_t firstWithCode(const std::vector<std::string>& codes, const std::string& code) {
    return static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        // tolower is defined for unsigned char values and EOF only, so a negative char has to be
        // converted first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(Enumerations, EveryMemberHasItsLayoutCodeAndComesBackFromIt) {
    for (const EnumRow& e : allEnumerations()) {
        // Stops the test on a mismatch, because the loop below uses positions in `codes` as
        // ordinals and would go past the last member if the row were too long.
        ASSERT_EQ(e.memberCount, e.codes.size()) << e.name;
        for (std::size_t ordinal = 0; ordinal < e.codes.size(); ++ordinal) {
            const std::string& code = e.codes[ordinal];
            EXPECT_EQ(e.codeOf(ordinal), code) << e.name << " member " << ordinal;
            // A code shared by several members reads back as the first of them.
            EXPECT_EQ(e.memberOf(code), firstWithCode(e.codes, code)) << e.name << " " << code;
            // Matters for the codes with letters, "P", "T" and "N"; digits are unchanged by
            // lowerCase.
            EXPECT_EQ(e.memberOf(lowerCase(code)), firstWithCode(e.codes, code))
                << e.name << " " << code << " in lower case";
        }
    }
}

TEST(Enumerations, AnUnknownCodeGivesTheFirstMember) {
    for (const EnumRow& e : allEnumerations()) {
        // Near misses that must not match by trimming, numeric value or prefix. A trimmed " 1"
        // would give Tomador ordinal 1, and "000" read as a number would give Indicador tiNao.
        for (const char* unknown : {"x", "7 ", " 1", "000", "-1", "N0"}) {
            EXPECT_EQ(e.memberOf(unknown), 0u) << e.name << " \"" << unknown << '"';
        }
    }
    // The text form of the first member is not special: "0" is tiNao, the second member.
    EXPECT_EQ(enumFromCode<Indicador>("0"), Indicador::tiNao);
    // Indicador has no empty code, so an empty text counts as unknown and reads as "yes". For
    // CSTIcms the empty text is a code and gives ordinal 17.
    EXPECT_EQ(enumFromCode<Indicador>(""), Indicador::tiSim);
}

TEST(Enumerations, AValueOutsideTheEnumerationIsRefused) {
    // TipoAmbiente has ordinals 0 and 1, so 2 is the first value past the end. Unlike an unknown
    // code, it has no fallback.
    EXPECT_THROW(enumToCode(static_cast<TipoAmbiente>(2)), std::out_of_range);
}

}  // namespace
}  // namespace cte::model
