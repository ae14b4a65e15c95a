#pragma once

#include <functional>
#include <string>

#include "operations/desfecho.h"
#include "run/execucao.h"

namespace operations {

// The consultations create-and-send hands over to (operations 2 and 3); an empty one is
// skipped. The one by key is given the receipt the send got ("" when none), to record with a
// CT-e it finds authorised, and the key the authority named ("": the bill's own).
struct ConsultasEnvio {
    std::function<void(run::Execucao&)> porRecibo;
    std::function<void(run::Execucao&, const std::string& reciboEnvio,
                       const std::string& chaveAutoridade)>
        porChave;
};

// Sends the built model 57 CT-e (the last document of the component's list) as lot `lote` and
// records the outcome: an authorisation (100, or 204 for one authorised before) leaves SICRTC
// marked, the SICTEREG row, the XML, the PDF, the print and the mail queue row; 539 keeps the
// receipt named in the answer and consults; 105 consults by key; a failure leaves its text in
// UltimaMensagem and the answer's code and receipt in SICRTC. The status returned is the one of
// the CT-e's own protocol when it got one, else the lot's; a failure that leaves (recording the
// answer, the consultations) is a FalhaComDesfecho carrying it.
Desfecho TransmitirCTe(run::Execucao& execucao, const std::string& lote,
                       const ConsultasEnvio& consultas);

// The same for the built model 67 CT-e OS, printed on "Report/DACTE_OS.fr3" of the program's
// folder: one submission answered at once, whose status decides (unless the CT-e's own
// protocol says otherwise), so nothing holds a receipt: the SICTEREG row and SICRTC.CTE_RECIBO
// are left without one and the authorisation keeps its protocol's date. The PDF is exported
// before the print.
Desfecho TransmitirCTeOS(run::Execucao& execucao, const std::string& lote,
                         const ConsultasEnvio& consultas);

}  // namespace operations
