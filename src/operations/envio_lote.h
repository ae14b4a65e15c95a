#pragma once

#include <iosfwd>
#include <string>

#include "app/execution.h"
#include "db/backend.h"

// Operation 18, window "Enviar CT-e em Lote": the bills of a number range of one series built
// into one lot, sent together (or, in FS-DA contingency, signed and kept for operation 9), each
// authorised CT-e recorded as the single send records it, and a summary line per bill.
namespace operations {

struct FiltrosEnvioLote {
    std::string CodCTeIni;
    std::string CodCteFim;
    std::string SerieCTe;
    bool visualizarDACTE = true;  // each authorised DACTE is printed
};

// "Confirmar": the whole lot. True when the window's boxes are to be cleared.
bool enviarLote(app::Execucao& execucao, const FiltrosEnvioLote& filtros);

// The window on the terminal until the user closes it; then the run ends.
void operacaoEnvioLote(app::Execucao& execucao, std::istream& entrada, std::ostream& saida);

}  // namespace operations
