#pragma once

#include <string>

#include "db/backend.h"

// Values read as text the way the host's tools show them, whatever the back-end: numbers with
// ',' decimals and no trailing zeros (1234,5), dates dd/mm/yyyy.
namespace db {

std::string textoNumero(double valor);
std::string textoData(const Date& data);

}  // namespace db
