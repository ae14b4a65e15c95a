#pragma once

#include "run/execucao.h"

namespace operations {

// The main window's view button. After a consultation (operations 2 and 3) it prints the DACTE
// of the authorised CT-e or the cancellation notice of a cancelled one, or says the CT-e has no
// authorisation, and the run then ends; after any other operation it shows the error report
// of the message memo. Any failure says "Impressão não disponível!" with its cause.
void btn1Click(run::Execucao& execucao);

}  // namespace operations
