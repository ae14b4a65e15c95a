#pragma once

#include <string_view>

#include "cte/sefaz/configuracoes_cte.h"

namespace operations {

// A PEM bundle beside the program, next to the endpoint table it belongs with: the authorities
// of servers the installation trusts besides the system's (a private chain, a local stand-in
// for the authority).
inline constexpr std::string_view kArquivoAutoridades = "CTeServicos-ac.pem";

// Trusts the bundle in `pastaPrograma` when there is one; otherwise changes nothing.
void confiarAutoridadesDaInstalacao(cte::sefaz::ConfiguracoesCTe& configuracoes,
                                    std::string_view pastaPrograma);

}  // namespace operations
