#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace cte::xml {

// The identification values an access key is made of.
struct DadosChaveAcesso {
    int cUF = 0;
    platform::TDateTime dhEmi = 0;  // only its year and month enter the key
    std::string CNPJ;  // CNPJ (numeric or alphanumeric) or CPF of the emitter; punctuation dropped
    int modelo = 57;
    int serie = 0;
    int nCT = 0;
    int tpEmis = 1;  // emission type code
    int cCT = 0;     // numeric code; -1 and 0 draw one, -2 means 0 (see ResolverCodigoNumerico)
};

// The 44-character key (letters only where an alphanumeric CNPJ has them): cUF(2) YYMM(4) CNPJ(14)
// mod(2) serie(3) nCT(9) tpEmis(1) cCT(8) cDV(1). Each part is left-padded with zeros, or cut to
// its leftmost digits when longer. Raises DFeException for a numeric code below -2 or a negative
// value in another part (which would put a sign inside the key).
std::string MontarChaveAcesso(const DadosChaveAcesso& dados);

// Why the text, read by CaracteresDaChave ("CTe" prefix and punctuation dropped), is not a valid
// key: length, letters outside the CNPJ, check digit, state code, month, or the emitter's CNPJ
// (CPF for series 920 to 969).
// Empty when the key is valid. Never raises.
std::optional<std::string> ProblemaChaveAcesso(std::string_view texto);
bool ConferirChaveAcesso(std::string_view texto);

// Whether the 44 characters are of a key's form: digits, capitals only where an alphanumeric
// CNPJ puts them (positions 7 to 18). The check digit and the parts are not judged.
bool FormaDeChave(std::string_view chave);

// Check digit of the first 43 characters; empty when they are not of a key's form.
std::optional<int> DigitoChaveAcesso(std::string_view chaveSemDigito);

// Parts of a key or an identifier (read by CaracteresDaChave); 0 or empty when absent.
int ChaveExtrairUF(std::string_view chave);
std::string ChaveExtrairModelo(std::string_view chave);  // empty unless the key is valid
int ChaveExtrairCodigo(std::string_view chave);
int ChaveExtrairDigito(std::string_view chave);

}  // namespace cte::xml
