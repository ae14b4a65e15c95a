#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "db/dbf/record_view.h"
#include "platform/date_time.h"

// Field values as stored in a record. Decoding never fails: bytes that do not hold a valid
// value read as blank (0, no date, no logical). Encoding returns false when the value does
// not fit the field, leaving the bytes untouched.
namespace db::dbf {

using FieldBytes = std::span<const std::uint8_t>;
using MutableFieldBytes = std::span<std::uint8_t>;

bool isBlank(FieldBytes bytes);

// Numeric text (N, F) trimmed; integers keep every digit.
std::optional<double> decodeNumericText(FieldBytes bytes);
std::optional<std::int64_t> decodeIntegerText(FieldBytes bytes);

double decodeNumber(const FieldDescriptor& field, FieldBytes bytes);                 // N F I B Y
std::int64_t decodeInteger(const FieldDescriptor& field, FieldBytes bytes);          // truncated
std::optional<db::Date> decodeDate(const FieldDescriptor& field, FieldBytes bytes);  // D T
// The natural value of a number or date field (N F I B Y D): an integer for N without
// decimals when it is one, else a real; a date; empty when blank. Nothing for other types.
std::optional<db::Value> decodeNumberOrDate(const FieldDescriptor& field, FieldBytes bytes);
std::optional<platform::DateTimeParts> decodeDateTime(const FieldDescriptor& field,
                                                      FieldBytes bytes);  // T D
std::optional<bool> decodeLogical(FieldBytes bytes);

// The memo block a memo field points at: 0 when the field has no memo, nullopt when the
// pointer is not a number at all.
std::optional<std::uint32_t> decodeMemoBlock(FieldBytes bytes);
void encodeMemoBlock(std::uint32_t block, MutableFieldBytes bytes);

// `text` is already in the table's code page; it is cut to the width and padded with blanks.
void encodeText(std::string_view text, MutableFieldBytes bytes);
bool encodeNumber(const FieldDescriptor& field, double value, MutableFieldBytes bytes);
bool encodeInteger(const FieldDescriptor& field, std::int64_t value, MutableFieldBytes bytes);
bool encodeDate(const FieldDescriptor& field, const std::optional<db::Date>& date,
                MutableFieldBytes bytes);
bool encodeDateTime(const FieldDescriptor& field,
                    const std::optional<platform::DateTimeParts>& value, MutableFieldBytes bytes);
void encodeLogical(const std::optional<bool>& value, MutableFieldBytes bytes);

// The blank value of a field of a new record: spaces for text types, zeros for binary ones.
void encodeBlank(const FieldDescriptor& field, MutableFieldBytes bytes);

// The value shown as text for types that are not text (numbers as stored, D as YYYYMMDD,
// binary numbers formatted with the field's decimals).
std::string formatAsText(const FieldDescriptor& field, FieldBytes bytes);

}  // namespace db::dbf
