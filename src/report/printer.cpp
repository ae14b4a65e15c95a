// Sends a prepared report to a CUPS printer as one job.
#include "report/printer.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "report/atomic_file.h"
#include "report/pdf_export.h"
#include "report/report_error.h"

namespace report {
namespace {

struct DestinationDeleter {
    void operator()(cups_dest_t* destination) const { cupsFreeDests(1, destination); }
};

// The spooled copy of the job, removed whatever happens.
class SpoolFile {
  public:
    explicit SpoolFile(const std::string& pdf) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qvcte-impressao-XXXXXX").string();
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0) {
            throw ReportError("Não foi possível criar o arquivo temporário da impressão.");
        }
        ::close(descriptor);
        path_ = pattern;
        writeFileAtomically(path_, pdf);
    }
    ~SpoolFile() { ::unlink(path_.c_str()); }
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

void printReport(const PreparedReport& prepared, const std::string& printerName, int copies,
                 const std::string& jobTitle) {
    const bool useDefault = printerName.find_first_not_of(' ') == std::string::npos;
    std::unique_ptr<cups_dest_t, DestinationDeleter> destination(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, useDefault ? nullptr : printerName.c_str(), nullptr));
    if (!destination) {
        throw ReportError(useDefault
                              ? std::string("Nenhuma impressora padrão está configurada.")
                              : fmt::format("Impressora \"{}\" não encontrada.", printerName));
    }
    const SpoolFile spool(renderPdf(prepared, {jobTitle, {}, {}, {}, {}}));
    cups_option_t* options = nullptr;
    int optionCount =
        cupsAddOption("copies", std::to_string(std::max(1, copies)).c_str(), 0, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, destination->name, spool.path().c_str(),
                                   jobTitle.c_str(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job == 0) {
        throw ReportError(fmt::format("A impressora \"{}\" recusou a impressão: {}.",
                                      destination->name, cupsLastErrorString()));
    }
}

}  // namespace report
