#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Windows-style paths of the host ERP on a Linux file system: both separators are accepted,
// existing names are found whatever their case, new names are created as written.
namespace platform {

// "\QV\FIRMA01\\CTe" -> "/QV/FIRMA01/CTe": '\' becomes '/', runs of separators fold into one.
std::string normalizePath(std::string_view path);

// The installation volume root ("Unidade"): `envValue` when set (QVCTE_UNIDADE); else <root>
// when `programFolder` is <root>/QV/CTE (any case); else empty, meaning the file-system root.
std::string unidadeFor(const std::filesystem::path& programFolder, const char* envValue);

// unidadeFor() applied to the running executable and the environment.
std::string unidade();

// Folder of the running executable ("PastaPrograma"), with a trailing '/'.
std::string programFolder();

// The path with every existing component matched ignoring case; components that do not exist
// are kept as written, so a new file gets exactly the name the program uses.
std::filesystem::path resolvePath(std::string_view path);

bool fileExists(std::string_view path);
bool folderExists(std::string_view path);

// Creates every missing folder of the path (existing ones are matched ignoring case).
void createFolders(std::string_view path);

}  // namespace platform
