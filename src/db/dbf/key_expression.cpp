// Evaluates FoxPro index key and FOR expressions and gives keys their index byte form.
#include "db/dbf/key_expression.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace db::dbf {

struct KeyExpression::Node {
    ExpressionType type = ExpressionType::Character;
    std::size_t width = 0;           // Character results: the width a key pads them to
    std::optional<double> constant;  // numeric literals, needed as widths and positions
    std::function<ExpressionValue(const RecordView&)> eval;
};

namespace {

using Node = KeyExpression::Node;
using NodePtr = std::shared_ptr<const Node>;
using Evaluator = std::function<ExpressionValue(const RecordView&)>;

[[noreturn]] void fail(const std::string& message) {
    throw ExpressionError(message);
}

const char* typeName(ExpressionType type) {
    switch (type) {
        case ExpressionType::Character:
            return "caractere";
        case ExpressionType::Numeric:
            return "numérico";
        case ExpressionType::Date:
            return "data";
        case ExpressionType::Logical:
            return "lógico";
    }
    return "?";
}

ExpressionValue characterValue(std::string text) {
    return {ExpressionType::Character, std::move(text), 0, false};
}
ExpressionValue numericValue(double number) {
    return {ExpressionType::Numeric, {}, number, false};
}
ExpressionValue dateValue(double julian) {
    return {ExpressionType::Date, {}, julian, false};
}
ExpressionValue logicalValue(bool value) {
    return {ExpressionType::Logical, {}, 0, value};
}

NodePtr makeNode(ExpressionType type, std::size_t width, Evaluator eval) {
    auto node = std::make_shared<Node>();
    node->type = type;
    node->width = width;
    node->eval = std::move(eval);
    return node;
}

// ---- values read from the record ----

// VAL(): leading blanks, a sign, digits and one decimal point; anything after is ignored.
double parseNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::string digits;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        digits += text[i++];
    }
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            digits += '.';
        } else {
            break;
        }
    }
    if (digits.empty() || digits == "-" || digits == "+") {
        return 0;
    }
    return std::strtod(digits.c_str(), nullptr);
}

template <typename T>
T readLittleEndian(std::span<const std::uint8_t> bytes) {
    T value{};
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;  // the host files are little-endian, as is every target of this build
}

std::optional<std::int64_t> parseDtos(std::string_view text) {
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const int month = std::stoi(std::string(text.substr(4, 2)));
    const int day = std::stoi(std::string(text.substr(6, 2)));
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    return julianDay(year, month, day);
}

std::string dtos(double julian) {
    if (julian <= 0) {
        return std::string(8, ' ');
    }
    const std::int64_t j = static_cast<std::int64_t>(std::floor(julian));
    const std::int64_t f = j + 1401 + (((4 * j + 274277) / 146097) * 3) / 4 - 38;
    const std::int64_t e = 4 * f + 3;
    const std::int64_t g = (e % 1461) / 4;
    const std::int64_t h = 5 * g + 2;
    const std::int64_t day = (h % 153) / 5 + 1;
    const std::int64_t month = (h / 153 + 2) % 12 + 1;
    const std::int64_t year = e / 1461 - 4716 + (12 + 2 - month) / 12;
    return fmt::format("{:04}{:02}{:02}", year, month, day);
}

NodePtr fieldNode(const FieldDescriptor& field) {
    const std::uint32_t offset = field.offset;
    const std::uint16_t length = field.length;
    auto raw = [offset, length](const RecordView& record) -> std::span<const std::uint8_t> {
        if (record.bytes.size() < std::size_t{offset} + length) {
            return {};
        }
        return record.bytes.subspan(offset, length);
    };
    auto text = [raw](const RecordView& record) {
        const auto bytes = raw(record);
        return std::string(bytes.begin(), bytes.end());
    };
    switch (field.type) {
        case FieldType::Character:
        case FieldType::Varchar:
            return makeNode(ExpressionType::Character, length, [raw, length](const RecordView& r) {
                const auto bytes = raw(r);
                return characterValue(bytes.empty() ? std::string(length, ' ')
                                                    : std::string(bytes.begin(), bytes.end()));
            });
        case FieldType::Numeric:
        case FieldType::Float:
            return makeNode(ExpressionType::Numeric, 0, [text](const RecordView& r) {
                return numericValue(parseNumber(text(r)));
            });
        case FieldType::Date:
            return makeNode(ExpressionType::Date, 0, [text](const RecordView& r) {
                return dateValue(static_cast<double>(parseDtos(text(r)).value_or(0)));
            });
        case FieldType::Logical:
            return makeNode(ExpressionType::Logical, 0, [text](const RecordView& r) {
                const std::string value = text(r);
                const char c = value.empty() ? ' ' : value[0];
                return logicalValue(c == 'T' || c == 't' || c == 'Y' || c == 'y');
            });
        case FieldType::Integer:
            if (length != 4) {
                break;
            }
            return makeNode(ExpressionType::Numeric, 0, [raw](const RecordView& r) {
                const auto bytes = raw(r);
                return numericValue(bytes.empty() ? 0 : readLittleEndian<std::int32_t>(bytes));
            });
        case FieldType::Double:
            if (length != 8) {
                break;
            }
            return makeNode(ExpressionType::Numeric, 0, [raw](const RecordView& r) {
                const auto bytes = raw(r);
                return numericValue(bytes.empty() ? 0 : readLittleEndian<double>(bytes));
            });
        case FieldType::Currency:
            if (length != 8) {
                break;
            }
            return makeNode(ExpressionType::Numeric, 0, [raw](const RecordView& r) {
                const auto bytes = raw(r);
                return numericValue(
                    bytes.empty()
                        ? 0
                        : static_cast<double>(readLittleEndian<std::int64_t>(bytes)) / 1e4);
            });
        case FieldType::DateTime:
            if (length != 8) {
                break;
            }
            return makeNode(ExpressionType::Date, 0, [raw](const RecordView& r) {
                const auto bytes = raw(r);
                if (bytes.empty()) {
                    return dateValue(0);
                }
                const auto day = readLittleEndian<std::int32_t>(bytes.first(4));
                const auto ms = readLittleEndian<std::int32_t>(bytes.subspan(4, 4));
                return dateValue(day <= 0 ? 0 : day + ms / 86400000.0);
            });
        default:
            break;
    }
    fail(fmt::format("o campo {} (tipo {}) não pode fazer parte de uma chave de índice", field.name,
                     static_cast<char>(field.type)));
}

// ---- case mapping in the table's code page ----

char32_t decodeSingle(const std::string& utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() == 1) {
        return s[0];
    }
    if (utf8.size() == 2) {
        return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    }
    if (utf8.size() == 3) {
        return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    }
    return 0;
}

std::string encodeSingle(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Latin letters of the code pages we read: ASCII, Latin-1 and the few Latin Extended-A ones.
char32_t toUpperCodePoint(char32_t cp) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) {
        return cp - 0x20;
    }
    switch (cp) {
        case 0xFF:
            return 0x178;
        case 0x153:
            return 0x152;
        case 0x161:
            return 0x160;
        case 0x17E:
            return 0x17D;
        default:
            return cp;
    }
}

char32_t toLowerCodePoint(char32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) {
        return cp + 0x20;
    }
    switch (cp) {
        case 0x178:
            return 0xFF;
        case 0x152:
            return 0x153;
        case 0x160:
            return 0x161;
        case 0x17D:
            return 0x17E;
        default:
            return cp;
    }
}

using ByteMap = std::array<char, 256>;

ByteMap buildCaseMap(platform::CodePage page, char32_t (*map)(char32_t)) {
    ByteMap table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char original = static_cast<char>(byte);
        table[byte] = original;
        const char32_t cp = decodeSingle(platform::toUtf8(std::string(1, original), page));
        const char32_t mapped = map(cp);
        if (mapped == cp) {
            continue;
        }
        const std::string back = platform::fromUtf8(encodeSingle(mapped), page, '\0');
        if (back.size() == 1 && back[0] != '\0') {
            table[byte] = back[0];
        }
    }
    return table;
}

const ByteMap& caseMap(platform::CodePage page, bool upper) {
    static const std::array<ByteMap, 6> maps = [] {
        std::array<ByteMap, 6> all{};
        const platform::CodePage pages[] = {platform::CodePage::Windows1252,
                                            platform::CodePage::Oem850, platform::CodePage::Oem437};
        for (int i = 0; i < 3; ++i) {
            all[i * 2] = buildCaseMap(pages[i], toUpperCodePoint);
            all[i * 2 + 1] = buildCaseMap(pages[i], toLowerCodePoint);
        }
        return all;
    }();
    const int index = page == platform::CodePage::Oem850   ? 1
                      : page == platform::CodePage::Oem437 ? 2
                                                           : 0;
    return maps[index * 2 + (upper ? 0 : 1)];
}

// ---- functions ----

std::string trimLeft(std::string s) {
    s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
    return s;
}
std::string trimRight(std::string s) {
    const auto end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

std::string strOf(double value, std::size_t length, int decimals) {
    for (int d = decimals; d >= 0; --d) {
        const double scale = std::pow(10.0, d);
        double rounded = std::round(value * scale) / scale + 0.0;
        if (rounded == 0) {
            rounded = 0;  // no "-0"
        }
        std::string text = fmt::format("{:.{}f}", rounded, d);
        if (text.size() <= length) {
            return std::string(length - text.size(), ' ') + text;
        }
    }
    return std::string(length, '*');
}

std::size_t constantArgument(const NodePtr& node, const char* function, double minimum) {
    if (node->type != ExpressionType::Numeric || !node->constant) {
        fail(fmt::format("{}() só é aceita com tamanho e posição constantes", function));
    }
    const double value = *node->constant;
    if (value < minimum || value > 65535 || value != std::floor(value)) {
        fail(fmt::format("argumento {} inválido em {}()", value, function));
    }
    return static_cast<std::size_t>(value);
}

void requireType(const NodePtr& node, ExpressionType type, const char* function) {
    if (node->type != type) {
        fail(fmt::format("{}() espera um valor {} e recebeu um valor {}", function, typeName(type),
                         typeName(node->type)));
    }
}

struct FunctionSpec {
    const char* name;
    std::size_t minArgs;
    std::size_t maxArgs;
    NodePtr (*build)(const std::vector<NodePtr>&);
};

NodePtr caseFunction(const std::vector<NodePtr>& args, bool upper) {
    requireType(args[0], ExpressionType::Character, upper ? "UPPER" : "LOWER");
    auto arg = args[0];
    return makeNode(ExpressionType::Character, arg->width, [arg, upper](const RecordView& r) {
        ExpressionValue value = arg->eval(r);
        const ByteMap& map = caseMap(r.codePage, upper);
        for (char& c : value.text) {
            c = map[static_cast<unsigned char>(c)];
        }
        return value;
    });
}

NodePtr trimFunction(const std::vector<NodePtr>& args, const char* name, bool left, bool right) {
    requireType(args[0], ExpressionType::Character, name);
    auto arg = args[0];
    return makeNode(ExpressionType::Character, arg->width, [arg, left, right](const RecordView& r) {
        std::string text = arg->eval(r).text;
        if (left) {
            text = trimLeft(std::move(text));
        }
        if (right) {
            text = trimRight(std::move(text));
        }
        return characterValue(std::move(text));
    });
}

NodePtr padFunction(const std::vector<NodePtr>& args, const char* name, bool padLeft) {
    requireType(args[0], ExpressionType::Character, name);
    const std::size_t length = constantArgument(args[1], name, 0);
    char fill = ' ';
    if (args.size() > 2) {
        requireType(args[2], ExpressionType::Character, name);
        const std::string fillText = args[2]->eval(RecordView{}).text;
        fill = fillText.empty() ? ' ' : fillText[0];
    }
    auto arg = args[0];
    return makeNode(ExpressionType::Character, length, [=](const RecordView& r) {
        std::string text = arg->eval(r).text;
        if (text.size() >= length) {
            return characterValue(text.substr(0, length));
        }
        const std::string padding(length - text.size(), fill);
        return characterValue(padLeft ? padding + text : text + padding);
    });
}

const FunctionSpec kFunctions[] = {
    {"UPPER", 1, 1, [](const auto& a) { return caseFunction(a, true); }},
    {"LOWER", 1, 1, [](const auto& a) { return caseFunction(a, false); }},
    {"ALLTRIM", 1, 1, [](const auto& a) { return trimFunction(a, "ALLTRIM", true, true); }},
    {"LTRIM", 1, 1, [](const auto& a) { return trimFunction(a, "LTRIM", true, false); }},
    {"RTRIM", 1, 1, [](const auto& a) { return trimFunction(a, "RTRIM", false, true); }},
    {"TRIM", 1, 1, [](const auto& a) { return trimFunction(a, "TRIM", false, true); }},
    {"PADL", 2, 3, [](const auto& a) { return padFunction(a, "PADL", true); }},
    {"PADR", 2, 3, [](const auto& a) { return padFunction(a, "PADR", false); }},
    {"STR", 1, 3,
     [](const auto& a) {
         requireType(a[0], ExpressionType::Numeric, "STR");
         const std::size_t length = a.size() > 1 ? constantArgument(a[1], "STR", 1) : 10;
         const int decimals = a.size() > 2 ? static_cast<int>(constantArgument(a[2], "STR", 0)) : 0;
         auto arg = a[0];
         return makeNode(ExpressionType::Character, length, [=](const RecordView& r) {
             return characterValue(strOf(arg->eval(r).number, length, decimals));
         });
     }},
    {"DTOS", 1, 1,
     [](const auto& a) {
         requireType(a[0], ExpressionType::Date, "DTOS");
         auto arg = a[0];
         return makeNode(ExpressionType::Character, 8, [arg](const RecordView& r) {
             return characterValue(dtos(arg->eval(r).number));
         });
     }},
    {"LEFT", 2, 2,
     [](const auto& a) {
         requireType(a[0], ExpressionType::Character, "LEFT");
         const std::size_t length = constantArgument(a[1], "LEFT", 0);
         auto arg = a[0];
         return makeNode(ExpressionType::Character, std::min(length, arg->width),
                         [arg, length](const RecordView& r) {
                             return characterValue(arg->eval(r).text.substr(0, length));
                         });
     }},
    {"RIGHT", 2, 2,
     [](const auto& a) {
         requireType(a[0], ExpressionType::Character, "RIGHT");
         const std::size_t length = constantArgument(a[1], "RIGHT", 0);
         auto arg = a[0];
         return makeNode(ExpressionType::Character, std::min(length, arg->width),
                         [arg, length](const RecordView& r) {
                             std::string text = arg->eval(r).text;
                             return characterValue(
                                 text.size() <= length ? text : text.substr(text.size() - length));
                         });
     }},
    {"SUBSTR", 2, 3,
     [](const auto& a) {
         requireType(a[0], ExpressionType::Character, "SUBSTR");
         const std::size_t start = constantArgument(a[1], "SUBSTR", 1);
         auto arg = a[0];
         const std::size_t available = arg->width >= start ? arg->width - start + 1 : 0;
         const std::size_t length =
             a.size() > 2 ? std::min(constantArgument(a[2], "SUBSTR", 0), available) : available;
         return makeNode(ExpressionType::Character, length, [=](const RecordView& r) {
             const std::string text = arg->eval(r).text;
             return characterValue(start > text.size() ? std::string()
                                                       : text.substr(start - 1, length));
         });
     }},
    {"VAL", 1, 1,
     [](const auto& a) {
         requireType(a[0], ExpressionType::Character, "VAL");
         auto arg = a[0];
         return makeNode(ExpressionType::Numeric, 0, [arg](const RecordView& r) {
             return numericValue(parseNumber(arg->eval(r).text));
         });
     }},
    {"DELETED", 0, 0,
     [](const auto&) {
         return makeNode(ExpressionType::Logical, 0,
                         [](const RecordView& r) { return logicalValue(r.deleted()); });
     }},
    {"EMPTY", 1, 1,
     [](const auto& a) {
         auto arg = a[0];
         return makeNode(ExpressionType::Logical, 0, [arg](const RecordView& r) {
             const ExpressionValue v = arg->eval(r);
             switch (v.type) {
                 case ExpressionType::Character:
                     return logicalValue(v.text.find_first_not_of(' ') == std::string::npos);
                 case ExpressionType::Logical:
                     return logicalValue(!v.logical);
                 default:
                     return logicalValue(v.number == 0);
             }
         });
     }},
};

// FoxPro accepts any abbreviation of a function name down to four letters.
const FunctionSpec* findFunction(const std::string& name) {
    for (const FunctionSpec& spec : kFunctions) {
        const std::string_view full = spec.name;
        if (name == full || (name.size() >= 4 && full.starts_with(name))) {
            return &spec;
        }
    }
    return nullptr;
}

// ---- comparisons and operators ----

int compareCharacter(const std::string& a, const std::string& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return 0;
}

// '=' with SET EXACT OFF: the left side only has to start with the right side.
bool equalsInexact(const std::string& left, const std::string& right) {
    if (right.size() > left.size()) {
        return compareCharacter(left, right) == 0;
    }
    return left.compare(0, right.size(), right) == 0;
}

NodePtr comparison(const std::string& op, NodePtr left, NodePtr right) {
    if (op == "$") {
        if (left->type != ExpressionType::Character || right->type != ExpressionType::Character) {
            fail("o operador $ compara apenas textos");
        }
        return makeNode(ExpressionType::Logical, 0, [left, right](const RecordView& r) {
            return logicalValue(right->eval(r).text.find(left->eval(r).text) != std::string::npos);
        });
    }
    if (left->type != right->type) {
        fail(fmt::format("comparação entre tipos diferentes ({} e {})", typeName(left->type),
                         typeName(right->type)));
    }
    const ExpressionType type = left->type;
    if (type == ExpressionType::Logical && op != "=" && op != "==" && op != "<>" && op != "#" &&
        op != "!=") {
        fail("valores lógicos só se comparam por igualdade");
    }
    return makeNode(ExpressionType::Logical, 0, [=](const RecordView& r) {
        const ExpressionValue a = left->eval(r);
        const ExpressionValue b = right->eval(r);
        int order = 0;
        bool equal = false;
        if (type == ExpressionType::Character) {
            order = compareCharacter(a.text, b.text);
            equal = op == "==" ? order == 0 : equalsInexact(a.text, b.text);
        } else if (type == ExpressionType::Logical) {
            equal = a.logical == b.logical;
        } else {
            order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
            equal = order == 0;
        }
        if (op == "=" || op == "==") {
            return logicalValue(equal);
        }
        if (op == "<>" || op == "#" || op == "!=") {
            return logicalValue(!equal);
        }
        if (op == "<") {
            return logicalValue(order < 0);
        }
        if (op == "<=") {
            return logicalValue(order <= 0);
        }
        if (op == ">") {
            return logicalValue(order > 0);
        }
        return logicalValue(order >= 0);
    });
}

NodePtr arithmetic(char op, NodePtr left, NodePtr right) {
    using T = ExpressionType;
    if (op == '+' && left->type == T::Character && right->type == T::Character) {
        return makeNode(T::Character, left->width + right->width,
                        [left, right](const RecordView& r) {
                            return characterValue(left->eval(r).text + right->eval(r).text);
                        });
    }
    T result;
    if (left->type == T::Numeric && right->type == T::Numeric) {
        result = T::Numeric;
    } else if (left->type == T::Date && right->type == T::Numeric) {
        result = T::Date;
    } else if (op == '+' && left->type == T::Numeric && right->type == T::Date) {
        result = T::Date;
    } else if (op == '-' && left->type == T::Date && right->type == T::Date) {
        result = T::Numeric;
    } else {
        fail(fmt::format("operador {} entre valores {} e {} não é suportado", op,
                         typeName(left->type), typeName(right->type)));
    }
    auto node = makeNode(result, 0, [=](const RecordView& r) {
        const double a = left->eval(r).number;
        const double b = right->eval(r).number;
        const double value = op == '+' ? a + b : a - b;
        return result == T::Date ? dateValue(value) : numericValue(value);
    });
    if (left->constant && right->constant) {
        auto folded = std::make_shared<Node>(*node);
        folded->constant =
            op == '+' ? *left->constant + *right->constant : *left->constant - *right->constant;
        return folded;
    }
    return node;
}

NodePtr logicalOperator(bool isAnd, NodePtr left, NodePtr right) {
    if (left->type != ExpressionType::Logical || right->type != ExpressionType::Logical) {
        fail(fmt::format("{} exige valores lógicos", isAnd ? ".AND." : ".OR."));
    }
    return makeNode(ExpressionType::Logical, 0, [=](const RecordView& r) {
        const bool a = left->eval(r).logical;
        if (isAnd ? !a : a) {
            return logicalValue(a);
        }
        return logicalValue(right->eval(r).logical);
    });
}

// ---- lexer and parser ----

enum class TokenKind {
    End,
    Identifier,
    String,
    Number,
    Logical,
    Operator,
    LeftParen,
    RightParen,
    Comma
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // identifiers upper-cased, operators as written (dotted ones upper-cased)
    double number = 0;
};

class Parser {
  public:
    Parser(std::string_view text, const std::vector<FieldDescriptor>& fields)
        : text_(text), fields_(fields) {
        advance();
    }

    NodePtr parseAll() {
        NodePtr node = parseOr();
        if (token_.kind != TokenKind::End) {
            fail(fmt::format("texto inesperado \"{}\" na expressão", token_.text));
        }
        return node;
    }

  private:
    static bool isWordChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }
    static std::string upper(std::string_view s) {
        std::string out(s);
        for (char& c : out) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return out;
    }

    std::string readWord() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && isWordChar(text_[pos_])) {
            ++pos_;
        }
        return upper(text_.substr(start, pos_ - start));
    }

    // A dotted word such as .AND. or .T. starting at `at`; empty when there is none.
    std::string dottedWordAt(std::size_t at) const {
        if (at >= text_.size() || text_[at] != '.') {
            return {};
        }
        std::size_t end = at + 1;
        while (end < text_.size() && std::isalpha(static_cast<unsigned char>(text_[end]))) {
            ++end;
        }
        if (end == at + 1 || end >= text_.size() || text_[end] != '.') {
            return {};
        }
        const std::string word = upper(text_.substr(at + 1, end - at - 1));
        static const char* known[] = {"AND", "OR", "NOT", "T", "F", "Y", "N"};
        for (const char* k : known) {
            if (word == k) {
                return word;
            }
        }
        return {};
    }

    void advance() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
        token_ = Token{};
        if (pos_ >= text_.size()) {
            return;
        }
        const char c = text_[pos_];
        if (const std::string dotted = dottedWordAt(pos_); !dotted.empty()) {
            pos_ += dotted.size() + 2;
            if (dotted == "AND" || dotted == "OR" || dotted == "NOT") {
                token_ = {TokenKind::Operator, "." + dotted + ".", 0};
            } else {
                token_ = {TokenKind::Logical, dotted, (dotted == "T" || dotted == "Y") ? 1.0 : 0.0};
            }
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && pos_ + 1 < text_.size() &&
             std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            const std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
                ++pos_;
            }
            const std::string number(text_.substr(start, pos_ - start));
            token_ = {TokenKind::Number, number, std::strtod(number.c_str(), nullptr)};
            return;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::string word = readWord();
            // An alias in front of the field name (ALIAS.FIELD or ALIAS->FIELD) is dropped.
            if (text_.substr(pos_, 2) == "->") {
                pos_ += 2;
                word = readWord();
            } else if (pos_ + 1 < text_.size() && text_[pos_] == '.' &&
                       std::isalpha(static_cast<unsigned char>(text_[pos_ + 1])) &&
                       dottedWordAt(pos_).empty()) {
                ++pos_;
                word = readWord();
            }
            if (word.empty()) {
                fail("nome de campo ausente após o alias");
            }
            token_ = {TokenKind::Identifier, word, 0};
            return;
        }
        if (c == '"' || c == '\'' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const std::size_t end = text_.find(close, pos_ + 1);
            if (end == std::string_view::npos) {
                fail("texto entre aspas sem fechamento na expressão");
            }
            token_ = {TokenKind::String, std::string(text_.substr(pos_ + 1, end - pos_ - 1)), 0};
            pos_ = end + 1;
            return;
        }
        static const char* operators[] = {"==", "<>", "!=", "<=", ">=", "=", "<",
                                          ">",  "#",  "+",  "-",  "!",  "$"};
        for (const char* op : operators) {
            if (text_.substr(pos_).starts_with(op)) {
                pos_ += std::strlen(op);
                token_ = {TokenKind::Operator, op, 0};
                return;
            }
        }
        ++pos_;
        switch (c) {
            case '(':
                token_ = {TokenKind::LeftParen, "(", 0};
                return;
            case ')':
                token_ = {TokenKind::RightParen, ")", 0};
                return;
            case ',':
                token_ = {TokenKind::Comma, ",", 0};
                return;
            default:
                fail(fmt::format("caractere \"{}\" não reconhecido na expressão", c));
        }
    }

    bool acceptOperator(std::string_view op) {
        if (token_.kind == TokenKind::Operator && token_.text == op) {
            advance();
            return true;
        }
        return false;
    }

    void expect(TokenKind kind, const char* what) {
        if (token_.kind != kind) {
            fail(fmt::format("esperado \"{}\" na expressão", what));
        }
        advance();
    }

    NodePtr parseOr() {
        NodePtr left = parseAnd();
        while (acceptOperator(".OR.")) {
            left = logicalOperator(false, left, parseAnd());
        }
        return left;
    }

    NodePtr parseAnd() {
        NodePtr left = parseNot();
        while (acceptOperator(".AND.")) {
            left = logicalOperator(true, left, parseNot());
        }
        return left;
    }

    NodePtr parseNot() {
        if (acceptOperator(".NOT.") || acceptOperator("!")) {
            NodePtr operand = parseNot();
            if (operand->type != ExpressionType::Logical) {
                fail(".NOT. exige um valor lógico");
            }
            return makeNode(ExpressionType::Logical, 0, [operand](const RecordView& r) {
                return logicalValue(!operand->eval(r).logical);
            });
        }
        return parseComparison();
    }

    NodePtr parseComparison() {
        NodePtr left = parseAdditive();
        static const char* ops[] = {"==", "<>", "!=", "<=", ">=", "=", "<", ">", "#", "$"};
        for (const char* op : ops) {
            if (acceptOperator(op)) {
                return comparison(op, left, parseAdditive());
            }
        }
        return left;
    }

    NodePtr parseAdditive() {
        NodePtr left = parseUnary();
        for (;;) {
            if (acceptOperator("+")) {
                left = arithmetic('+', left, parseUnary());
            } else if (acceptOperator("-")) {
                left = arithmetic('-', left, parseUnary());
            } else {
                return left;
            }
        }
    }

    NodePtr parseUnary() {
        if (acceptOperator("-")) {
            NodePtr operand = parseUnary();
            if (operand->type != ExpressionType::Numeric) {
                fail("o sinal - exige um valor numérico");
            }
            auto zero = numberLiteral(0);
            return arithmetic('-', zero, operand);
        }
        return parsePrimary();
    }

    static NodePtr numberLiteral(double value) {
        auto node = std::make_shared<Node>();
        node->type = ExpressionType::Numeric;
        node->constant = value;
        node->eval = [value](const RecordView&) { return numericValue(value); };
        return node;
    }

    NodePtr parsePrimary() {
        const Token token = token_;
        switch (token.kind) {
            case TokenKind::Number:
                advance();
                return numberLiteral(token.number);
            case TokenKind::String:
                advance();
                return makeNode(
                    ExpressionType::Character, token.text.size(),
                    [text = token.text](const RecordView&) { return characterValue(text); });
            case TokenKind::Logical:
                advance();
                return makeNode(
                    ExpressionType::Logical, 0,
                    [value = token.number != 0](const RecordView&) { return logicalValue(value); });
            case TokenKind::LeftParen: {
                advance();
                NodePtr inner = parseOr();
                expect(TokenKind::RightParen, ")");
                return inner;
            }
            case TokenKind::Identifier:
                advance();
                if (token_.kind == TokenKind::LeftParen) {
                    return parseCall(token.text);
                }
                return parseField(token.text);
            case TokenKind::End:
                fail("expressão incompleta");
            default:
                fail(fmt::format("\"{}\" inesperado na expressão", token.text));
        }
    }

    NodePtr parseCall(const std::string& name) {
        advance();  // '('
        std::vector<NodePtr> args;
        if (token_.kind != TokenKind::RightParen) {
            args.push_back(parseOr());
            while (token_.kind == TokenKind::Comma) {
                advance();
                args.push_back(parseOr());
            }
        }
        expect(TokenKind::RightParen, ")");
        const FunctionSpec* spec = findFunction(name);
        if (spec == nullptr) {
            fail(fmt::format("a função {}() não é suportada", name));
        }
        if (args.size() < spec->minArgs || args.size() > spec->maxArgs) {
            fail(fmt::format("número de argumentos inválido em {}()", spec->name));
        }
        return spec->build(args);
    }

    NodePtr parseField(const std::string& name) {
        for (const FieldDescriptor& field : fields_) {
            if (upper(field.name) == name) {
                return fieldNode(field);
            }
        }
        fail(fmt::format("campo {} não existe na tabela", name));
    }

    std::string_view text_;
    const std::vector<FieldDescriptor>& fields_;
    std::size_t pos_ = 0;
    Token token_;
};

}  // namespace

KeyExpression::KeyExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
KeyExpression::KeyExpression(KeyExpression&&) noexcept = default;
KeyExpression& KeyExpression::operator=(KeyExpression&&) noexcept = default;
KeyExpression::~KeyExpression() = default;

KeyExpression KeyExpression::parse(std::string_view text,
                                   const std::vector<FieldDescriptor>& fields) {
    Parser parser(text, fields);
    const NodePtr root = parser.parseAll();
    KeyExpression expression(std::make_unique<Node>(*root));
    const std::size_t length = expression.keyLength();
    if (length == 0) {
        fail("a expressão produz uma chave vazia");
    }
    if (length > kMaxKeyLength) {
        fail(fmt::format("a chave tem {} bytes e o limite é {}", length, kMaxKeyLength));
    }
    return expression;
}

ExpressionType KeyExpression::type() const {
    return root_->type;
}

std::size_t KeyExpression::keyLength() const {
    switch (root_->type) {
        case ExpressionType::Character:
            return root_->width;
        case ExpressionType::Logical:
            return 1;
        default:
            return 8;
    }
}

ExpressionValue KeyExpression::evaluate(const RecordView& record) const {
    return root_->eval(record);
}

std::string KeyExpression::key(const RecordView& record) const {
    return encodeKey(evaluate(record), keyLength());
}

bool KeyExpression::matches(const RecordView& record) const {
    const ExpressionValue value = evaluate(record);
    return value.type == ExpressionType::Logical && value.logical;
}

std::string encodeNumericKey(double value) {
    if (value == 0) {
        value = 0;  // -0 sorts with +0
    }
    auto bits = std::bit_cast<std::uint64_t>(value);
    bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    std::string key(8, '\0');
    for (int i = 0; i < 8; ++i) {
        key[i] = static_cast<char>(bits >> (56 - 8 * i));
    }
    return key;
}

double decodeNumericKey(std::string_view key) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8 && i < key.size(); ++i) {
        bits = (bits << 8) | static_cast<unsigned char>(key[i]);
    }
    bits = (bits >> 63) != 0 ? bits & ~(std::uint64_t{1} << 63) : ~bits;
    return std::bit_cast<double>(bits);
}

std::string encodeKey(const ExpressionValue& value, std::size_t keyLength) {
    switch (value.type) {
        case ExpressionType::Character: {
            std::string key = value.text.substr(0, keyLength);
            key.resize(keyLength, ' ');
            return key;
        }
        case ExpressionType::Logical:
            return value.logical ? "T" : "F";
        default:
            return encodeNumericKey(value.number);
    }
}

std::int64_t julianDay(int year, int month, int day) {
    const std::int64_t a = (month - 14) / 12;
    return (1461 * (year + 4800 + a)) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
           (3 * ((year + 4900 + a) / 100)) / 4 + day - 32075;
}

}  // namespace db::dbf
