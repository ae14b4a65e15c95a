#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"

// The authorised bills of a range: a bill (SICRTC) joined with its registration (SICTEREG).
// Texts are trimmed; database failures are thrown as db::Error.
namespace records {

// A bill to queue its mail again, with its recipient client's addresses.
struct AutorizadoComEmail {
    std::string numero;          // CODIGO_CRT
    std::string serie;           // SERIE_CRT
    std::string codigoRegistro;  // CODIGO_CTE
    std::string serieRegistro;   // SERIE_CTE
    std::string chave;
    std::string email;
    std::string email2;
};

// The range's bills whose recipient is in the register, by number. The initial number is
// zero-filled to 6, the series to 3; the final number is compared as given, trimmed.
std::vector<AutorizadoComEmail> autorizadosComEmail(db::Backend& banco,
                                                    std::string_view numeroInicial,
                                                    std::string_view numeroFinal,
                                                    std::string_view serie);

// A bill to print again.
struct AutorizadoParaImprimir {
    std::string numero;
    std::string serie;
    std::string chave;
    std::string tipoEmissao;  // TIPO_EMIS
};

template <typename T>
struct Faixa {
    T inicial;
    T final;
};

// The bills not cancelled, by date and number, within the dates and numbers given (numbers
// zero-filled to 6).
std::vector<AutorizadoParaImprimir> autorizadosParaImprimir(
    db::Backend& banco, const std::optional<Faixa<db::Date>>& datas,
    const std::optional<Faixa<std::string>>& numeros);

// Whether the bill (number as stored, series compared trimmed) has its registration.
bool conhecimentoRegistrado(db::Backend& banco, std::string_view numero, std::string_view serie);

}  // namespace records
