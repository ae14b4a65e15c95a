// The registration check of the parties: one warning block per faulty party.
#include "cte/builders/validacao_cadastro.h"

#include <gtest/gtest.h>

namespace cte::builders {
namespace {

// Nothing here is blank, so the unaltered party yields no warning, and a case blanks just the
// fields it wants reported.
CadastroParte completa() {
    return {.nome = "COMERCIAL ARAUCÁRIA LTDA",
            .cnpjCpf = "51987234000110",
            .uf = "PR",
            .cep = "80010-010",
            .cidade = "Curitiba",
            .bairro = "CENTRO",
            .numero = "700",
            .endereco = "RUA XV DE NOVEMBRO"};
}

struct CasoCadastro {
    const char* descricao;
    // A lambda without captures converts to this plain function pointer, so an alteration in the
    // table must not capture anything.
    void (*altera)(CadastroParte&);
    const char* esperado;
};

const CasoCadastro casos[] = {
    {"completa", [](CadastroParte&) {}, ""},
    {"rua e CNPJ em branco",
     [](CadastroParte& p) {
         // Two spaces and an empty string are both reported as invalid. The address comes before
         // the CNPJ-CPF in the message because the check has its own order, which the case with an
         // emptied party spells out from name to CNPJ-CPF.
         p.endereco = "  ";
         p.cnpjCpf = "";
     },
     "<REMETENTE> : COMERCIAL ARAUCÁRIA LTDA\r\n    Endereço  Inválido\r\n    CNPJ-CPF "
     "Inválido\r\n"},
    {"todos em branco, na ordem fixa", [](CadastroParte& p) { p = {}; },
     "<REMETENTE> : \r\n    Nome Inválido\r\n    Endereço  Inválido\r\n    Nº do Endereço "
     "Inválido\r\n    Bairro Inválido\r\n    Cidade Inválida\r\n    C.E.P Inválido\r\n    Estado "
     "Inválido\r\n    CNPJ-CPF Inválido\r\n"},
    {"tabulação conta como branco", [](CadastroParte& p) { p.uf = "\t"; },
     "<REMETENTE> : COMERCIAL ARAUCÁRIA LTDA\r\n    Estado Inválido\r\n"},
};

class ChecaCadastros : public testing::TestWithParam<CasoCadastro> {};

TEST_P(ChecaCadastros, AppendsOneBlockPerFaultyParty) {
    CadastroParte parte = completa();
    GetParam().altera(parte);
    // Starting from existing text shows that the check appends instead of overwriting. For a
    // complete party the expected piece is empty, so the message must come out unchanged.
    std::string mensagem = "antes\r\n";
    checaCadastros(mensagem, "REMETENTE", parte);
    EXPECT_EQ(mensagem, std::string("antes\r\n") + GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, ChecaCadastros, testing::ValuesIn(casos));

TEST(ChecaCadastrosRotulo, TrailingDashOfTheLabelStaysInsideTheBrackets) {
    CadastroParte parte = completa();
    parte.bairro = "";
    std::string mensagem;
    // Both calls write to the same message, so the two blocks must follow each other in call
    // order, each naming its own label.
    checaCadastros(mensagem, "EXPEDIDOR - ", parte);
    checaCadastros(mensagem, "RECEBEDOR - ", parte);
    EXPECT_EQ(mensagem,
              "<EXPEDIDOR - > : COMERCIAL ARAUCÁRIA LTDA\r\n    Bairro Inválido\r\n"
              "<RECEBEDOR - > : COMERCIAL ARAUCÁRIA LTDA\r\n    Bairro Inválido\r\n");
}

}  // namespace
}  // namespace cte::builders
