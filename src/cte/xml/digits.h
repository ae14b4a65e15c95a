#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cte::xml {

// The decimal digits of the text, in order; everything else is dropped ("CTe", dots, slashes).
std::string SomenteDigitos(std::string_view texto);

// The text trimmed, then left-padded with '0' to `largura`, or cut to its leftmost `largura`
// characters when longer: the fixed-width fields of the keys never grow the key.
std::string AjustarLargura(std::string_view texto, std::size_t largura);

bool SoDigitos(std::string_view texto);

// The alphanumeric CNPJ (twelve digits or capital letters, then two check digits) the text
// spells once its punctuation is dropped, letters in capitals; when it spells none, its digits
// as SomenteDigitos gives them, so a numeric CNPJ or CPF reads as it always has.
std::string DocumentoCNPJCPF(std::string_view texto);

// The 44 characters of an access key written in the text: its digits when they are 44 (a
// numeric CNPJ), otherwise its digits and capitals without a leading "CTe" (a CNPJ with letters).
std::string CaracteresDaChave(std::string_view texto);

// The characters of an identifier that names files (an event's "ID110110…", a key's "CTe…"):
// its leading letters dropped, then its digits and capitals, so the key inside keeps the letters
// of an alphanumeric CNPJ and a numeric one reads as its digits.
std::string CaracteresDoIdentificador(std::string_view id);

// A character's value in the check digits of the CNPJ and of the key: its code less 48, so
// digits keep their value and "A" counts 17.
int ValorDoCaractere(char c);

}  // namespace cte::xml
