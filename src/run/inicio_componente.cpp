// Start-up steps that configure the run's CT-e component and reset its lists.
#include "run/inicio_componente.h"

#include <exception>
#include <stdexcept>

#include "run/conf_componente_cte.h"
#include "run/inicio_conhecimento.h"

namespace run {

void configurarComponente(Execucao& execucao) {
    if (execucao.componente == nullptr) {
        return;
    }
    const EntradaConfComponente entrada{execucao.contexto,
                                        execucao.configuracao,
                                        execucao.dadosEmpresa,
                                        [&execucao] { return tipoEmissao(execucao); },
                                        [&execucao] {
                                            return execucao.conhecimento.encontrado
                                                       ? execucao.conhecimento.linha->text("OBS")
                                                       : std::string();
                                        },
                                        execucao.ui.mensagens};
    try {
        ConfComponenteCTe(*execucao.componente, entrada);
        execucao.componente->componente.Configuracoes.Geral.ModeloDF =
            execucao.contexto.ModeloCTe == "67" ? cte::sefaz::ModeloCTe::moCTeOS
                                                : cte::sefaz::ModeloCTe::moCTe;
    } catch (const std::exception& falha) {
        execucao.contexto.UltimaMensagem = falha.what();
        throw;
    }
}

void reiniciarComponente(Execucao& execucao) {
    if (execucao.componente != nullptr) {
        execucao.componente->componente.Conhecimentos.Clear();
        execucao.componente->componente.Eventos = {};
    }
}

}  // namespace run
