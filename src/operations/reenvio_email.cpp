// Prepares an authorised or cancelled CT-e's mail to its recipients again.
#include "operations/reenvio_email.h"

#include <exception>
#include <vector>

#include "cte/builders/verificacao_email.h"
#include "operations/texto_campo.h"

namespace operations {

void EnviarEmailEndereco(ContextoReenvioEmail& contexto, std::string_view endereco,
                         std::string_view chave, bool cancelado) {
    // Closes the waiting window left open by EnviarEmailCTe before showing the one that names this
    // address.
    contexto.ui.espera.fechar();
    contexto.ui.espera.mostrar("Enviando arquivo para e-mail\r\n" + std::string(endereco), "");
    // Calling an empty std::function would throw, so without a callback the step just shows and
    // closes its window. If the callback throws, the closing call below is skipped and
    // EnviarEmailCTe closes the window in its handler.
    if (contexto.prepararDocumento) {
        contexto.prepararDocumento(
            contexto.CaminhoEmpresa + "CTe/XML/" + std::string(chave) + "-cte.xml", cancelado);
    }
    contexto.ui.espera.fechar();
}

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
    const std::string chave = trim(registro.linha->text("CHAVE"));
    const bool cancelado = trim(registro.linha->text("CANCELADA")) == "S";

    records::FormaCurta conhecimento;
    // The registration query above stays outside this block, so its db::Error reaches the caller,
    // while a failure here ends as the run's message.
    try {
        conhecimento =
            records::exeSQLConhecimento(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe);
    } catch (const db::Error& falha) {
        contexto.UltimaMensagem = records::textoFalhaFormaCurta(falha.what());
        janela.adicionarMemo(contexto.UltimaMensagem);
        return;
    }
    // Without the bill there are no addresses: nothing was prepared, so no success is claimed.
    if (!conhecimento.conhecimento.encontrado) {
        return;
    }
    contexto.ui.espera.mostrar(
        cancelado ? "Enviando Email (XML) Cancelado." : "Enviando Email (PDF - XML).", "");
    const db::ResultSet& linha = *conhecimento.conhecimento.linha;
    // The first address goes in even when blank and is left to the e-mail check; the second is
    // added when it holds text.
    std::vector<std::string> enderecos{trim(linha.text("EMAIL_DES"))};
    if (std::string segundo = trim(linha.text("EMAIL2_DES")); !segundo.empty()) {
        enderecos.push_back(std::move(segundo));
    }
    for (const std::string& endereco : enderecos) {
        const cte::builders::ResultadoEmail verificacao = cte::builders::verificarEmail(endereco);
        // A refused address is noted in the memo and does not stop the next one from being tried.
        if (!verificacao.aceito) {
            janela.adicionarMemo(cte::builders::mensagemEmailInvalido(endereco, verificacao));
            continue;
        }
        // The first failed preparation ends the operation: a remaining address is not tried and
        // the closing success message is not reached.
        try {
            EnviarEmailEndereco(contexto, endereco, chave, cancelado);
        } catch (const std::exception& falha) {
            // A CT-e whose XML cannot be prepared was not sent: say why instead of success.
            contexto.ui.espera.fechar();
            contexto.UltimaMensagem = falha.what();
            janela.adicionarMemo(contexto.UltimaMensagem);
            return;
        }
    }
    contexto.guardarMensagemResultado("  ", " CTe Autorizado e Enviado com sucesso!");
}

}  // namespace operations
