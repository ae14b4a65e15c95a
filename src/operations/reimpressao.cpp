// Prints the run's authorised CT-e again from its stored XML, or its cancellation notice.
#include "operations/reimpressao.h"

#include "operations/geracao_anterior.h"
#include "operations/impressao_cancelado.h"
#include "operations/impressao_dacte.h"
#include "operations/texto_campo.h"
#include "operations/xml_armazenado.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "records/consultas_conhecimento.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

constexpr const char* kTitulo = "Impressão CTe";

// Number 123 and series 1 read "CTe de Código: 000123 e Série: 001".
std::string identificacao(const run::ContextoExecucao& ctx) {
    return "CTe de Código: " + ZerosEsquerda(ctx.NumeroCTe, 6) +
           " e Série: " + ZerosEsquerda(ctx.SerieCTe, 3);
}

// The wait window is closed first so that it does not stay up behind the message. As the function
// does not return, callers need no return after it and may rely on the condition they tested.
[[noreturn]] void encerrarComAviso(run::Execucao& execucao, const std::string& texto) {
    execucao.ui.espera.fechar();
    execucao.ui.mensagens.Mensagem(kTitulo, texto, ui::Botoes::Ok);
    platform::EncerrarPrograma();
}

}  // namespace

void imprimiPDF(run::Execucao& execucao) {
    run::ContextoExecucao& ctx = execucao.contexto;
    run::ComponenteExecucao& componente = *execucao.componente;
    const records::LinhaConsulta registro =
        records::registroDoCTe(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    if (!registro.encontrado) {
        encerrarComAviso(execucao, identificacao(ctx) +
                                       " sem o protocolo de autorização!\r"
                                       "É necessário autorizar o CTe para reimprimi-lo.");
    }
    const db::ResultSet& linha = *registro.linha;
    const std::string chave = trim(linha.text("CHAVE"));
    const std::string recibo = trim(linha.text("RECIBO"));
    const std::string mensagem = trim(linha.text("MENSAGEM"));

    if (ctx.ModeloCTe == "67") {
        componente.dacte.Modelo = ctx.PastaPrograma + "Report/DACTE_OS.fr3";
    }
    const std::string cancelada = trim(linha.text("CANCELADA"));
    if (cancelada == "S" || cancelada == "s") {
        imprimirCancelado(execucao);
        platform::EncerrarPrograma();
    }
    // Without a receipt (a CT-e OS) the message tells it was authorised; layout 4.00 never has
    // a receipt, and there the authorisation's protocol tells it whatever the message says.
    const bool autorizadoSemRecibo =
        mensagem == "Autorizado o uso do CT-e" ||
        (execucao.configuracao.leiaute.versao400() && !trim(linha.text("PROT_CTE")).empty());
    if (recibo.empty() && !autorizadoSemRecibo) {
        execucao.guardarMensagemResultado(" ",
                                          "Conhecimento Eletrônico Transporte ainda não enviado.");
        execucao.ui.principal.adicionarMemo(ctx.UltimaMensagem);
        return;
    }

    cte::model::Conhecimentos& lista = componente.componente.Conhecimentos;
    lista.Clear();
    const std::string pastaXML = ctx.caminhoEmpresa("CTe/XML/");
    const std::string arquivo = pastaXML + chave + "-cte.xml";
    if (!platform::fileExists(arquivo)) {
        encerrarComAviso(execucao, "O arquivo XML do " + identificacao(ctx) +
                                       " não existe no diretório " + pastaXML +
                                       "\rPara recriar o XML basta realizar a Consulta deste CTe.");
    }
    carregarXMLArmazenado(lista, arquivo);
    if (lista.Count() > 0 && lista[0].CTe.infCTe.versao < 2.0) {
        entregarGeracaoAnterior(ctx);
    }

    componente.dacte.PastaPDF = ctx.caminhoEmpresa("CTe/PDF/");
    ImpressaoDACTE impressao(execucao);
    impressao.exportarPDF();
    for (std::size_t i = 0; i < lista.Count(); ++i) {
        impressao.imprimir(lista[i].CTe);
    }
    platform::EncerrarPrograma();
}

}  // namespace operations
