// Chooses which index tag serves a SQL lookup on a DBF table and builds its key bytes.
#include "db/dbf/sqlite_key_plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "db/dbf/key_expression.h"
#include "db/dbf/sqlite_iso_date.h"
#include "platform/code_page.h"

namespace db::dbf {
namespace {

constexpr std::uint8_t kFieldBinary = 0x04;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isFieldName(std::string_view text) {
    return !text.empty() && !std::isdigit(static_cast<unsigned char>(text.front())) &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
           });
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool numericType(FieldType type) {
    return type == FieldType::Numeric || type == FieldType::Float || type == FieldType::Integer ||
           type == FieldType::Double || type == FieldType::Currency;
}

bool seekableAlone(FieldType type) {
    return type == FieldType::Character || type == FieldType::Date || numericType(type);
}

// The fields of "A+B+C", or nothing when the expression is anything else.
std::optional<std::vector<std::size_t>> concatenatedFields(
    std::string_view expression, const std::vector<FieldDescriptor>& fields) {
    std::vector<std::size_t> found;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = expression.find('+', start);
        const std::string_view part = trimmed(expression.substr(start, plus - start));
        if (!isFieldName(part)) {
            return std::nullopt;
        }
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& candidate) {
            return sameName(candidate.name, part);
        });
        if (field == fields.end()) {
            return std::nullopt;
        }
        found.push_back(static_cast<std::size_t>(field - fields.begin()));
        if (plus == std::string_view::npos) {
            return found;
        }
        start = plus + 1;
    }
}

double treeDepth(double rowCount) {
    return std::log2(rowCount + 2);
}

const ColumnConstraint* findUsable(const std::vector<ColumnConstraint>& constraints, int column,
                                   ConstraintKind kind, std::size_t& position) {
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        if (constraints[i].usable && constraints[i].column == column &&
            constraints[i].kind == kind) {
            position = i;
            return &constraints[i];
        }
    }
    return nullptr;
}

KeyPlan planForTag(const KeyedTag& tag, const std::vector<ColumnConstraint>& constraints,
                   double rowCount) {
    KeyPlan plan;
    for (const int column : tag.columns) {
        std::size_t position = 0;
        if (findUsable(constraints, column, ConstraintKind::Equal, position) == nullptr) {
            break;
        }
        plan.arguments.push_back(position);
        ++plan.equalColumns;
    }
    if (plan.equalColumns > 0) {
        // More key columns compared: fewer rows, so the longer key wins between two tags.
        const double perKey = plan.equalColumns == tag.columns.size() ? 2 : 10;
        plan.estimatedRows = perKey / static_cast<double>(plan.equalColumns);
    } else if (!tag.descending) {
        std::size_t position = 0;
        if (findUsable(constraints, tag.columns.front(), ConstraintKind::Lower, position)) {
            plan.lower = true;
            plan.arguments.push_back(position);
        }
        if (findUsable(constraints, tag.columns.front(), ConstraintKind::Upper, position)) {
            plan.upper = true;
            plan.arguments.push_back(position);
        }
        plan.estimatedRows = rowCount / (plan.lower && plan.upper ? 9 : 3);
    }
    plan.cost = treeDepth(rowCount) + plan.estimatedRows;
    return plan;
}

std::string_view valueText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text == nullptr
               ? std::string_view()
               : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

std::string storedText(const FieldDescriptor& field, std::string_view utf8,
                       platform::CodePage codePage) {
    return (field.flags & kFieldBinary) != 0 ? std::string(utf8)
                                             : platform::fromUtf8(utf8, codePage);
}

// A numeric column compares with text through SQLite's numeric conversion; anything that
// stays text is never equal to a number.
std::optional<double> asNumber(sqlite3_value* value) {
    const int type = sqlite3_value_numeric_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        return sqlite3_value_double(value);
    }
    return std::nullopt;
}

KeyPart key(std::string bytes) {
    return {KeyPart::Outcome::Key, std::move(bytes)};
}
KeyPart noRowMatches() {
    return {KeyPart::Outcome::NoRowMatches, {}};
}
KeyPart unknown() {
    return {KeyPart::Outcome::Unknown, {}};
}

}  // namespace

std::vector<KeyedTag> keyedTags(const std::vector<CdxTag>& tags,
                                const std::vector<FieldDescriptor>& fields,
                                const std::vector<int>& columnOfField) {
    std::vector<KeyedTag> keyed;
    for (const CdxTag& tag : tags) {
        if (!tag.forExpression.empty() || tag.unique) {
            continue;
        }
        const auto parts = concatenatedFields(tag.keyExpression, fields);
        if (!parts) {
            continue;
        }
        const bool usable = parts->size() == 1
                                ? seekableAlone(fields[parts->front()].type)
                                : std::all_of(parts->begin(), parts->end(), [&](std::size_t field) {
                                      return fields[field].type == FieldType::Character;
                                  });
        if (!usable || std::any_of(parts->begin(), parts->end(),
                                   [&](std::size_t field) { return columnOfField[field] < 0; })) {
            continue;
        }
        KeyedTag entry{tag.name, {}, tag.descending};
        for (const std::size_t field : *parts) {
            entry.columns.push_back(columnOfField[field]);
        }
        keyed.push_back(std::move(entry));
    }
    return keyed;
}

std::string numberKey(double number) {
    return encodeKey(ExpressionValue{ExpressionType::Numeric, {}, number, false}, 8);
}

std::string dateKey(const db::Date& date) {
    const auto julian = julianDay(date.year, date.month, date.day);
    return encodeKey(ExpressionValue{ExpressionType::Date, {}, static_cast<double>(julian), false},
                     8);
}

KeyPart textEqualityKey(const FieldDescriptor& field, std::string_view utf8,
                        platform::CodePage codePage) {
    std::string stored = storedText(field, utf8, codePage);
    stored.erase(stored.find_last_not_of(' ') + 1);
    if (stored.size() > field.length) {
        return noRowMatches();
    }
    stored.resize(field.length, ' ');
    return key(std::move(stored));
}

KeyPlan chooseKeyPlan(const std::vector<KeyedTag>& tags,
                      const std::vector<ColumnConstraint>& constraints, double rowCount) {
    KeyPlan best;
    best.estimatedRows = rowCount;
    best.cost = rowCount + 1;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        KeyPlan candidate = planForTag(tags[i], constraints, rowCount);
        if (!candidate.arguments.empty() && candidate.cost < best.cost) {
            candidate.tag = i;
            best = std::move(candidate);
        }
    }
    return best;
}

int encodePlanShape(const KeyPlan& plan) {
    return static_cast<int>(plan.equalColumns) | (plan.lower ? 1 << 16 : 0) |
           (plan.upper ? 1 << 17 : 0);
}

void decodePlanShape(int shape, KeyPlan& plan) {
    plan.equalColumns = static_cast<std::size_t>(shape & 0xFFFF);
    plan.lower = (shape & (1 << 16)) != 0;
    plan.upper = (shape & (1 << 17)) != 0;
}

KeyPart equalityKey(const FieldDescriptor& field, sqlite3_value* value,
                    platform::CodePage codePage) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) {
        return noRowMatches();
    }
    if (field.type == FieldType::Character) {
        // A number compared with a text column may turn the column into a number (when it
        // comes from a numeric column), so "000123" could equal 123: no key can say that.
        if (type != SQLITE_TEXT) {
            return unknown();
        }
        return textEqualityKey(field, valueText(value), codePage);
    }
    if (numericType(field.type)) {
        const auto number = asNumber(value);
        return number ? key(numberKey(*number)) : noRowMatches();
    }
    if (field.type == FieldType::Date) {
        if (type != SQLITE_TEXT) {
            return noRowMatches();
        }
        const auto date = parseIsoDate(valueText(value));
        return date ? key(dateKey(*date)) : noRowMatches();
    }
    return unknown();
}

KeyPart boundKey(const FieldDescriptor& field, sqlite3_value* value, platform::CodePage codePage) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) {
        return noRowMatches();
    }
    if (field.type == FieldType::Character) {
        // Only plain ASCII bounds: the code page orders accented letters differently from
        // UTF-8, and blanks pad the stored keys.
        const std::string_view text = type == SQLITE_TEXT ? valueText(value) : std::string_view();
        if (type != SQLITE_TEXT ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
            return unknown();
        }
        std::string stored = storedText(field, text, codePage);
        stored.erase(stored.find_last_not_of(' ') + 1);
        stored.resize(std::min<std::size_t>(stored.size(), field.length));
        return key(std::move(stored));
    }
    if (numericType(field.type)) {
        const auto number = asNumber(value);
        return number ? key(numberKey(*number)) : unknown();
    }
    if (field.type == FieldType::Date && type == SQLITE_TEXT) {
        const auto date = parseIsoDate(valueText(value));
        return date ? key(dateKey(*date)) : unknown();
    }
    return unknown();
}

}  // namespace db::dbf
