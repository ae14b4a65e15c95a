// Turns the run's bill of lading into an authorised CT-e, or says why not.
#include "operations/criar_enviar.h"

#include <stdexcept>

#include "cte/builders/gerar_cte.h"
#include "cte/builders/gerar_cte_os.h"
#include "cte/xml/fuso_horario.h"
#include "cte/xml/gerar_xml_conhecimento.h"
#include "cte/xml/numeric_code.h"
#include "cte/xml/state_codes.h"
#include "operations/construcao_execucao.h"
#include "operations/decisao_envio.h"
#include "operations/destinatarios.h"
#include "operations/documento_assinado.h"
#include "operations/falha_com_desfecho.h"
#include "operations/falha_envio.h"
#include "operations/fila_email.h"
#include "operations/impressao_dacte.h"
#include "operations/texto_campo.h"
#include "platform/shutdown.h"
#include "platform/texto_campo.h"
#include "records/codigo_numerico.h"
#include "records/consultas_conhecimento.h"
#include "records/proximo_lote.h"
#include "records/retorno_autoridade.h"
#include "run/aviso_certificado.h"
#include "run/conf_componente_cte.h"
#include "run/contexto_execucao.h"
#include "run/inicio_componente.h"

namespace operations {

namespace {

using db::Banco;

void tempo(run::Execucao& execucao, std::string_view texto) {
    execucao.logTempo.AdicionaTempoLog(texto);
}

void evento(run::Execucao& execucao, std::string_view texto) {
    execucao.logEventos.GravaLogCTe(texto);
}

bool jaRegistrado(run::Execucao& execucao) {
    return records::registroDoCTe(*execucao.bancoDados, execucao.contexto.NumeroCTe,
                                  execucao.contexto.SerieCTe)
        .encontrado;
}

using Construtor = void (*)(cte::builders::ContextoConstrucao&);

// `construir` (GerarCTe2 or GerarCTeOS) on the run's bill, then the document written as XML
// with the component's options. Returns the lot number the build set ("1" when none).
std::string gerarDocumento(run::Execucao& execucao, const std::string& codigoNumerico,
                           Construtor construir) {
    run::ContextoExecucao& ctx = execucao.contexto;
    cte::sefaz::ComponenteCTe& componente = execucao.componente->componente;
    const ResultadoConstrucao construcao = construirDocumento(
        execucao, codigoNumerico,
        records::proximoLote(*execucao.bancoDados, execucao.contexto.BancoDados), false, construir);
    for (const std::string& linha : construcao.memo) {
        execucao.ui.principal.adicionarMemo(linha);
    }
    const std::string lote = construcao.numeroLote.empty() ? "1" : construcao.numeroLote;
    if (componente.Conhecimentos.Count() == 0 || !trim(ctx.UltimaMensagem).empty()) {
        return lote;
    }
    cte::xml::GerarXML(componente.Conhecimentos[componente.Conhecimentos.Count() - 1],
                       componente.Configuracoes.Geracao());
    return lote;
}

bool operacaoDeProva(const run::ContextoExecucao& ctx) {
    return ctx.Operacao == run::CodigoOperacao::ProvaCTe ||
           ctx.Operacao == run::CodigoOperacao::ProvaCTeOS;
}

// Operations 22 and 24: the proof copy on the draft template of the document's model, signed,
// validated and kept; nothing is sent and the run ends.
[[noreturn]] void imprimirProva(run::Execucao& execucao, bool os) {
    run::configurarComponente(execucao);
    // Whichever proof operation asked for it, the draft matches the document built.
    execucao.componente->dacte.Modelo =
        execucao.contexto.PastaPrograma +
        (os ? "Report/DACTE_OS_Rascunho.fr3" : "Report/DACTE_Rascunho.fr3");
    cte::sefaz::ComponenteCTe& componente = execucao.componente->componente;
    cte::model::Conhecimento& documento =
        componente.Conhecimentos[componente.Conhecimentos.Count() - 1];
    assinarEValidar(execucao, documento);
    salvarAssinado(execucao, documento, "CTe/XML/");
    tempo(execucao, "");
    ImpressaoDACTE(execucao).imprimir(documento.CTe);
    platform::EncerrarPrograma();
}

}  // namespace

bool TentativaEnvio(run::Execucao& execucao) {
    run::ContextoExecucao& ctx = execucao.contexto;
    const Banco tipo = execucao.contexto.BancoDados;
    tempo(execucao, "Início: Consulta SQL - Tentativa de Envio");
    const std::optional<records::UltimoRetorno> retorno =
        records::lerUltimoRetorno(*execucao.bancoDados, tipo, ctx.NumeroCTe, ctx.SerieCTe);
    const DecisaoEnvio decisao = retorno
                                     ? decisaoEnvio(tipo, retorno->codigoStatus, retorno->recibo)
                                     : DecisaoEnvio::Transmitir;
    if (decisao == DecisaoEnvio::RenovarHoraETransmitir) {
        // The bill holds the state's wall-clock time; this server's clock may run on another zone.
        const std::string hora = platform::formatDateTime(
            "hh:nn:ss", cte::xml::HoraDoDocumento(
                            execucao.logEventos.relogio()->now(),
                            cte::xml::UFparaCodigo(platform::trim(execucao.dadosEmpresa.UF)),
                            cte::xml::ConfiguracaoFusoHorario()));
        records::renovarHoraGeracao(*execucao.bancoDados, tipo, ctx.NumeroCTe, ctx.SerieCTe, hora);
        execucao.conhecimento =
            records::consultaSQLPrincipal(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    }
    tempo(execucao, "Fim: Consulta SQL - Tentativa de Envio");
    return decisao != DecisaoEnvio::Consultar;
}

Desfecho criaXML(run::Execucao& execucao, const std::string& codigoNumerico,
                 const ConsultasEnvio& consultas) {
    run::ContextoExecucao& ctx = execucao.contexto;
    ui::MainWindow& janela = execucao.ui.principal;
    const Banco tipo = execucao.contexto.BancoDados;
    if (!execucao.conhecimento.encontrado) {
        execucao.guardarMensagemResultado(
            " ", "Conhecimento Transporte não encontrado na base de dados. ");
        janela.adicionarMemo(ctx.UltimaMensagem);
        return {};
    }
    if (trim(execucao.conhecimento.linha->text("CTE_CONTIG")) == "S" &&
        ctx.Operacao != run::CodigoOperacao::EnvioContingencia) {
        if (jaRegistrado(execucao)) {
            execucao.guardarMensagemResultado(
                " ", "Conhecimento Transporte Eletrônico em <CONTINGÊNCIA> já gerado. ");
        } else {
            // sent later by operation 9
            gerarDocumento(execucao, codigoNumerico, cte::builders::GerarCTe2);
        }
        return {};
    }
    janela.limparMemo();
    if (jaRegistrado(execucao)) {
        execucao.guardarMensagemResultado(
            "  ", " Conhecimento de Transporte Eletrônico já transmitido anteriormente.");
        return {};
    }
    // The Firebird back-end builds model 57 only.
    const bool os = ctx.ModeloCTe == "67" && tipo == Banco::Dbf;
    std::string lote;
    if (os) {
        lote = gerarDocumento(execucao, codigoNumerico, cte::builders::GerarCTeOS);
    } else {
        tempo(execucao, "Início: Geração XML CTe - Função GerarCTe2");
        lote = gerarDocumento(execucao, codigoNumerico, cte::builders::GerarCTe2);
        tempo(execucao, "Fim: Geração XML CTe - Função GerarCTe2");
    }
    if (operacaoDeProva(ctx) && trim(ctx.UltimaMensagem).empty()) {
        imprimirProva(execucao, os);
    }
    evento(execucao, "Transmitindo o XML");
    if (!trim(ctx.UltimaMensagem).empty()) {
        return {};
    }
    return (os ? TransmitirCTeOS : TransmitirCTe)(execucao, lote, consultas);
}

namespace {

// A lot whose answer was lost is settled by its receipt on the next send: a CT-e the
// consultation recorded (it had no registration before) gets its mail as any authorised send
// does.
void consultarReciboEEnfileirarEmail(run::Execucao& execucao, const ConsultasEnvio& consultas) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    const bool registradoAntes =
        records::registroDoCTe(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe).encontrado;
    consultas.porRecibo(execucao);
    const records::LinhaConsulta registro =
        records::registroDoCTe(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    if (registradoAntes || !registro.encontrado || !execucao.conhecimento.encontrado) {
        return;
    }
    GravarEmail(*execucao.bancoDados, ctx.BancoDados, ctx.NumeroCTe, ctx.SerieCTe,
                listaDestinatarios(*execucao.conhecimento.linha, execucao.configuracao.emailBackUP,
                                   execucao.dadosEmpresa.EMAIL),
                trim(registro.linha->text("CHAVE")), execucao.ui.mensagens);
}

}  // namespace

Desfecho enviandoCTE(run::Execucao& execucao, const ConsultasEnvio& consultas) {
    run::ContextoExecucao& ctx = execucao.contexto;
    Desfecho desfecho;
    try {
        if (!TentativaEnvio(execucao)) {
            if (consultas.porRecibo) {
                consultarReciboEEnfileirarEmail(execucao, consultas);
            }
            return desfecho;
        }
        tempo(execucao, "Início: Criação  da chave aleatória de 8 dígitos");
        evento(execucao, "Abrindo a Tabela SICRTC");
        const std::string tipoEmissao = execucao.conhecimento.encontrado
                                            ? trim(execucao.conhecimento.linha->text("TIPO_EMIS"))
                                            : std::string();
        const std::optional<std::string> codigo = records::codigoNumerico(
            *execucao.bancoDados, execucao.contexto.BancoDados, ctx.NumeroCTe, ctx.SerieCTe,
            tipoEmissao, [&execucao] {
                evento(execucao, "Realizando a consulta SQL do Conhecimento");
                return cte::xml::GeraNumeroAleatorio();
            });
        ctx.CodigoNumerico = codigo.value_or("");
        evento(execucao, "Criando o XML");
        tempo(execucao, "Fim: Criação  da chave aleatória de 8 dígitos");
        desfecho = criaXML(execucao, ctx.CodigoNumerico, consultas);
    } catch (const std::exception& falha) {
        if (const auto* depoisDaResposta = dynamic_cast<const FalhaComDesfecho*>(&falha)) {
            desfecho = depoisDaResposta->desfecho();
        }
        ctx.UltimaMensagem = mensagemFalhaCriacao(ctx.NumeroCTe, falha.what());
        execucao.ui.principal.botaoVisualizar(false, "");
        ui::ocultarPaginasDoEnvio(execucao.ui.principal);
    }
    return desfecho;
}

Desfecho operacaoEnvio(run::Execucao& execucao, int operacao, const ConsultasEnvio& consultas) {
    if (operacao == 1) {
        tempo(execucao, "Início: Verificação Validade Certificado Digital");
        run::AvisoVencimentoCertificado(execucao);
        tempo(execucao, "Fim: Verificação Validade Certificado Digital");
    }
    if (execucao.componente == nullptr || !execucao.bancoDados) {
        return {};  // start-up did not reach the component or the database
    }
    execucao.ui.espera.mostrar(
        "Enviando CT-e " + execucao.contexto.NumeroCTe,
        execucao.componente->dacte.Sistema + " - " + execucao.componente->TextoAmbiente);
    const Desfecho desfecho = enviandoCTE(execucao, consultas);
    // Operations 1 and 17 show their result when the run ends; a proof that could not be
    // printed says why here, or the run would end looking like a success.
    if (operacaoDeProva(execucao.contexto) && !trim(execucao.contexto.UltimaMensagem).empty()) {
        execucao.ui.principal.adicionarMemo(execucao.contexto.UltimaMensagem);
    }
    return desfecho;
}

}  // namespace operations
