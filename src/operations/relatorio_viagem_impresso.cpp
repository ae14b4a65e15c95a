// Prints the travel report of the run's bill and offers it to the companies that use it.
#include "operations/relatorio_viagem_impresso.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "cte/xml/digits.h"
#include "operations/texto_campo.h"
#include "operations/visualizacao_relatorio.h"
#include "platform/number_format.h"
#include "platform/shutdown.h"
#include "records/conhecimentos_autorizados.h"
#include "records/consultas_conhecimento.h"
#include "run/conf_componente_cte.h"
#include "run/inicio_conhecimento.h"

namespace operations {

namespace {

constexpr const char* kTitulo = "Relatório de Viagem";

}  // namespace

dacte::RelatorioViagem dadosRelatorioViagem(const db::ResultSet& conhecimento,
                                            const std::string& empresa,
                                            const std::string& numeroRelatorio) {
    // Trims the text columns, so blanks padding them do not reach the report.
    const auto texto = [&conhecimento](std::string_view coluna) {
        return trim(conhecimento.text(coluna));
    };
    // Designated initialisers must follow the order in which the structure declares its fields, so
    // a new field goes in at its declared place. The weight is passed as ready text with up to
    // four decimals, while the two money values stay numbers.
    return {.empresa = empresa,
            .numeroRelatorio = numeroRelatorio,
            .placa = texto("PLACA_TRA"),
            .nomeOrigem = texto("NOME_REM"),
            .cidadeOrigem = texto("CIDADE_REM"),
            .nomeDestino = texto("NOME_DES"),
            .cidadeDestino = texto("CIDADE_DES"),
            .produto = texto("NAT_CARGA"),
            .peso = platform::formatFloat("0.####", conhecimento.real("PESO")),
            .frete = conhecimento.real("VR_FRETE"),
            .freteTotal = conhecimento.real("VR_PRESTA"),
            .motorista = texto("MOTORISTA")};
}

void ImprimirRelatorioViagem(run::Execucao& execucao) {
    // Dereferences the row kept in the run, so the bill query must have found its bill before this
    // is called.
    const dacte::RelatorioViagem viagem = dadosRelatorioViagem(
        *execucao.conhecimento.linha, execucao.dadosEmpresa.EMPRESA, execucao.contexto.NumeroCTe);
    visualizarRelatorio(execucao, dacte::prepararRelatorioViagem(viagem, platform::now()), kTitulo);
}

void operacaoRelatorioViagem(run::Execucao& execucao) {
    run::consultaConhecimento(execucao);
    // The program is not ended on this path, so the message stays readable in the main window; a
    // report that was shown ends the run below.
    if (!execucao.conhecimento.encontrado) {
        execucao.guardarMensagemResultado(records::tituloConhecimentoNaoEncontrado(),
                                          records::textoConhecimentoNaoEncontrado());
        execucao.ui.principal.adicionarMemo(execucao.contexto.UltimaMensagem);
        return;
    }
    ImprimirRelatorioViagem(execucao);
    platform::EncerrarPrograma();
}

bool emitenteComRelatorioViagem(const std::string& cnpj, std::string_view emitentes) {
    const std::string digitos = cte::xml::DocumentoCNPJCPF(cnpj);
    while (!digitos.empty() && !emitentes.empty()) {
        const std::size_t fim = std::min(emitentes.find(';'), emitentes.size());
        if (cte::xml::DocumentoCNPJCPF(emitentes.substr(0, fim)) == digitos) {
            return true;
        }
        emitentes.remove_prefix(std::min(fim + 1, emitentes.size()));
    }
    return false;
}

void ofertaRelatorioViagem(run::Execucao& execucao) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    // The null test must come before the database is used below. The emitter check is last, so the
    // configured list is not searched for operations that make no offer.
    if ((ctx.Operacao != run::CodigoOperacao::CriaEnvia &&
         ctx.Operacao != run::CodigoOperacao::Reenvio) ||
        execucao.bancoDados == nullptr ||
        !emitenteComRelatorioViagem(execucao.dadosEmpresa.CGC,
                                    execucao.configuracao.EmitentesRelatorioViagem)) {
        return;
    }
    try {
        // Asked before the question, so a bill without its registration closes the window with no
        // prompt. The query is inside the try, so a database failure is reported as well.
        if (!records::conhecimentoRegistrado(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe)) {
            return;
        }
        if (!execucao.ui.mensagens.Mensagem(
                run::kTituloCTe, "Deseja visualizar o Relatório de Viagem?", ui::Botoes::SimNao)) {
            return;
        }
        // A bill query already made in this run is reused; otherwise it is made now, after the
        // user has said Sim.
        if (!execucao.conhecimento.encontrado) {
            run::consultaConhecimento(execucao);
        }
        ImprimirRelatorioViagem(execucao);
    } catch (const std::exception& falha) {
        // The run's work is done and recorded; a report that cannot be shown only says why.
        execucao.ui.mensagens.erro(std::string("Relatório de Viagem não disponível: ") +
                                   falha.what());
    }
}

}  // namespace operations
