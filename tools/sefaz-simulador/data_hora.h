#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace simulador {

// The authority's date-times: "AAAA-MM-DDTHH:MM:SS" followed by the UTC offset ("-03:00").
std::string DataHoraLocal(std::time_t instante);
// The instant of such a text; nothing for one without a valid date, time and offset.
std::optional<std::time_t> LerDataHora(std::string_view texto);

}  // namespace simulador
