#pragma once

namespace operations {

// What an operation tells the main window when it ends.
struct Desfecho {
    int statusAutoridade = 0;  // the authority's last status code; 0 when none was answered
    // Something failed after the authority authorised the CT-e (its recording, the DACTE's
    // print or PDF): the window stays open with the reason, whatever the status says.
    bool falhaAposAutorizacao = false;
    // Authorised, but the answer was lost and a consultation confirmed it: the window stays
    // open so the clerk reads how the CT-e was settled.
    bool autorizadoPelaConsulta = false;
};

}  // namespace operations
