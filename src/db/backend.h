#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The one view of the company database that the rest of the program has. SQL text comes
// only from the program; every value from outside travels as a bound parameter ('?').
namespace db {

struct Date {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

// A bound parameter or a field value to write.
using Value = std::variant<std::monostate, std::string, std::int64_t, double, Date>;

// A failure of the database layer, with a Portuguese message for the user.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Rows of a SELECT, read by column name (ignoring case). NULL reads as empty text, 0 or no date.
class ResultSet {
  public:
    virtual ~ResultSet() = default;
    virtual bool next() = 0;  // moves to the first row on the first call
    virtual bool isNull(std::string_view column) const = 0;
    virtual std::string text(std::string_view column) const = 0;  // UTF-8, as stored (not trimmed)
    virtual std::int64_t integer(std::string_view column) const = 0;
    virtual double real(std::string_view column) const = 0;
    virtual std::optional<Date> date(std::string_view column) const = 0;
    virtual std::vector<std::string> columns() const = 0;
};

// Record navigation on one table: locate by a compound key, edit and post, append.
class TableCursor {
  public:
    virtual ~TableCursor() = default;
    // Positions on the first live row whose fields equal the values; false when none does.
    virtual bool locate(const std::vector<std::string>& fields,
                        const std::vector<Value>& values) = 0;
    virtual std::string text(std::string_view field) const = 0;
    virtual void edit() = 0;    // start changing the current row
    virtual void append() = 0;  // start a new blank row
    virtual void setField(std::string_view field, const Value& value) = 0;
    virtual void post() = 0;  // write the row being changed
};

// Held while the program numbers a new row (reads the table's highest number or row count,
// then inserts): other writers' appends to that table wait until it is let go.
class ReservaInclusao {
  public:
    virtual ~ReservaInclusao() = default;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Held from reading the highest number (or count) to the insert that takes it, so that
    // other runs numbering the same table at once get other numbers. On DBF the table's own
    // append lock; on Firebird a protected-write reservation of the table. Let it go before the
    // back-end. Nothing on a back-end whose statements number rows themselves.
    virtual std::unique_ptr<ReservaInclusao> reservarInclusao(std::string_view /*table*/) {
        return std::make_unique<ReservaInclusao>();
    }
    virtual std::unique_ptr<ResultSet> select(std::string_view sql,
                                              const std::vector<Value>& parameters = {}) = 0;
    // UPDATE or INSERT; returns the number of rows changed. Durable when it returns.
    virtual std::int64_t execute(std::string_view sql,
                                 const std::vector<Value>& parameters = {}) = 0;
    virtual std::unique_ptr<TableCursor> openTable(std::string_view table) = 0;
};

}  // namespace db
