#pragma once

#include <optional>
#include <string_view>

#include "db/backend.h"
#include "dacte/comprovante_cancelamento.h"

namespace records {

// The cancellation notice's row for one bill: its SICTEREG row (number zero-filled to 9, series
// to 3) with the bill it registers, sender, recipient and movement type. A missing client or
// movement type leaves its fields blank rather than losing the notice. Company fields are the
// caller's. Nothing when the bill has no registration joined to its SICRTC row; a database
// failure is thrown as db::Error.
std::optional<dacte::ComprovanteCancelamento> consultaComprovanteCancelamento(
    db::Backend& banco, std::string_view numero, std::string_view serie);

}  // namespace records
