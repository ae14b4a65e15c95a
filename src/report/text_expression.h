#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "report/data_sources.h"

namespace report {

// Texts of a template hold literal text and bracketed expressions:
//   [Dataset."Field"]        a field of the dataset's current row
//   [Name]                   a variable, or the built-ins [Page] and [TotalPages]
//   [...|format]             numbers as "#,##0.00" (',' decimals, '.' thousands), dates as
//                            "dd/mm/yyyy hh:nn:ss"; text values ignore the format
//   [[                       a literal '['
struct ExpressionPiece {
    enum class Kind { Literal, Field, Variable } kind = Kind::Literal;
    std::string text;  // the literal, or the variable name
    std::string dataset;
    std::string field;
    std::string format;
};

// Throws std::invalid_argument describing the fault for an unclosed or malformed expression.
std::vector<ExpressionPiece> parseExpressions(std::string_view text);

struct ExpressionContext {
    const DataSources& data;
    std::string templateName;                   // for error messages
    std::map<std::string, std::size_t> rows{};  // dataset (lower case) -> current row
    int page = 0;
    int totalPages = 0;
};

// Throws ReportError naming the template for a dataset, field or variable that does not exist.
std::string expandText(std::string_view text, const ExpressionContext& context,
                       bool hideZeros = false);
// The value of a single "[Dataset."Field"]" or "[Name]" expression, unformatted.
Value evaluateValue(std::string_view expression, const ExpressionContext& context);
// "A = B", "A <> B" (both sides expanded, blanks around them ignored, a quoted side is the
// text inside the quotes) or "A" alone (true when A is not blank). Empty is true.
bool evaluateCondition(std::string_view condition, const ExpressionContext& context);

// Dates as dd/mm/yyyy (and hh:nn:ss when there is a time); numbers with up to 15 significant
// digits and a decimal comma.
std::string formatValue(const Value& value, std::string_view format, bool hideZeros);

std::string lowerName(std::string_view name);

}  // namespace report
