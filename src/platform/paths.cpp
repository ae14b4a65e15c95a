// Case-insensitive path lookup: the host's Windows-style paths resolved on Linux.
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "platform/code_page.h"

namespace platform {
namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name matches `name` ignoring case, or empty. Entries are taken
// in name order so that a folder holding both "A.TXT" and "a.txt" always gives the same one.
std::string findIgnoringCase(const std::string& folder, std::string_view name) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir) {
        return {};
    }
    std::string best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view candidate = entry->d_name;
        if (candidate != "." && candidate != ".." && equalsIgnoringCase(candidate, name) &&
            (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    return best;
}

std::vector<std::string_view> components(std::string_view normalized) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < normalized.size()) {
        std::size_t end = normalized.find('/', start);
        if (end == std::string_view::npos) {
            end = normalized.size();
        }
        if (end > start) {
            parts.push_back(normalized.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::string withoutTrailingSeparator(std::string path) {
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::string normalizePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\') {
            c = '/';
        }
        if (c == '/' && !out.empty() && out.back() == '/') {
            continue;
        }
        out += c;
    }
    return out;
}

std::string unidadeFor(const std::filesystem::path& programFolder, const char* envValue) {
    if (envValue != nullptr) {
        return withoutTrailingSeparator(normalizePath(envValue));
    }
    const std::string folder = withoutTrailingSeparator(normalizePath(programFolder.string()));
    const std::size_t cteStart = folder.rfind('/');
    if (cteStart == std::string::npos || cteStart == 0) {
        return {};
    }
    const std::size_t qvStart = folder.rfind('/', cteStart - 1);
    if (qvStart == std::string::npos) {
        return {};
    }
    const std::string_view view = folder;
    if (!equalsIgnoringCase(view.substr(cteStart + 1), "CTE") ||
        !equalsIgnoringCase(view.substr(qvStart + 1, cteStart - qvStart - 1), "QV")) {
        return {};
    }
    return folder.substr(0, qvStart);
}

std::string unidade() {
    return unidadeFor(programFolder(), std::getenv("QVCTE_UNIDADE"));
}

std::string programFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error(
            fmt::format("Não foi possível localizar a pasta do programa: {}", error.message()));
    }
    std::string folder = executable.parent_path().string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::filesystem::path resolvePath(std::string_view path) {
    const std::string normalized = normalizePath(path);
    const bool absolute = !normalized.empty() && normalized.front() == '/';
    const bool trailing = normalized.size() > 1 && normalized.back() == '/';
    std::string resolved = absolute ? "/" : "";
    bool found = true;
    for (const std::string_view part : components(normalized)) {
        const std::string folder = resolved;
        if (!resolved.empty() && resolved.back() != '/') {
            resolved += '/';
        }
        if (found && part != "." && part != ".." && !exists(resolved + std::string(part))) {
            const std::string match = findIgnoringCase(folder, part);
            if (!match.empty()) {
                resolved += match;
                continue;
            }
            found = false;
        }
        resolved += part;
    }
    if (trailing) {
        resolved += '/';
    }
    return resolved;
}

bool fileExists(std::string_view path) {
    std::error_code error;
    return std::filesystem::is_regular_file(resolvePath(path), error);
}

bool folderExists(std::string_view path) {
    std::error_code error;
    return std::filesystem::is_directory(resolvePath(path), error);
}

void createFolders(std::string_view path) {
    const std::filesystem::path resolved = resolvePath(path);
    std::error_code error;
    std::filesystem::create_directories(resolved, error);
    if (error) {
        throw std::runtime_error(fmt::format("Não foi possível criar a pasta {}: {}",
                                             resolved.string(), error.message()));
    }
}

}  // namespace platform
