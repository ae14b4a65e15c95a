// The emitter's registration check: a full company passes, the last blank field is named.
#include "cte/builders/dados_empresa.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

// Each test blanks fields in a fresh copy of this company, so a message can come only from the
// fields it blanked.
DadosEmpresa empresaCompleta() {
    DadosEmpresa empresa;
    empresa.CGC = "23456789000195";
    empresa.EMPRESA = "TRANSPORTES DEMO LTDA";
    empresa.CEP = "01310100";
    empresa.ENDERECO = "AV PAULISTA";
    empresa.NUMERO = "1000";
    empresa.BAIRRO = "BELA VISTA";
    empresa.CIDADE = "SAO PAULO";
    empresa.UF = "SP";
    return empresa;
}

TEST(ValidaEmitente, CompleteEmitterHasNoLine) {
    EXPECT_EQ(ValidaEmitente(empresaCompleta()), "");
}

TEST(ValidaEmitente, OnlyTheLastBlankFieldIsNamed) {
    auto empresa = empresaCompleta();
    empresa.CEP = "";
    empresa.UF = "  ";
    // CEP is blank too, but the state is checked later and its message replaces the earlier one.
    // Two blanks count as empty, just like "". The four leading spaces belong to the message.
    EXPECT_EQ(ValidaEmitente(empresa), "    Estado inválido");

    empresa = empresaCompleta();
    empresa.NUMERO = " ";
    EXPECT_EQ(ValidaEmitente(empresa), "    Nº do Endereço inválido");

    empresa = empresaCompleta();
    empresa.CGC = "";
    EXPECT_EQ(ValidaEmitente(empresa), "    CNPJ-CPJ inválido");
}

}  // namespace
}  // namespace cte::builders
