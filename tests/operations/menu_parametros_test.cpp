// The operation list shown for code 99: its exact text and column alignment.
#include "operations/menu_parametros.h"

#include <gtest/gtest.h>

#include "platform/shutdown.h"
#include "ui/scripted/scripted_ui.h"

namespace {

// Checks the operation list as one exact string, then checks the window that shows it. Both tests
// build it from catalogoOperacoes, so a change to an operation's description or to the padding
// must be matched here.
TEST(MenuParametros, TextoExatoComColunasAlinhadas) {
    // The adjacent literals join into one string whose rows are separated by a carriage return
    // alone, with none after the last. Padding counts characters, not bytes: "Configuração CTe"
    // gets as many blanks as "Cria e Envia XML", both 16 characters long. Codes such as 8 are left
    // out of the list although the program runs them.
    const std::string esperado =
        "  1 - Cria e Envia XML                         \r"
        "  2 - Consulta CTe pelo recibo                 \r"
        "  3 - Consulta CTe pela chave                  \r"
        "  4 - Configuração CTe                         \r"
        "  5 - DACTe                                    \r"
        "  6 - Cancela CTe pelo xml                     \r"
        "  7 - Cancela CTe pelo Chave                   \r"
        "  9 - Envio de CTe Contingência                \r"
        " 11 - Visualizar Statuso do Web Service        \r"
        " 12 - Enviar EPEC para CTe                     \r"
        " 13 - Inutilizar Numeração do CTe              \r"
        " 14 - Regerar Arquivo de Envio para o DEDida   \r"
        " 15 - Consulta Protocolo do CTe (Site Receita) \r"
        " 16 - Consulta carregando o XML (em teste)     \r"
        " 17 - Reenviar o CTe                           \r"
        " 18 - Envio do CTe em Lote                     \r"
        " 21 - Carta de Correção - CTe                  \r"
        " 99 - Mostra estas informações                  ";
    EXPECT_EQ(operations::textoMenuParametros(operations::catalogoOperacoes()), esperado);
}

TEST(MenuParametros, JanelaComTituloEUmBotaoEOFimDaExecucao) {
    ui::ScriptedUi tela;
    // MenuParametros ends by throwing ProgramEnd, so it does not return to its caller. The window
    // must be recorded before the throw for the checks below to find it.
    EXPECT_THROW(operations::MenuParametros(operations::catalogoOperacoes(), tela),
                 platform::ProgramEnd);
    ASSERT_EQ(tela.mensagens.size(), 1u);
    EXPECT_EQ(tela.mensagens[0].titulo, "Parâmetros do CTe");
    EXPECT_EQ(tela.mensagens[0].botoes, ui::Botoes::Ok);
}

}  // namespace
