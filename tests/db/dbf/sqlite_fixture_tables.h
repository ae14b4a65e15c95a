#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "db/backend.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/table.h"

// Small host-like tables for the SQL and back-end tests, written by the table engine.
namespace db::dbf::test {

inline FieldDescriptor textField(const char* name, std::uint16_t length) {
    return {name, FieldType::Character, 0, length, 0, 0};
}

inline FieldDescriptor numberField(const char* name, std::uint16_t length,
                                   std::uint8_t decimals = 0) {
    return {name, FieldType::Numeric, 0, length, decimals, 0};
}

inline FieldDescriptor typedField(const char* name, FieldType type, std::uint16_t length = 0) {
    return {name, type, 0, length, 0, 0};
}

// Rows hold one value per field, in field order; an empty value leaves the field blank.
inline void makeTable(const std::filesystem::path& path, const std::vector<FieldDescriptor>& fields,
                      const std::vector<std::vector<Value>>& rows,
                      const std::vector<CdxTagDefinition>& tags = {},
                      TableFormat format = TableFormat::FoxPro2,
                      platform::CodePage codePage = platform::CodePage::Windows1252) {
    {
        Table table = Table::create(path, fields, format, codePage);
        for (const auto& row : rows) {
            RecordEditor editor = table.append();
            for (std::size_t i = 0; i < row.size(); ++i) {
                editor.setValue(fields[i].name, row[i]);
            }
            editor.post();
        }
    }
    if (!tags.empty()) {
        createStructuralIndex(path, tags);
    }
}

inline CdxTagDefinition tag(const char* name, const char* expression, const char* forClause = "",
                            bool descending = false, bool unique = false) {
    return {name, expression, forClause, descending, unique};
}

}  // namespace db::dbf::test
