#pragma once

#include "db/backend.h"
#include "platform/date_time.h"

#include <optional>
#include <string>
#include <string_view>

// Reading the bill-of-lading row the way the builders need it: text as stored (NULL as empty
// text), integers that must be numbers, dates joined with a time-of-day text.
namespace cte::builders {

// The column's text without the blanks that pad fixed-width columns (NULL: empty text). Every
// test on a column's text is made on this, whatever the back-end's padding.
std::string textoCampo(const db::ResultSet& linha, std::string_view coluna);

// The text without trailing blanks (the padding of fixed-width fields).
std::string semBrancosFinais(std::string_view texto);

// Blanks and control characters are what the host trims.
bool emBranco(std::string_view texto);

// The text without any "-" and then without any ".": state registrations and plates.
std::string retirarSeparadores(std::string_view texto);

// The text without any occurrence of `caractere`.
std::string semCaractere(std::string_view texto, char caractere);

// The trimmed text as an integer (an optional sign and digits); anything else throws
// std::invalid_argument naming `campo`.
int inteiroObrigatorio(std::string_view texto, std::string_view campo);

// The trimmed text as an integer, or nothing when it is not one (codes whose unknown values
// leave a default).
std::optional<int> inteiroOpcional(std::string_view texto);

// The date column with the time of day of a "hh:mm[:ss]" text (blank: midnight). A blank or
// unreadable date, or a time that is not one, throws std::invalid_argument naming the fields.
platform::TDateTime dataComHora(const db::ResultSet& linha, std::string_view colunaData,
                                std::string_view hora, std::string_view campoHora);

// The date column as a date-time at midnight; a NULL or blank date is 0, as the host reads it.
platform::TDateTime dataOuZero(const db::ResultSet& linha, std::string_view colunaData);

}  // namespace cte::builders
