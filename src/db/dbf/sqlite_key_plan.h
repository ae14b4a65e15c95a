#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "db/backend.h"
#include "db/dbf/cdx_file.h"
#include "db/dbf/record_view.h"

// How a query on a DBF virtual table uses the table's index tags: which tags can serve a
// lookup, which one a set of constraints picks, and the key bytes a constraint value becomes.
// The index only narrows the rows read; SQLite checks every constraint again, so a key built
// here must never leave out a row the constraint would accept.
namespace db::dbf {

// A tag whose keys can be rebuilt from column values: a key that is one field, or a '+'
// concatenation of character fields. Tags with a FOR clause or UNIQUE (which hold only some
// records) are never used.
struct KeyedTag {
    std::string name;
    std::vector<int> columns;  // virtual table columns, in key order
    bool descending = false;
};

// `columnOfField[i]` is the virtual table column of field i, or -1 for hidden fields.
std::vector<KeyedTag> keyedTags(const std::vector<CdxTag>& tags,
                                const std::vector<FieldDescriptor>& fields,
                                const std::vector<int>& columnOfField);

enum class ConstraintKind { Equal, Lower, Upper };

struct ColumnConstraint {
    int column = 0;
    ConstraintKind kind = ConstraintKind::Equal;
    bool usable = false;
};

struct KeyPlan {
    std::optional<std::size_t> tag;  // index into the keyed tags; none: read every row
    std::size_t equalColumns = 0;    // leading key columns compared for equality
    bool lower = false;              // a lower bound on the first key column
    bool upper = false;              // an upper bound on the first key column
    // The constraints whose values the lookup takes, in the order it takes them.
    std::vector<std::size_t> arguments;
    double estimatedRows = 0;
    double cost = 0;
};

// The cheapest way to read the rows: a full scan costs about the row count, a seek about the
// tree depth plus the rows it visits.
KeyPlan chooseKeyPlan(const std::vector<KeyedTag>& tags,
                      const std::vector<ColumnConstraint>& constraints, double rowCount);

// The plan travels from planning to the lookup in SQLite's idxNum / idxStr.
int encodePlanShape(const KeyPlan& plan);
void decodePlanShape(int shape, KeyPlan& plan);

// What a constraint value becomes as key bytes for one field.
struct KeyPart {
    enum class Outcome { Key, NoRowMatches, Unknown } outcome = Outcome::Unknown;
    std::string bytes;
};

// Key bytes as the index stores them: text in the table's code page padded to the width (a
// text longer than the field equals no row), numbers and dates in their sortable form.
KeyPart textEqualityKey(const FieldDescriptor& field, std::string_view utf8,
                        platform::CodePage codePage);
std::string numberKey(double number);
std::string dateKey(const db::Date& date);

// The key of an equality: the value as the field stores it (text in the table's code page,
// padded or cut to the width; numbers and dates in their sortable key form).
KeyPart equalityKey(const FieldDescriptor& field, sqlite3_value* value,
                    platform::CodePage codePage);
// The leading bytes of a range bound, Unknown when the key order might disagree with SQL's.
KeyPart boundKey(const FieldDescriptor& field, sqlite3_value* value, platform::CodePage codePage);

}  // namespace db::dbf
