#pragma once

#include <cstdint>

namespace cte::xml {

// How a simple element's value is written by the generator and converted by the reader.
enum class TipoCampo : std::uint8_t {
    tcStr,     // text, trimmed
    tcInt,     // integer
    tcDat,     // YYYY-MM-DD
    tcDatHor,  // YYYY-MM-DDThh:mm:ss
    tcEsp,     // digits only, kept as text
    tcDe2,     // decimals with "." and a fixed count of places
    tcDe3,
    tcDe4,
    tcDe6,
    tcDe10,
    tcHor,        // hh:mm:ss
    tcDatVcto,    // DD/MM/YYYY
    tcBoolStr,    // "true" / "false"
    tcStrOrig,    // text as it is, not trimmed
    tcNumStr,     // digits as text, zero-padded to the minimum length
    tcDatCFe,     // YYYYMMDD
    tcHorCFe,     // hhmmss
    tcDatHorCFe,  // YYYYMMDDhhmmss
};

// Decimal places of a decimal type; 0 for every other type.
constexpr int CasasDecimais(TipoCampo tipo) {
    switch (tipo) {
        case TipoCampo::tcDe2:
            return 2;
        case TipoCampo::tcDe3:
            return 3;
        case TipoCampo::tcDe4:
            return 4;
        case TipoCampo::tcDe6:
            return 6;
        case TipoCampo::tcDe10:
            return 10;
        default:
            return 0;
    }
}

}  // namespace cte::xml
