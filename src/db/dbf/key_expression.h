#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbf/record_view.h"

// FoxPro index expressions (the key of a tag and its FOR clause) evaluated against a record,
// and the byte form a key takes inside a compound index.
namespace db::dbf {

// An expression uses something the engine does not evaluate; the message is in Portuguese.
class ExpressionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class ExpressionType { Character, Numeric, Date, Logical };

// Keys longer than this do not fit the index nodes.
inline constexpr std::size_t kMaxKeyLength = 240;

struct ExpressionValue {
    ExpressionType type = ExpressionType::Character;
    std::string text;   // Character: bytes in the table's code page
    double number = 0;  // Numeric; Date: julian day (fraction = time of day), 0 = empty date
    bool logical = false;
};

class KeyExpression {
  public:
    // Compiles `text` against the table's fields; throws ExpressionError.
    static KeyExpression parse(std::string_view text, const std::vector<FieldDescriptor>& fields);

    KeyExpression(KeyExpression&&) noexcept;
    KeyExpression& operator=(KeyExpression&&) noexcept;
    ~KeyExpression();

    ExpressionType type() const;
    // Bytes of the key: the character width, 8 for numbers and dates, 1 for logicals.
    std::size_t keyLength() const;

    ExpressionValue evaluate(const RecordView& record) const;
    // The key as stored in the index: `keyLength()` bytes.
    std::string key(const RecordView& record) const;
    // The result of a FOR clause (a logical expression).
    bool matches(const RecordView& record) const;

    struct Node;

  private:
    explicit KeyExpression(std::unique_ptr<Node> root);
    std::unique_ptr<Node> root_;
};

// Numbers sort as unsigned bytes once the IEEE double is big-endian with its sign bit flipped
// (positive) or all bits inverted (negative).
std::string encodeNumericKey(double value);
double decodeNumericKey(std::string_view key);
// The key form of any value of the given type, padded or cut to `keyLength` for characters.
std::string encodeKey(const ExpressionValue& value, std::size_t keyLength);

// Julian day number of a calendar date (2000-01-01 is 2451545).
std::int64_t julianDay(int year, int month, int day);

}  // namespace db::dbf
