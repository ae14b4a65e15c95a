// The console stand-in for the windows: scripted answers, then the terminal, then no.
#include "ui/console/console_ui.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs the console user interface against string streams and compares what it prints with the
// expected text. Yes/no questions take their answer from a list given up front, then from typed
// lines if the terminal is enabled, and become no when neither has anything left. Titles, memo
// text and choices go to the output stream, while waiting, progress and error lines go to the
// warning stream. The Console struct ties one screen to its own streams, so no input or output
// carries over from one test to the next.
TEST(ParseRespostas, ListaDeSimENao) {
    EXPECT_EQ(ui::parseRespostas(""), std::vector<bool>{});
    EXPECT_EQ(ui::parseRespostas("S,n,s"), (std::vector<bool>{true, false, true}));
    // An unknown letter, an empty item on either side of a comma and a whole word each reject the
    // entire text. Only a fully empty text counts as an empty list.
    for (const char* invalida : {"X", "S,", ",S", "SIM"}) {
        EXPECT_THROW(ui::parseRespostas(invalida), std::invalid_argument) << invalida;
    }
}

struct Console {
    // The streams are declared before tela because members are built in declaration order and
    // tela's constructor is given these streams.
    std::istringstream entrada;
    std::ostringstream saida, avisos;
    ui::ConsoleUi tela;
    Console(std::vector<bool> respostas, bool terminal, const std::string& digitado)
        : entrada(digitado), tela({std::move(respostas), terminal}, entrada, saida, avisos) {}
    bool perguntar() { return tela.Mensagem("Pergunta", "Continuar?", ui::Botoes::SimNao); }
};

TEST(ConsoleUi, RespostasDaListaDepoisDoTerminalDepoisNao) {
    // The four calls share one list and one input stream, and each call uses up what it reads, so
    // their order decides the answers.
    Console c({true, false}, true, "x\ns\n");
    EXPECT_TRUE(c.perguntar());   // from the list
    EXPECT_FALSE(c.perguntar());  // from the list
    EXPECT_TRUE(c.perguntar());   // "x" is asked again, then "s"
    EXPECT_FALSE(c.perguntar());  // the terminal has nothing more: Não

    Console semTerminal({}, false, "s\n");
    EXPECT_FALSE(semTerminal.perguntar());  // nobody reads the terminal
}

TEST(ConsoleUi, JanelaPrincipalImprimeOMemoSoSeFoiMostrada) {
    Console c({}, false, "");
    c.tela.definirTitulo("QV CTe - Versão: 3.0.0.1");
    c.tela.adicionarMemo(" \r\n Parametro inválido.\r\n\r\n");
    // Closing before mostrar prints nothing but does not lose the memo: the second close prints it
    // whole.
    c.tela.aguardarFechamento();
    EXPECT_EQ(c.saida.str(), "");
    c.tela.mostrar();
    c.tela.aguardarFechamento();
    // Each \r\n comes out as \n. The memo's three lines, a single space, the indented message and
    // an empty line, all survive untrimmed.
    EXPECT_EQ(c.saida.str(), "=== QV CTe - Versão: 3.0.0.1 ===\n \n Parametro inválido.\n\n");
}

// The exchanged XML stays in the log folder: the pages, shown or hidden, print nothing.
TEST(ConsoleUi, PaginasXmlNaoImprimemNada) {
    Console c({}, false, "");
    c.tela.definirTitulo("QV CTe - Versão: 3.0.0.1");
    c.tela.mostrarConteudo(ui::PaginaXml::XmlEnviado, "<CTe/>");
    c.tela.definirPaginaVisivel(ui::PaginaXml::XmlRetorno, true);
    ui::ocultarPaginasDoEnvio(c.tela);
    c.tela.adicionarMemo("Erro ao enviar CTe nº 000101.");
    c.tela.mostrar();
    c.tela.aguardarFechamento();
    // The memo text was added without a line break and still ends with one.
    EXPECT_EQ(c.saida.str(), "=== QV CTe - Versão: 3.0.0.1 ===\nErro ao enviar CTe nº 000101.\n");
    EXPECT_EQ(c.avisos.str(), "");
}

// The view button is offered once the memo is shown, only while the button is there.
TEST(ConsoleUi, BotaoVisualizarPerguntadoAoFechar) {
    struct Caso {
        bool mostrada, botao, resposta;
        int execucoes;
        const char* pergunta;
    };
    // The last two rows hold a yes that must stay unused: if the question were asked anyway, the
    // action would run and the count would be 1 instead of 0.
    const Caso casos[] = {{true, true, true, 1, "Visualizar DACTe?"},
                          {true, true, false, 0, "Visualizar DACTe?"},
                          {true, false, true, 0, nullptr},
                          {false, true, true, 0, nullptr}};
    for (const Caso& caso : casos) {
        Console c({caso.resposta}, false, "");
        int execucoes = 0;
        c.tela.acaoVisualizar([&execucoes] { ++execucoes; });
        // The button label carries a shortcut mark and a line break. The question drops the & and
        // turns \r into a space, giving "Visualizar DACTe?".
        c.tela.botaoVisualizar(caso.botao, "&Visualizar\rDACTe");
        if (caso.mostrada) {
            c.tela.mostrar();
        }
        c.tela.aguardarFechamento();
        EXPECT_EQ(execucoes, caso.execucoes);
        // A null pergunta means no question is expected, so the search falls back to the bare word
        // and catches the question in any wording.
        EXPECT_EQ(
            c.saida.str().find(caso.pergunta ? caso.pergunta : "Visualizar") != std::string::npos,
            caso.pergunta != nullptr)
            << c.saida.str();
    }
}

TEST(ConsoleUi, EsperaEErrosVaoParaOsAvisos) {
    Console c({}, false, "");
    // With arguments, mostrar writes a waiting line to the warnings instead of showing the memo.
    // The trailing space of the second text is kept, hence the gap before the closing parenthesis.
    c.tela.mostrar("Enviando CT-e 000012", "Versão 3.0.0.1 - Homologação ");
    c.tela.progresso(2, 15);
    c.tela.erro("Erro na criação do arquivo");
    EXPECT_EQ(c.avisos.str(),
              "Aguarde: Enviando CT-e 000012 (Versão 3.0.0.1 - Homologação )\n"
              "Item 2 de 15\n"
              "ERRO: Erro na criação do arquivo\n");
    EXPECT_EQ(c.saida.str(), "");
}

TEST(ConsoleUi, EscolhaPeloNumeroDigitadoOuNenhuma) {
    const std::vector<std::string> opcoes = {"primeiro", "segundo"};
    struct Caso {
        bool terminal;
        const char* digitado;
        std::optional<std::size_t> escolha;
    };
    // The result is a zero-based index while the list is numbered from 1, so "2" gives 1. In the
    // second row 9 is out of range and x is no number, so both are passed over and "1" gives 0. An
    // empty line, the end of the input or a disabled terminal gives no choice.
    const Caso casos[] = {
        {true, "2\n", 1},         {true, "9\nx\n1\n", 0},       {true, "\n", std::nullopt},
        {true, "", std::nullopt}, {false, "1\n", std::nullopt},
    };
    for (const Caso& caso : casos) {
        Console c({}, caso.terminal, caso.digitado);
        EXPECT_EQ(c.tela.escolher("Certificados", opcoes), caso.escolha) << caso.digitado;
        // The numbered list is printed in all the cases, even when the terminal is disabled and
        // nobody can answer.
        EXPECT_NE(c.saida.str().find("=== Certificados ===\n1 - primeiro\n2 - segundo\n"),
                  std::string::npos);
    }
}

}  // namespace
