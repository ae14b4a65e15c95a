#pragma once

#include <libxml/tree.h>

namespace simulador {

// What a CT-e issued in EPEC must repeat of the EPEC that declared it: a normal CT-e (720),
// the ICMS, service and cargo values (642), the taker's role, CNPJ/CPF and IE (643), the modal
// (644), the start and end states (645), an emission not after the EPEC's registration (697)
// and the same emission date-time (756). `procEvento` is the registered EPEC; 0 when the
// CT-e agrees with it.
int DivergenciaDoEPEC(xmlNodePtr infCte, xmlNodePtr procEvento);

}  // namespace simulador
