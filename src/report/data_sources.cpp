// The in-memory datasets and variables a report template prints from.
#include "report/data_sources.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "platform/code_page.h"
#include "report/report_error.h"

namespace report {

bool sameName(std::string_view a, std::string_view b) {
    return platform::equalsIgnoringCase(a, b);
}

Dataset::Dataset(std::string name, std::vector<std::string> fieldNames)
    : name_(std::move(name)), fieldNames_(std::move(fieldNames)) {}

std::size_t Dataset::appendRow() {
    rows_.emplace_back(fieldNames_.size());
    return rows_.size() - 1;
}

std::size_t Dataset::fieldIndex(std::string_view field) const {
    const auto found = std::find_if(fieldNames_.begin(), fieldNames_.end(),
                                    [&](const std::string& name) { return sameName(name, field); });
    if (found == fieldNames_.end()) {
        throw ReportError(
            fmt::format("O conjunto de dados {} não tem o campo \"{}\".", name_, field));
    }
    return static_cast<std::size_t>(found - fieldNames_.begin());
}

bool Dataset::hasField(std::string_view field) const {
    return std::any_of(fieldNames_.begin(), fieldNames_.end(),
                       [&](const std::string& name) { return sameName(name, field); });
}

void Dataset::set(std::size_t row, std::string_view field, Value value) {
    const std::size_t index = fieldIndex(field);
    if (row >= rows_.size()) {
        throw ReportError(
            fmt::format("O conjunto de dados {} não tem a linha {}.", name_, row + 1));
    }
    rows_[row][index] = std::move(value);
}

const Value& Dataset::value(std::size_t row, std::string_view field) const {
    const std::size_t index = fieldIndex(field);
    if (row >= rows_.size()) {
        throw ReportError(
            fmt::format("O conjunto de dados {} não tem a linha {}.", name_, row + 1));
    }
    return rows_[row][index];
}

Dataset& DataSources::add(Dataset dataset) {
    for (Dataset& existing : datasets_) {
        if (sameName(existing.name(), dataset.name())) {
            existing = std::move(dataset);
            return existing;
        }
    }
    return datasets_.emplace_back(std::move(dataset));
}

const Dataset* DataSources::find(std::string_view name) const {
    for (const Dataset& dataset : datasets_) {
        if (sameName(dataset.name(), name)) {
            return &dataset;
        }
    }
    return nullptr;
}

Dataset* DataSources::find(std::string_view name) {
    return const_cast<Dataset*>(std::as_const(*this).find(name));
}

void DataSources::setVariable(std::string_view name, Value value) {
    for (auto& [existing, current] : variables_) {
        if (sameName(existing, name)) {
            current = std::move(value);
            return;
        }
    }
    variables_.emplace_back(std::string(name), std::move(value));
}

const Value* DataSources::variable(std::string_view name) const {
    for (const auto& [existing, current] : variables_) {
        if (sameName(existing, name)) {
            return &current;
        }
    }
    return nullptr;
}

}  // namespace report
