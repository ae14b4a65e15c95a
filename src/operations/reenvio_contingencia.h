#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "operations/transmissao.h"
#include "run/execucao.h"

// Operation 9: the CT-e issued on security paper (FS-DA) wait as signed XML files in the
// company's "CTe/CTE_CONTIG/" folder until the authority can be reached again; each is
// transmitted in turn.
namespace operations {

inline constexpr const char* kPastaContingencia = "CTe/CTE_CONTIG/";
inline constexpr const char* kTituloNaoEnviado = "Não foi possível enviar CTe. Tente mais tarde.";

// The files of the folder waiting to be sent: names ending in ".xml" (any case), in name
// order. A missing folder has none.
std::vector<std::filesystem::path> arquivosContingencia(const std::filesystem::path& pasta);

// The bill a file stands for: its name starts with the 44-digit access key, whose characters
// 23 to 25 are the series and 26 to 34 the number (zero-filled to 6 once read as a number).
struct ConhecimentoDoArquivo {
    std::string NumeroCTe;
    std::string SerieCTe;
};

// Raises std::runtime_error naming the file when its name does not start with a key.
ConhecimentoDoArquivo conhecimentoDoArquivo(const std::filesystem::path& arquivo);

// " - Código: " + number + "    Série: " + series: one line of the summary.
std::string linhaConhecimento(std::string_view numero, std::string_view serie);

// The whole operation. Each file's bill is queried, built again and sent through the send
// flow; an authorised CT-e gets its bill marked "A" and its file deleted. A CT-e that was not
// authorised keeps its file for the next run, and the reason is shown beside the list of the
// authorised ones.
void enviaXMLContingencia(run::Execucao& execucao, const ConsultasEnvio& consultas);

}  // namespace operations
