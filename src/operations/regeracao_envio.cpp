// Queues mail for authorised CT-e of a range that have no row in CTEENV.
#include "operations/regeracao_envio.h"

#include <fmt/format.h>

#include <exception>
#include <vector>

#include "operations/chama_dedida.h"
#include "operations/fila_email.h"
#include "operations/numero_texto.h"
#include "operations/pesquisa_conhecimentos.h"
#include "operations/texto_campo.h"
#include "platform/shutdown.h"
#include "records/conhecimentos_autorizados.h"
#include "records/fila_email.h"

namespace operations {

namespace {

// Queues mail for a range of authorised CT-e chosen in a window. operacaoRegeracaoEnvio loops over
// the window's requests, either filling the boxes from a search or passing them to
// RegerarArquivoEnvioCTe, which validates them, asks for confirmation, queues the CT-e missing
// from the queue and starts the mailer. Its result decides what the window shows next: true
// empties the boxes, false keeps them for another try. When the window gives no more requests, the
// program ends.
std::string linhaConhecimento(const records::AutorizadoComEmail& conhecimento) {
    return " - Código: " + conhecimento.numero + "     Série: " + conhecimento.serie;
}

void mensagem(run::Execucao& execucao, std::string_view texto) {
    execucao.ui.mensagens.Mensagem(kTituloRegeracao, texto, ui::Botoes::Ok);
}

}  // namespace

// The backup address counts as a recipient: with both e-mails blank and a backup "b" the list is
// "b". The result is therefore empty only when all three are blank.
std::string destinatariosRegeracao(std::string_view email, std::string_view email2,
                                   std::string_view backup) {
    std::string lista = trim(email);
    if (!trim(email2).empty()) {
        lista += ";" + trim(email2);
    }
    if (!trim(backup).empty()) {
        lista += (lista.empty() ? "" : ";") + trim(backup);
    }
    return lista;
}

// Both ends of the range start at the run's bill: "123" and "1" give 123/1 to 123/1. A number
// containing "-" or a series that is just "-" leaves its boxes blank.
CamposRegeracao camposIniciais(std::string_view numero, std::string_view serie) {
    const std::string codigo =
        numero.find('-') == std::string_view::npos ? trim(numero) : std::string();
    const std::string serieInicial = trim(serie) == "-" ? std::string() : trim(serie);
    return {codigo, serieInicial, codigo, serieInicial};
}

// True also when the range holds no CT-e; false for refused boxes, a declined question or a
// failure while queuing.
bool RegerarArquivoEnvioCTe(run::Execucao& execucao, const CamposRegeracao& campos) {
    for (const std::string* caixa :
         {&campos.CodigoCTeIni, &campos.SerieIni, &campos.CodigoCTeFim, &campos.SerieFim}) {
        if (trim(*caixa).empty()) {
            mensagem(execucao, "É necessário preecher todos os campos!");
            return false;
        }
    }
    // Compared as numbers, because as text "9" would come after "10". Equal codes pass, which
    // allows a range of one bill.
    if (numeroDoTexto(campos.CodigoCTeFim) < numeroDoTexto(campos.CodigoCTeIni)) {
        mensagem(execucao, "O Código Inicial deve ser menor que o Código Final!");
        return false;
    }
    db::Backend& banco = *execucao.bancoDados;
    const db::Banco tipo = execucao.contexto.BancoDados;
    const std::vector<records::AutorizadoComEmail> conhecimentos = records::autorizadosComEmail(
        banco, campos.CodigoCTeIni, campos.CodigoCTeFim, campos.SerieIni);
    if (conhecimentos.empty()) {
        mensagem(execucao,
                 "Não foi encontrado nenhum CT-e autorizado para regerar o arquivo de envio!");
        return true;
    }
    std::string pergunta = "Confirma regerar os arquivos para os seguintes Conhecimentos?\r\n";
    for (const records::AutorizadoComEmail& conhecimento : conhecimentos) {
        pergunta += "\r\n" + linhaConhecimento(conhecimento);
    }
    // Nothing has been written yet, so declining leaves the queue as it was.
    if (!execucao.ui.mensagens.Mensagem(kTituloRegeracao, pergunta, ui::Botoes::SimNao)) {
        return false;
    }
    // CT-e without any address are collected here and told at the end, so that one of them does
    // not stop the others.
    std::string semEmail;
    // Shown while the rows are queued, with the item count; closed before the outcome is told.
    execucao.ui.espera.mostrar("Regerando Arquivo de Envio...", "");
    try {
        for (std::size_t indice = 0; indice < conhecimentos.size(); ++indice) {
            const records::AutorizadoComEmail& conhecimento = conhecimentos[indice];
            // The count starts at 1 and includes the CT-e skipped below: three items show 1 to 3
            // of 3.
            execucao.ui.espera.progresso(indice + 1, conhecimentos.size());
            // Checked for each CT-e just before its row would be written, so repeating a range
            // adds only what is still missing.
            if (records::emailNaFila(banco, conhecimento.codigoRegistro,
                                     conhecimento.serieRegistro)) {
                continue;
            }
            const std::string lista = destinatariosRegeracao(
                conhecimento.email, conhecimento.email2, execucao.configuracao.emailBackUP);
            if (lista.empty()) {
                semEmail += "\r\n" + linhaConhecimento(conhecimento);
            } else if (!GravarEmail(banco, tipo, conhecimento.numero, conhecimento.serie, lista,
                                    conhecimento.chave, execucao.ui.mensagens)) {
                // This return skips the close after the loop, so the window is closed here.
                execucao.ui.espera.fechar();
                // The queue refused the row and said why; the rows queued before it stay.
                return false;
            }
        }
    } catch (const std::exception& falha) {
        // Closed before the message, as on the other ways out.
        execucao.ui.espera.fechar();
        mensagem(execucao,
                 std::string("Ocorreu um erro ao regerar os arguivos! \r\rErro: ") + falha.what());
        // On DBF a failure ends the program after the message; on the other database the user goes
        // back to the filled boxes.
        if (tipo == db::Banco::Dbf) {
            platform::EncerrarPrograma();
        }
        return false;
    }
    execucao.ui.espera.fechar();
    // The rows just queued leave only with the mailer running.
    chamaDEDIDA(execucao.contexto, execucao.ui.mensagens);
    // The list of CT-e without e-mail takes the place of the success text, even though the others
    // were queued. The success text also appears when every CT-e was already in the queue.
    mensagem(execucao,
             semEmail.empty()
                 ? "Arquivos gerados com sucesso!!"
                 : "Os seguintes Conhecimentos abaixo não possuem e-mail: \r\n" + semEmail);
    return true;
}

void operacaoRegeracaoEnvio(run::Execucao& execucao, ui::JanelaRegeracao& janela) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    CamposRegeracao campos = camposIniciais(ctx.NumeroCTe, ctx.SerieCTe);
    // campos carries the contents of the boxes from one turn to the next: what it holds at the end
    // of a turn is what the window shows again.
    while (const auto pedido = janela.aguardar(campos)) {
        campos = pedido->campos;
        if (pedido->acao != ui::AcaoRegeracao::Confirmar) {
            const auto escolha =
                pesquisarConhecimentos(*execucao.bancoDados, ctx.BancoDados, execucao.ui.selecao,
                                       records::FiltroPesquisa::Transmitidos);
            if (escolha && pedido->acao == ui::AcaoRegeracao::PesquisarInicial) {
                // Choosing the start also sets the end, so the range begins as that single bill.
                campos = {escolha->numero, escolha->serie, escolha->numero, escolha->serie};
            } else if (escolha) {
                // Only the final number changes here; both series stay as they were in the boxes.
                campos.CodigoCTeFim = escolha->numero;
            }
            continue;
        }
        if (RegerarArquivoEnvioCTe(execucao, campos)) {
            campos = {};
        }
    }
    platform::EncerrarPrograma();
}

}  // namespace operations
