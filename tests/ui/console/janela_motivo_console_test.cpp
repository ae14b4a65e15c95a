// The reason window on a terminal: what closes it and what it returns.
#include "ui/console/janela_motivo_console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(JanelaMotivoConsole, LinhaVaziaOuFimDaEntradaFechamAJanela) {
    // Four calls share this input. The carriage return is dropped from the first line, the empty
    // line closes the second window, the last line counts without its line break, and the fourth
    // call finds the end.
    std::istringstream entrada("Valor do frete errado\r\n\nsobra");
    std::ostringstream saida;
    ui::JanelaMotivoConsole janela(entrada, saida);
    EXPECT_EQ(janela.aguardar("Titulo", "Restam 80 caracteres"), "Valor do frete errado");
    EXPECT_EQ(janela.aguardar("Titulo", "Restam 80 caracteres"), std::nullopt);
    EXPECT_EQ(janela.aguardar("Titulo", "Restam 80 caracteres"), "sobra");
    EXPECT_EQ(janela.aguardar("Titulo", "Restam 80 caracteres"), std::nullopt);
    EXPECT_NE(saida.str().find("Restam 80 caracteres"), std::string::npos);
}

}  // namespace
