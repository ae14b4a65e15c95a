#pragma once

#include "platform/texto_campo.h"
#include "platform/zeros_esquerda.h"

// The host's fields as the operations compare them: trimmed texts, zero-filled numbers.
namespace operations {

using platform::trim;
using platform::ZerosEsquerda;

}  // namespace operations
