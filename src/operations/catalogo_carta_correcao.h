#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/port/grupos_correcao.h"

// What a correction letter may correct: the groups of the CT-e layout and their fields.
namespace operations {

// The 23 groups, in the order the window lists them.
const std::vector<ui::GrupoCorrecao>& gruposCorrecao();

// VALOR_ALT as the letter stores and sends it: the phone's and the postcode's punctuation
// dropped, money with a decimal point, the unit of measure as its position in its list.
std::string valorParaGravar(const ui::CampoCorrecao& campo, std::string_view digitado);

}  // namespace operations
