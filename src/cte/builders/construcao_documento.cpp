// Frame of every build: lot number, list entry, FS-DA finish, failures to the memo.
#include "cte/builders/construcao_documento.h"

#include "cte/builders/campos_linha.h"

#include <exception>

namespace cte::builders {

namespace {

// An FS-DA bill is finished here, except when operation 9 resends it or 18 rebuilds it.
bool finalizaContingencia(const ContextoConstrucao& contexto) {
    const auto operacao = inteiroOpcional(contexto.Operacao);
    return textoCampo(contexto.linha, "CTE_CONTIG") == "S" && operacao != 9 && operacao != 18 &&
           contexto.finalizarContingencia;
}

}  // namespace

void construirDocumento(ContextoConstrucao& contexto, PassosDocumento passos) {
    contexto.componente.numeroLote = contexto.NumeroLote;
    model::Conhecimento& conhecimento =
        model::adicionarConhecimento(contexto.conhecimentos, contexto.envioEmLote);
    try {
        passos(contexto, conhecimento.CTe);
        if (contexto.leiaute.versao400()) {
            aplicarLeiaute400(contexto.leiaute.IBSCBS, contexto.empresa, conhecimento.CTe);
        }
        if (finalizaContingencia(contexto)) {
            contexto.finalizarContingencia(contexto);
        }
    } catch (const std::exception& erro) {
        contexto.memo.emplace_back(erro.what());
    } catch (...) {
        contexto.memo.emplace_back("Erro não identificado ao gerar o CT-e.");
    }
}

}  // namespace cte::builders
