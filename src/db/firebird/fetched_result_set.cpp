// SELECT rows fetched whole, so reading them holds no transaction open.
#include "db/firebird/fetched_result_set.h"

#include <fmt/format.h>

#include <cctype>
#include <map>

namespace db::firebird {

namespace {

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

class FetchedResultSet final : public ResultSet {
  public:
    FetchedResultSet(std::vector<std::string> columns, std::vector<std::vector<Cell>> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            indexByName_.emplace(upperAscii(columns_[i]), i);  // the first of equal names wins
        }
    }

    bool next() override {
        if (visited_ <= rows_.size()) {
            ++visited_;
        }
        return visited_ <= rows_.size();
    }

    bool isNull(std::string_view column) const override {
        return std::holds_alternative<std::monostate>(cell(column));
    }
    std::string text(std::string_view column) const override { return cellText(cell(column)); }
    std::int64_t integer(std::string_view column) const override {
        return cellInteger(cell(column), column);
    }
    double real(std::string_view column) const override { return cellReal(cell(column), column); }
    std::optional<Date> date(std::string_view column) const override {
        return cellDate(cell(column), column);
    }
    std::vector<std::string> columns() const override { return columns_; }

  private:
    const Cell& cell(std::string_view column) const {
        auto found = indexByName_.find(upperAscii(column));
        if (found == indexByName_.end()) {
            throw Error(fmt::format("A coluna {} não existe no resultado da consulta.", column));
        }
        if (visited_ == 0 || visited_ > rows_.size()) {
            throw Error(
                fmt::format("Leitura da coluna {} sem uma linha corrente na consulta.", column));
        }
        return rows_[visited_ - 1][found->second];
    }

    std::vector<std::string> columns_;
    std::vector<std::vector<Cell>> rows_;
    std::map<std::string, std::size_t, std::less<>> indexByName_;
    std::size_t visited_ = 0;  // the current row is rows_[visited_ - 1]
};

}  // namespace

std::unique_ptr<ResultSet> makeFetchedResultSet(std::vector<std::string> columns,
                                                std::vector<std::vector<Cell>> rows) {
    return std::make_unique<FetchedResultSet>(std::move(columns), std::move(rows));
}

}  // namespace db::firebird
