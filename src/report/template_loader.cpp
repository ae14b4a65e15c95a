// Loads the template a print names, from its file or from the text itself.
#include "report/template_loader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/paths.h"
#include "platform/system_error.h"
#include "report/report_error.h"
#include "report/template_parser.h"

namespace report {
namespace {

bool namesAFile(std::string_view fastFile) {
    if (fastFile.size() < 4) {
        return false;
    }
    std::string ending(fastFile.substr(fastFile.size() - 4));
    for (char& c : ending) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return ending == ".FR3";
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

Template loadTemplate(std::string_view fastFile, std::string_view documentName) {
    if (isBlank(fastFile)) {
        throw ReportError(
            fmt::format("Caminho do arquivo de impressão do {} não assinalado.", documentName));
    }
    if (!namesAFile(fastFile)) {
        return parseTemplate(fastFile, "informado como texto");
    }
    const std::string invalid = fmt::format(
        "Caminho do arquivo de impressão do {} \"{}\" inválido.", documentName, fastFile);
    const std::filesystem::path path = platform::resolvePath(fastFile);
    if (!std::filesystem::is_regular_file(path)) {
        throw ReportError(invalid);
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) {
        throw ReportError(fmt::format("Não foi possível ler o modelo de impressão {}: {}.",
                                      path.string(), platform::descricaoErro(errno)));
    }
    try {
        return parseTemplate(text.str(), path.string());
    } catch (const ForeignTemplateError& error) {
        if (error.fastReport()) {
            throw;
        }
        throw ReportError(fmt::format("{} {}", invalid, error.what()));
    }
}

}  // namespace report
