// What one CT-e build reads and writes, free of the app layer; warnings and abandoning.
#include "cte/builders/contexto_construcao.h"

#include <utility>

namespace cte::builders {

std::string ContextoConstrucao::nomePais(int codigo) const {
    return (paises != nullptr ? *paises : tabelaPaises()).nome(codigo);
}

std::string tituloAviso(std::size_t brancos) {
    return std::string(brancos, ' ') + "A V I S O";
}

void definirUltimaMensagem(ContextoConstrucao& contexto, std::string_view titulo,
                           std::string_view texto) {
    std::string mensagem;
    mensagem.reserve(titulo.size() + texto.size() + 6);
    mensagem.append(titulo).append("\r\n").append(texto).append("\r\n\r\n");
    contexto.UltimaMensagem = std::move(mensagem);
}

void abandonar() {
    throw AbandonoConstrucao();
}

void avisarEAbandonar(ContextoConstrucao& contexto, std::string_view titulo,
                      std::string_view texto) {
    definirUltimaMensagem(contexto, titulo, texto);
    abandonar();
}

}  // namespace cte::builders
