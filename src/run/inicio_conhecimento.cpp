// Start-up steps that load the emitter and the bill of lading, and check CT-e OS bills.
#include "run/inicio_conhecimento.h"

#include <charconv>
#include <stdexcept>

#include "cte/builders/carga_dados_empresa.h"
#include "cte/builders/verificacao_cte_os.h"
#include "records/consultas_conhecimento.h"
#include "run/conf_componente_cte.h"

namespace run {

namespace {

// Start-up stops; the run's message already says why.
[[noreturn]] void abandonar(const Execucao& execucao) {
    throw std::runtime_error(execucao.contexto.UltimaMensagem);
}

cte::builders::RegistroTempo registroTempo(Execucao& execucao) {
    return [&log = execucao.logTempo](const std::string& linha) { log.AdicionaTempoLog(linha); };
}

db::Backend& bancoAberto(Execucao& execucao) {
    if (!execucao.bancoDados) {
        throw std::runtime_error(
            "O banco de dados da empresa não foi aberto: verifique BDCS no QVTALP.ini.");
    }
    return *execucao.bancoDados;
}

}  // namespace

void carregaDadosEmpresa(Execucao& execucao) {
    ContextoExecucao& ctx = execucao.contexto;
    cte::builders::CargaEmpresa carga = cte::builders::carregaDadosEmpresa(
        bancoAberto(execucao), ctx.BancoDados, registroTempo(execucao));
    execucao.dadosEmpresa = std::move(carga.dados);
    execucao.ErrosCadastro = std::move(carga.ErrosCadastro);
    ctx.VersaoLayout = execucao.dadosEmpresa.VersaoLayout;
    if (!execucao.ErrosCadastro.empty()) {
        execucao.guardarMensagemResultado(" ", execucao.ErrosCadastro);
        abandonar(execucao);
    }
}

void consultaConhecimento(Execucao& execucao) {
    ContextoExecucao& ctx = execucao.contexto;
    db::Backend& banco = bancoAberto(execucao);
    try {
        execucao.conhecimento = records::consultaSQLPrincipal(banco, ctx.NumeroCTe, ctx.SerieCTe);
    } catch (const records::FalhaConsultaPrincipal& falha) {
        ctx.UltimaMensagem = falha.what();
        abandonar(execucao);
    }
    if (ctx.BancoDados == db::Banco::Dbf) {
        ctx.ModeloCTe = execucao.conhecimento.encontrado
                            ? records::modeloDoConhecimento(*execucao.conhecimento.linha)
                            : "57";
    } else if (!execucao.conhecimento.encontrado) {
        ui::ocultarPaginasDoEnvio(execucao.ui.principal);
        execucao.guardarMensagemResultado(records::tituloConhecimentoNaoEncontrado(),
                                          records::textoConhecimentoNaoEncontrado());
        abandonar(execucao);
    }
}

void verificaCTeOS(Execucao& execucao) {
    if (!execucao.conhecimento.encontrado) {
        return;  // no bill, nothing to check; create-and-send reports the missing bill
    }
    const cte::builders::VerificacaoCTeOS verificacao =
        cte::builders::verificaCTeOS(bancoAberto(execucao), execucao.dadosEmpresa,
                                     *execucao.conhecimento.linha, registroTempo(execucao));
    execucao.percursoCTeOS = verificacao.percurso;
    for (const std::string& aviso : verificacao.avisos) {
        execucao.guardarMensagemResultado(" ", aviso);
        execucao.ui.principal.adicionarMemo(execucao.contexto.UltimaMensagem);
    }
}

std::int64_t exeSQLConhecimento(Execucao& execucao) {
    const ContextoExecucao& ctx = execucao.contexto;
    try {
        records::FormaCurta curta =
            records::exeSQLConhecimento(bancoAberto(execucao), ctx.NumeroCTe, ctx.SerieCTe);
        execucao.conhecimento = std::move(curta.conhecimento);
        if (execucao.componente != nullptr) {
            const bool producao = execucao.dadosEmpresa.CFG_CTE == "P";
            execucao.componente->componente.Configuracoes.WebServices.Ambiente =
                producao ? cte::model::TipoAmbiente::taProducao
                         : cte::model::TipoAmbiente::taHomologacao;
            execucao.componente->TextoAmbiente = producao ? "Produção " : "Homologação ";
        }
        return curta.linhas;
    } catch (const std::exception& falha) {
        execucao.guardarMensagemResultado(" ", records::textoFalhaFormaCurta(falha.what()));
        return 0;
    }
}

int tipoEmissao(const Execucao& execucao) {
    if (!execucao.conhecimento.encontrado) {
        return 0;
    }
    const std::string texto = execucao.conhecimento.linha->text("TIPO_EMIS");
    const auto inicio = texto.find_first_not_of(' ');
    int tipo = 0;
    if (inicio != std::string::npos) {
        std::from_chars(texto.data() + inicio, texto.data() + texto.size(), tipo);
    }
    return tipo;
}

}  // namespace run
