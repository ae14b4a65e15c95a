#pragma once

#include <string_view>

namespace cte::xml {

// resources/EnderecosQRCode.csv as built into the program: modelo;ambiente;autorizador;url.
std::string_view TabelaEnderecosQRCode();

}  // namespace cte::xml
