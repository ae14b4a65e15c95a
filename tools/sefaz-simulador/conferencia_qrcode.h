#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>

namespace simulador {

// The rejection the authorities give for the QR code of a CT-e (CTe or CTeOS element): absent
// (850), another address than the authoriser's for that environment (851, without regard to
// case), another key (852), no sign in contingency (853), a sign outside it (854), a sign the
// document's certificate did not make (855). Nothing when it is right.
std::optional<int> FalhaQRCode(xmlNodePtr cte);

// The authorities' reason for those codes; nothing for another code.
std::optional<std::string> MotivoQRCode(int cStat);

}  // namespace simulador
