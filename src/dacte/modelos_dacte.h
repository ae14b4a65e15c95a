#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dacte {

// A template the program carries, under the file name it has in the Report folder.
struct ModeloEmbutido {
    std::string_view nome;
    std::string_view texto;
};

// The six DACTE templates, in the order start-up writes them.
const std::vector<ModeloEmbutido>& modelosDACTE();

// The templates of the program's own reports (cancellation notice, error report, travel
// report, correction letter), used from memory only.
const std::vector<ModeloEmbutido>& modelosInternos();
// The carried template of that name; throws report::ReportError when there is none.
std::string_view modeloInterno(std::string_view nome);

// Writes each carried template that `pastaReport` lacks (found whatever the case of its name)
// and returns the names written; templates already there are left as the user has them.
// Throws report::ReportError naming the file that cannot be written.
std::vector<std::string> salvarModelosDACTE(const std::string& pastaReport);

}  // namespace dacte
