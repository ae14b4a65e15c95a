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
    std::string CNPJ;               // CNPJ or CPF of the emitter; punctuation is dropped
    int modelo = 57;
    int serie = 0;
    int nCT = 0;
    int tpEmis = 1;  // emission type code
    int cCT = 0;     // numeric code; -1 and 0 draw one, -2 means 0 (see ResolverCodigoNumerico)
};

// The 44-digit key: cUF(2) YYMM(4) CNPJ(14) mod(2) serie(3) nCT(9) tpEmis(1) cCT(8) cDV(1).
// Each part is left-padded with zeros, or cut to its leftmost digits when longer. Raises
// DFeException for a numeric code below -2 or a negative value in another part (which would
// put a sign inside the key).
std::string MontarChaveAcesso(const DadosChaveAcesso& dados);

// Why the text, once its non-digits are dropped ("CTe" prefix included), is not a valid key:
// length, check digit, state code, month, or the emitter's CNPJ (CPF for series 920 to 969).
// Empty when the key is valid. Never raises.
std::optional<std::string> ProblemaChaveAcesso(std::string_view texto);
bool ConferirChaveAcesso(std::string_view texto);

// Check digit of 43 digits; empty when the text is not exactly 43 digits.
std::optional<int> DigitoChaveAcesso(std::string_view chaveSemDigito);

// Parts of a key or an identifier (non-digits dropped first); 0 or empty when absent.
int ChaveExtrairUF(std::string_view chave);
std::string ChaveExtrairModelo(std::string_view chave);  // empty unless the key is valid
int ChaveExtrairCodigo(std::string_view chave);
int ChaveExtrairDigito(std::string_view chave);

}  // namespace cte::xml
