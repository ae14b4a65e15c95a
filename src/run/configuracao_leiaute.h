#pragma once

#include "cte/builders/leiaute_cte.h"
#include "platform/ini_file.h"

namespace run {

// The layout and IBS/CBS keys of VeroviRI.ini [CTe]. They are ours: read only, never written
// back. VersaoLayout is "3.00" (the default) or "4.00"; CSTIBSCBS (3 digits), cClassTribIBSCBS
// (6 digits), AliquotaCBS, AliquotaIBSUF and AliquotaIBSMun (percentages) fall back to the
// values of 2026. A value outside those throws std::runtime_error naming the file and the key.
cte::builders::LeiauteCTe lerLeiaute(const platform::IniFile& verovi);

}  // namespace run
