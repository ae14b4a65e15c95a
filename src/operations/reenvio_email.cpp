// Queues an authorised or cancelled CT-e's mail to its recipients again and starts the mailer.
#include "operations/reenvio_email.h"

#include <optional>
#include <vector>

#include "cte/builders/verificacao_email.h"
#include "mail/anexos_conhecimento.h"
#include "operations/fila_email.h"
#include "operations/texto_campo.h"
#include "records/fila_email.h"

namespace operations {

namespace {

// The addresses the CT-e check accepts; the refused ones are told in the memo.
std::string enderecosAceitos(const db::ResultSet& linha, ui::MainWindow& janela) {
    // EMAIL_DES is checked even when blank, whereas a blank EMAIL2_DES is left out of the list.
    std::vector<std::string> enderecos{trim(linha.text("EMAIL_DES"))};
    if (std::string segundo = trim(linha.text("EMAIL2_DES")); !segundo.empty()) {
        enderecos.push_back(std::move(segundo));
    }
    std::string aceitos;
    for (const std::string& endereco : enderecos) {
        const cte::builders::ResultadoEmail verificacao = cte::builders::verificarEmail(endereco);
        if (!verificacao.aceito) {
            janela.adicionarMemo(cte::builders::mensagemEmailInvalido(endereco, verificacao));
            continue;
        }
        // Two accepted addresses a and b give "a;b"; when the first is refused the list is just
        // "b", with no leading separator.
        aceitos += (aceitos.empty() ? "" : ";") + endereco;
    }
    return aceitos;
}

// The way out for failures found once the waiting window is open: it has to be closed here,
// because these paths never reach guardarMensagemResultado.
void falhar(ContextoReenvioEmail& contexto, std::string texto) {
    contexto.ui.espera.fechar();
    contexto.UltimaMensagem = std::move(texto);
    contexto.ui.principal.adicionarMemo(contexto.UltimaMensagem);
}

}  // namespace

// The checks run from the cheapest to know to the last needed: registration, bill, addresses,
// attachments, pending row. Each one that fails returns before GravarEmail, so an early exit has
// queued nothing.
void EnviarEmailCTe(ContextoReenvioEmail& contexto) {
    ui::MainWindow& janela = contexto.ui.principal;
    const records::LinhaConsulta registro =
        records::registroDoCTe(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe);
    if (!registro.encontrado) {
        contexto.UltimaMensagem =
            std::string(" ") + "Conhecimento Transporte não encontrado na base de dados.";
        janela.adicionarMemo(contexto.UltimaMensagem);
        return;
    }
    // The key and the cancelled flag come from the registration, not from the bill; they decide
    // which attachments are required and which texts are shown.
    const std::string chave = trim(registro.linha->text("CHAVE"));
    const bool cancelado = trim(registro.linha->text("CANCELADA")) == "S";

    records::FormaCurta conhecimento;
    // Only a failure of this query becomes a message; a db::Error from the other queries leaves
    // the function.
    try {
        conhecimento =
            records::exeSQLConhecimento(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe);
    } catch (const db::Error& falha) {
        contexto.UltimaMensagem = records::textoFalhaFormaCurta(falha.what());
        janela.adicionarMemo(contexto.UltimaMensagem);
        return;
    }
    // Without the bill there are no addresses: nothing was queued, so no success is claimed.
    if (!conhecimento.conhecimento.encontrado) {
        return;
    }
    // Opened only now, so the returns above have no window to close.
    contexto.ui.espera.mostrar(
        cancelado ? "Enviando Email (XML) Cancelado." : "Enviando Email (PDF - XML).", "");
    const std::string destinatarios = enderecosAceitos(*conhecimento.conhecimento.linha, janela);
    if (destinatarios.empty()) {
        falhar(contexto,
               " Nenhum e-mail válido do destinatário: o CT-e não foi colocado na fila de envio.");
        return;
    }
    // The mailer would keep a row it cannot send; the clerk can still fix a missing file now.
    if (const auto faltando = mail::anexoFaltando(
            mail::anexosDoConhecimento(contexto.CaminhoEmpresa, chave, cancelado))) {
        falhar(contexto,
               " O e-mail não foi colocado na fila de envio: arquivo não encontrado: " + *faltando);
        return;
    }
    std::string texto;
    // A second request for the same key adds no second row, but still goes on to start the mailer
    // so that the pending one can leave.
    if (records::emailPendente(contexto.banco, chave)) {
        texto = " O e-mail deste CT-e já está na fila de envio.";
    } else if (GravarEmail(contexto.banco, contexto.tipo, contexto.NumeroCTe, contexto.SerieCTe,
                           destinatarios, chave, contexto.ui.mensagens)) {
        texto = std::string(cancelado ? " CTe Cancelado: " : " CTe Autorizado: ") +
                "e-mail colocado na fila de envio para " + destinatarios + ".";
    } else {
        falhar(contexto, " Erro ao salvar o e-mail para o envio automático!");
        return;
    }
    // The function is tested first because calling an empty std::function throws. A mailer that
    // does not start only adds to the text: the row is already in the queue.
    if (contexto.iniciarDEDida && !contexto.iniciarDEDida()) {
        texto +=
            " O programa de e-mail não pôde ser iniciado: o e-mail fica na fila até a "
            "próxima vez que ele for iniciado.";
    }
    // This also closes the waiting window on the successful path.
    contexto.guardarMensagemResultado("  ", texto);
}

}  // namespace operations
