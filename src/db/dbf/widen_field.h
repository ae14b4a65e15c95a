#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

// Widening a character field changes every record's layout, so the table is written again
// under a temporary name and renamed over the old file; rows, deleted flags and memo pointers
// are kept (the memo file itself does not change). A program still holding the old file
// would go on writing into a file nobody reads, so the change is refused while any other
// process has the table or its memo file open or holds a lock on it.
namespace db::dbf {

// Nothing happens when the field is already `newWidth` wide; narrowing is refused.
void widenCharacterField(const std::filesystem::path& path, std::string_view field,
                         std::uint32_t newWidth);

}  // namespace db::dbf
