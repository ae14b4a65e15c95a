#include "app/execution.h"

namespace app {

void Execucao::msgAutorizadaSucesso(std::string_view titulo, std::string_view texto) {
    ui.espera.fechar();
    contexto.UltimaMensagem = std::string(titulo) + "\r\n" + std::string(texto) + "\r\n" + "\r\n";
}

}  // namespace app
