#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/date_time.h"

namespace report {

struct DateValue {
    platform::TDateTime value = 0;
};

// A field or variable: empty, text (also the bytes of a picture), number or date-time.
using Value = std::variant<std::monostate, std::string, double, DateValue>;

// A named in-memory table whose rows the template prints. Dataset and field names match
// whatever their case, as the host's templates were written.
class Dataset {
  public:
    Dataset(std::string name, std::vector<std::string> fieldNames);

    const std::string& name() const { return name_; }
    const std::vector<std::string>& fieldNames() const { return fieldNames_; }
    std::size_t rowCount() const { return rows_.size(); }

    // Adds an empty row and returns its index.
    std::size_t appendRow();
    // Both throw ReportError for an unknown field or a row out of range.
    void set(std::size_t row, std::string_view field, Value value);
    const Value& value(std::size_t row, std::string_view field) const;

    bool hasField(std::string_view field) const;
    void clear() { rows_.clear(); }

  private:
    std::size_t fieldIndex(std::string_view field) const;

    std::string name_;
    std::vector<std::string> fieldNames_;
    std::vector<std::vector<Value>> rows_;
};

// What one rendering sees: its datasets and its text variables.
class DataSources {
  public:
    // Replaces a dataset of the same name.
    Dataset& add(Dataset dataset);
    const Dataset* find(std::string_view name) const;
    Dataset* find(std::string_view name);

    void setVariable(std::string_view name, Value value);
    const Value* variable(std::string_view name) const;

  private:
    std::vector<Dataset> datasets_;
    std::vector<std::pair<std::string, Value>> variables_;
};

bool sameName(std::string_view a, std::string_view b);

}  // namespace report
