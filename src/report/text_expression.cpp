// Parses and expands the bracketed field and variable expressions in template texts.
#include "report/text_expression.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/number_format.h"
#include "report/report_error.h"

namespace report {
namespace {

// The result is a view into the argument, so it must not outlive the string it was cut from. Text
// made only of blanks gives an empty view, which callers test with empty().
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Takes the text between the brackets and decides by its shape: a dot followed directly by a quote
// makes it a Field, anything else a Variable. The format is cut off first, so the remaining checks
// see only the reference.
ExpressionPiece parseOne(std::string_view inside) {
    ExpressionPiece piece;
    std::string_view reference = inside;
    // The format starts at the first '|' after any quoted field name.
    const std::size_t quoteEnd =
        inside.find('"') == std::string_view::npos ? 0 : inside.find('"', inside.find('"') + 1);
    // npos can only come from an opening quote that has no partner, because text without quotes
    // yields 0.
    if (quoteEnd == std::string_view::npos) {
        throw std::invalid_argument(fmt::format("aspas sem fechamento em \"[{}]\"", inside));
    }
    // Starting at the closing quote keeps a '|' inside a field name out of the search: in
    // Dados."A|B"|0.00 the quotes are at 6 and 10, so the bar found is the one at 11, not the one
    // at 8.
    if (const std::size_t bar = inside.find('|', quoteEnd); bar != std::string_view::npos) {
        piece.format = std::string(trim(inside.substr(bar + 1)));
        reference = inside.substr(0, bar);
    }
    reference = trim(reference);
    if (const std::size_t dot = reference.find(".\""); dot != std::string_view::npos) {
        // The size test stops a single quote from serving as both opening and closing one: D." has
        // dot 1 and size 3, which is below 4. D."" passes here and is refused by the empty check
        // below.
        if (reference.back() != '"' || reference.size() < dot + 3) {
            throw std::invalid_argument(fmt::format("campo mal escrito em \"[{}]\"", inside));
        }
        piece.kind = ExpressionPiece::Kind::Field;
        piece.dataset = std::string(trim(reference.substr(0, dot)));
        // Skips the dot and the opening quote and drops the closing one: for D."F" the dot is 1
        // and the size 5, so one character is taken from position 3. Unlike the dataset name, the
        // field name keeps its blanks.
        piece.field = std::string(reference.substr(dot + 2, reference.size() - dot - 3));
        if (piece.dataset.empty() || piece.field.empty()) {
            throw std::invalid_argument(fmt::format("campo mal escrito em \"[{}]\"", inside));
        }
        return piece;
    }
    // A '[' can get here because parseExpressions ends an expression at the first ']': "[a[b]"
    // arrives as "a[b".
    if (reference.empty() || reference.find_first_of("\"[") != std::string_view::npos) {
        throw std::invalid_argument(fmt::format("expressão mal escrita: \"[{}]\"", inside));
    }
    piece.kind = ExpressionPiece::Kind::Variable;
    piece.text = std::string(reference);
    return piece;
}

// The keys of context.rows must be lower case, as the lookup lowers the name first. A dataset
// without an entry reads its first row, so fields work outside any row loop.
std::size_t currentRow(const ExpressionContext& context, const std::string& dataset) {
    const auto found = context.rows.find(lowerName(dataset));
    return found == context.rows.end() ? 0 : found->second;
}

// Meant for Field and Variable pieces only; a Literal would be looked up as a variable name.
// Unknown names raise a ReportError, while a known field without a current row gives a default
// Value.
Value pieceValue(const ExpressionPiece& piece, const ExpressionContext& context) {
    if (piece.kind == ExpressionPiece::Kind::Field) {
        const Dataset* dataset = context.data.find(piece.dataset);
        if (dataset == nullptr) {
            throw ReportError(
                fmt::format("O modelo de impressão {} usa o conjunto de dados \"{}\", que não "
                            "foi preenchido.",
                            context.templateName, piece.dataset));
        }
        // Checked before the row, so a misspelt field is reported even when the dataset has no
        // rows.
        if (!dataset->hasField(piece.field)) {
            throw ReportError(
                fmt::format("O modelo de impressão {} usa o campo {}.\"{}\", que não existe.",
                            context.templateName, piece.dataset, piece.field));
        }
        const std::size_t row = currentRow(context, piece.dataset);
        // Covers an empty dataset too, where row 0 is already past the end.
        if (row >= dataset->rowCount()) {
            return {};
        }
        return dataset->value(row, piece.field);
    }
    // The built-ins are tested before the variables, so a variable with one of these names is
    // never reached.
    if (sameName(piece.text, "Page")) {
        return static_cast<double>(context.page);
    }
    if (sameName(piece.text, "TotalPages")) {
        return static_cast<double>(context.totalPages);
    }
    const Value* variable = context.data.variable(piece.text);
    if (variable == nullptr) {
        throw ReportError(
            fmt::format("O modelo de impressão {} usa a variável \"{}\", que não foi definida.",
                        context.templateName, piece.text));
    }
    return *variable;
}

std::string formatNumber(double number, std::string_view format) {
    if (!format.empty()) {
        return platform::formatFloat(format, number);
    }
    // Whole numbers print without a decimal part, 1234.0 as "1234". From 1e15 on they fall through
    // to the 15 significant digits below, which can give exponent form.
    if (number == std::floor(number) && std::fabs(number) < 1e15) {
        return fmt::format("{:.0f}", number);
    }
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as "0,3".
    std::string text = fmt::format("{:.15g}", number);
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

std::string formatDate(platform::TDateTime date, std::string_view format) {
    if (!format.empty()) {
        return platform::formatDateTime(format, date);
    }
    // A value at exactly midnight cannot be told from a plain date, so it prints without a time.
    const platform::DateTimeParts parts = platform::decodeDateTime(date);
    const bool hasTime = parts.hour != 0 || parts.minute != 0 || parts.second != 0;
    return hasTime ? platform::dateTimeToStr(date) : platform::dateToStr(date);
}

// Removes one matching pair of quotes, either kind, after trimming. The size test keeps a lone
// quote from matching itself, and unmatched quotes stay in the text.
std::string_view unquote(std::string_view side) {
    side = trim(side);
    if (side.size() >= 2 && (side.front() == '"' || side.front() == '\'') &&
        side.back() == side.front()) {
        return side.substr(1, side.size() - 2);
    }
    return side;
}

}  // namespace

// Lowers only A to Z, whatever the locale; accented letters keep their bytes. Code that fills
// ExpressionContext::rows needs this same folding for currentRow to find its entries.
std::string lowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Literal text gathers in one buffer until an expression or the end flushes it, so an escaped
// bracket does not split it. "Total [[R$] [Valor|0.00]" gives the literal "Total [R$] " and then
// the variable Valor with format "0.00"; a ']' outside an expression is ordinary text.
std::vector<ExpressionPiece> parseExpressions(std::string_view text) {
    std::vector<ExpressionPiece> pieces;
    std::string literal;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('[', at);
        if (open == std::string_view::npos) {
            literal.append(text.substr(at));
            break;
        }
        literal.append(text.substr(at, open - at));
        // Must come before the search for ']', otherwise the escape would be read as the start of
        // an expression.
        if (open + 1 < text.size() && text[open + 1] == '[') {
            literal.push_back('[');
            at = open + 2;
            continue;
        }
        // The first ']' closes the expression even inside quotes, so neither a field name nor a
        // format can contain one.
        const std::size_t close = text.find(']', open);
        if (close == std::string_view::npos) {
            throw std::invalid_argument(
                fmt::format("'[' sem ']' em \"{}\"", text.substr(open, 40)));
        }
        if (!literal.empty()) {
            pieces.push_back({ExpressionPiece::Kind::Literal, std::move(literal), {}, {}, {}});
            // A moved-from string has an unspecified value, so it is cleared before more text is
            // appended.
            literal.clear();
        }
        pieces.push_back(parseOne(text.substr(open + 1, close - open - 1)));
        at = close + 1;
    }
    if (!literal.empty()) {
        pieces.push_back({ExpressionPiece::Kind::Literal, std::move(literal), {}, {}, {}});
    }
    return pieces;
}

std::string formatValue(const Value& value, std::string_view format, bool hideZeros) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        // Compares the value, not its printed form: 0.001 is still passed to the formatter even if
        // the format would round it to zero.
        if (hideZeros && *number == 0) {
            return {};
        }
        return formatNumber(*number, format);
    }
    if (const auto* date = std::get_if<DateValue>(&value)) {
        return formatDate(date->value, format);
    }
    // Any other alternative of Value prints as nothing.
    return {};
}

// The whole text is parsed before any value is read, so a syntax fault is reported ahead of a
// missing field. Values are appended as they are and never parsed again, so a '[' in the data
// stays plain text.
std::string expandText(std::string_view text, const ExpressionContext& context, bool hideZeros) {
    std::vector<ExpressionPiece> pieces;
    try {
        pieces = parseExpressions(text);
    } catch (const std::invalid_argument& fault) {
        throw ReportError(fmt::format("O modelo de impressão {} tem um erro: {}.",
                                      context.templateName, fault.what()));
    }
    std::string result;
    for (const ExpressionPiece& piece : pieces) {
        if (piece.kind == ExpressionPiece::Kind::Literal) {
            result += piece.text;
        } else {
            result += formatValue(pieceValue(piece, context), piece.format, hideZeros);
        }
    }
    return result;
}

Value evaluateValue(std::string_view expression, const ExpressionContext& context) {
    // Accepts the expression with or without its brackets: Dados."Valor" becomes [Dados."Valor"].
    const std::string bracketed =
        expression.starts_with('[') ? std::string(expression) : fmt::format("[{}]", expression);
    std::vector<ExpressionPiece> pieces;
    try {
        pieces = parseExpressions(bracketed);
    } catch (const std::invalid_argument& fault) {
        throw ReportError(fmt::format("O modelo de impressão {} tem um erro: {}.",
                                      context.templateName, fault.what()));
    }
    // Exactly one expression is allowed; surrounding text or an escaped bracket leaves a literal
    // piece and is refused. A format is parsed but has no effect, since the raw value is returned.
    if (pieces.size() != 1 || pieces.front().kind == ExpressionPiece::Kind::Literal) {
        throw ReportError(
            fmt::format("O modelo de impressão {} tem um erro: \"{}\" não é um "
                        "campo nem uma variável.",
                        context.templateName, expression));
    }
    return pieceValue(pieces.front(), context);
}

// Looks for the first operator outside brackets and quotes in the unexpanded text, so an '='
// inside a format or in the data is never taken for the comparison.
bool evaluateCondition(std::string_view condition, const ExpressionContext& context) {
    if (trim(condition).empty()) {
        return true;
    }
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < condition.size(); ++i) {
        const char c = condition[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            // Quotes count only at depth 0, because those inside brackets belong to field names.
            --depth;
        } else if (depth == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (depth == 0 && (c == '=' || (c == '<' && i + 1 < condition.size() &&
                                               condition[i + 1] == '>'))) {
            const bool equal = c == '=';
            // With UF holding MG, "[UF] <> 'SP'" finds '<' at 5, takes "[UF]" and "SP" as the
            // sides, and compares false with equal, also false, giving true. The comparison is of
            // text, so numbers match by their printed form.
            const std::string left = expandText(unquote(condition.substr(0, i)), context);
            const std::string right =
                expandText(unquote(condition.substr(i + (equal ? 1 : 2))), context);
            return (trim(left) == trim(right)) == equal;
        }
    }
    // Without an operator only blankness counts: a numeric zero expands to "0" and is therefore
    // true.
    return !trim(expandText(condition, context)).empty();
}

}  // namespace report
