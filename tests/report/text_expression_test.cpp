// Report text expressions: fields, variables, Brazilian formats, conditions, bad syntax.
#include "report/text_expression.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/date_time.h"
#include "report/report_error.h"

namespace report {
namespace {

// Supplies one dataset with a single row, one with three rows, and two variables. The differing
// row counts let the tests tell the default first row from a chosen current row.
class Expressions : public ::testing::Test {
  protected:
    Expressions() {
        Dataset& cte = data_.add(Dataset("Identificacao", {"NCT", "dhEmi", "Valor", "Zero"}));
        cte.appendRow();
        cte.set(0, "NCT", std::string("000.001.234"));
        // This date carries a time and the variable Data below does not. Without a format, the
        // first expands to date and time and the second to the date alone.
        cte.set(0, "dhEmi", DateValue{platform::encodeDateTime({2026, 3, 5, 14, 7, 9})});
        cte.set(0, "Valor", 1234567.891);
        cte.set(0, "Zero", 0.0);
        Dataset& notes = data_.add(Dataset("Notas", {"Numero"}));
        for (const char* number : {"11", "22", "33"}) {
            notes.set(notes.appendRow(), "Numero", std::string(number));
        }
        data_.setVariable("Usuario", std::string("MARIA"));
        data_.setVariable("Data", DateValue{platform::encodeDateTime({2026, 12, 1})});
    }

    // The file name given here is what the error messages must mention when a name cannot be
    // resolved.
    ExpressionContext context() const { return ExpressionContext{data_, "teste.fr3"}; }

    DataSources data_;
};

struct ExpansionCase {
    const char* text;
    const char* expected;
};

// With #,##0.00 the value 1234567.891 is rounded to two decimals and grouped as 1.234.567,89;
// without a format it keeps its three decimals and has no grouping. A format on a text value has
// no effect. A doubled opening bracket gives one literal bracket, and a closing bracket outside an
// expression stays as it is.
TEST_F(Expressions, ExpandsFieldsVariablesAndBrazilianFormats) {
    const ExpansionCase cases[] = {
        {"Nº [Identificacao.\"NCT\"]", "Nº 000.001.234"},
        {"[identificacao.\"nct\"]", "000.001.234"},  // names match whatever the case
        {"[Identificacao.\"Valor\"|#,##0.00]", "1.234.567,89"},
        {"[Identificacao.\"Valor\"]", "1234567,891"},
        {"[Identificacao.\"dhEmi\"|dd/mm/yyyy hh:nn:ss]", "05/03/2026 14:07:09"},
        {"[Identificacao.\"dhEmi\"]", "05/03/2026 14:07:09"},
        {"[Data]", "01/12/2026"},
        {"por [Usuario]", "por MARIA"},
        {"[ Usuario | ignorado ]", "MARIA"},
        {"[[literal] e ]", "[literal] e ]"},
        {"[Notas.\"Numero\"]", "11"},  // outside its data band a dataset reads its first row
        {"[Identificacao.\"Zero\"|0.00]", "0,00"},
        {"sem expressões", "sem expressões"},
    };
    for (const ExpansionCase& item : cases) {
        EXPECT_EQ(expandText(item.text, context()), item.expected) << item.text;
    }
}

TEST_F(Expressions, CurrentRowPageNumbersAndHiddenZeros) {
    ExpressionContext inRow = context();
    // Row indexes start at 0, so 2 selects the third note, "33". The lower-case key still finds
    // the dataset Notas.
    inRow.rows["notas"] = 2;
    inRow.page = 2;
    inRow.totalPages = 3;
    EXPECT_EQ(expandText("[Notas.\"Numero\"] FL [Page] / [TotalPages]", inRow), "33 FL 2 / 3");
    // The third argument blanks the result of an expression whose value is zero, but the literal
    // "R$ " around it stays. A non-zero value is formatted as usual.
    EXPECT_EQ(expandText("R$ [Identificacao.\"Zero\"|0.00]", context(), true), "R$ ");
    EXPECT_EQ(expandText("[Identificacao.\"Valor\"|0.00]", context(), true), "1234567,89");
}

TEST_F(Expressions, MissingNamesAreErrorsNamingTheTemplate) {
    // An unknown dataset, an unknown field in a known dataset, and an unknown variable.
    const char* const faults[] = {"[Faltando.\"X\"]", "[Identificacao.\"Faltando\"]",
                                  "[NaoDefinida]"};
    for (const char* text : faults) {
        try {
            expandText(text, context());
            // Reached when nothing was thrown; without it a name that silently expanded would pass
            // the test.
            ADD_FAILURE() << text;
        } catch (const ReportError& error) {
            EXPECT_NE(std::string(error.what()).find("teste.fr3"), std::string::npos)
                << error.what();
        }
    }
}

TEST(ExpressionSyntax, MalformedExpressionsAreRefused) {
    // An open bracket, an open quote, an empty expression and an empty field name. Parsing has no
    // template name at hand, so it throws std::invalid_argument and not ReportError.
    for (const char* text : {"[Aberta", "[Ds.\"Campo]", "[]", "[Ds.\"\"]"}) {
        EXPECT_THROW(parseExpressions(text), std::invalid_argument) << text;
    }
}

struct ConditionCase {
    const char* condition;
    bool expected;
};

TEST_F(Expressions, Conditions) {
    // An empty condition holds. Quotes around a compared value are optional and may be single or
    // double, and the format is applied before comparing: zero with |0 becomes "0". A condition
    // without an operator is true when its expanded text is not blank.
    const ConditionCase cases[] = {
        {"", true},
        {"[Usuario] = \"MARIA\"", true},
        {"[Usuario] = MARIA", true},
        {"[Usuario] <> \"MARIA\"", false},
        {"[Identificacao.\"Zero\"|0] = 0", true},
        {"[Identificacao.\"NCT\"] = '000.001.234'", true},
        {"[Usuario]", true},
        {"[Identificacao.\"Zero\"|#]", false},  // blank text is false
        {"\"a=b\" = \"a=b\"", true},            // '=' inside quotes is not the operator
    };
    for (const ConditionCase& item : cases) {
        EXPECT_EQ(evaluateCondition(item.condition, context()), item.expected) << item.condition;
    }
}

}  // namespace
}  // namespace report
