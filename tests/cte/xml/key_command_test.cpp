// cte-tool chave: checking and building keys, and error texts that say what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using testing_support::executarPrograma;

const std::string cteTool = std::string(QV_PROGRAM_DIR) + "/cte-tool";

struct CasoComando {
    std::vector<std::string> args;
    // In these cases 0 is success, 1 an invalid key or one that could not be generated, and 2 a
    // command line that cannot be used, such as a missing option or month 13.
    int status;
    const char* saida;  // exactly what goes to standard output
};

// For the first key the weighted sum is 509, which leaves 3 modulo 11, so the check digit is 11 -
// 3 = 8; the second case ends in 7 and must be told so. A CPF is padded with zeros on the left to
// the 14 places of a CNPJ: 11144477735 becomes 00011144477735. The code -2 yields eight zeros,
// whereas -3 is refused and prints no key.
TEST(CteToolChave, VerificarEMontar) {
    const CasoComando casos[] = {
        {{"chave", "verificar", "CTe35261211222333000181570010000001231123456788"},
         0,
         "Chave válida\n"},
        {{"chave", "verificar", "35261211222333000181570010000001231123456787"},
         1,
         "Chave inválida: Dígito verificador inválido: calculado 8, informado 7.\n"},
        {{"chave", "verificar", "123"},
         1,
         "Chave inválida: A chave de acesso deve ter 44 dígitos; tem 3.\n"},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "11.222.333/0001-81",
          "--serie", "1", "--numero", "123", "--codigo", "12345678"},
         0,
         "35261211222333000181570010000001231123456788\n"},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "12.ABC.345/01DE-35",
          "--serie", "1", "--numero", "123", "--codigo", "12345678"},
         0,
         "35261212ABC34501DE35570010000001231123456789\n"},
        {{"chave", "verificar", "35261212ABC34501DE35570010000001231123456789"},
         0,
         "Chave válida\n"},
        {{"chave", "montar", "--uf", "35", "--emissao", "2026-12", "--cnpj", "111.444.777-35",
          "--modelo", "57", "--serie", "920", "--numero", "55", "--tipo-emissao", "1", "--codigo",
          "87654321"},
         0,
         "35261200011144477735579200000000551876543210\n"},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "11222333000181",
          "--serie", "1", "--numero", "123", "--codigo", "-2"},
         0,
         "35261211222333000181570010000001231000000000\n"},
        // The key is shown even when the emitter's CNPJ makes it invalid.
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "11222333000182",
          "--serie", "1", "--numero", "1", "--codigo", "1"},
         1,
         "35261211222333000182570010000000011000000017\n"},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "11222333000181",
          "--serie", "1", "--numero", "1", "--codigo", "-3"},
         1,
         ""},
        {{"chave", "montar", "--uf", "XX", "--emissao", "2026-12", "--cnpj", "11222333000181",
          "--serie", "1", "--numero", "1"},
         2,
         ""},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-13", "--cnpj", "11222333000181",
          "--serie", "1", "--numero", "1"},
         2,
         ""},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "11222333000181",
          "--serie", "1x", "--numero", "1"},
         2,
         ""},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--serie", "1", "--numero", "1"},
         2,
         ""},
        {{"chave", "verificar"}, 2, ""},
        {{"chave"}, 2, ""},
    };
    for (const auto& caso : casos) {
        const auto resultado = executarPrograma(cteTool, caso.args);
        // Joins the arguments so that a failure shows which call it was.
        std::string chamada;
        for (const auto& arg : caso.args) {
            chamada += arg + " ";
        }
        // The program's error output is added to the message, as it usually explains an unexpected
        // status.
        EXPECT_EQ(resultado.status, caso.status) << chamada << resultado.err;
        // Compared whole, with the final newline. An empty expectation also proves that error text
        // stays out of standard output, where a script would take it for a key.
        EXPECT_EQ(resultado.out, caso.saida) << chamada;
    }
}

TEST(CteToolChave, MensagensDeErroDizemOQueEstaErrado) {
    struct Caso {
        std::vector<std::string> args;
        // Only a fragment is required, so the text around it may change without breaking the test.
        const char* trecho;
    };
    // Some cases hold two mistakes and fix which one is named: with CNPJ "1", the unknown state or
    // the unknown option must still be the one reported. The invalid CNPJ case complements the
    // test above, where the same command prints its key: the warning goes to the error output.
    const Caso casos[] = {
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "11222333000181",
          "--serie", "1", "--numero", "1", "--codigo", "-3"},
         "ERRO: Código Numérico inválido, Chave não Gerada"},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "11222333000182",
          "--serie", "1", "--numero", "1", "--codigo", "1"},
         "CNPJ do emitente inválido: 11222333000182."},
        {{"chave", "montar", "--uf", "XX", "--emissao", "2026-12", "--cnpj", "1", "--serie", "1",
          "--numero", "1"},
         "UF inválida para a chave: \"XX\""},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--cnpj", "1", "--serie", "1",
          "--numero", "1", "--lote", "2"},
         "Opção desconhecida: --lote"},
        {{"chave", "montar", "--uf", "SP", "--emissao", "2026-12", "--serie", "1", "--numero", "1"},
         "Falta a opção --cnpj"},
    };
    for (const auto& caso : casos) {
        const auto resultado = executarPrograma(cteTool, caso.args);
        EXPECT_NE(resultado.err.find(caso.trecho), std::string::npos) << resultado.err;
    }
}

// The code is drawn at random, so the whole key cannot be compared; the test checks the fixed
// part, the code and the check digit separately.
TEST(CteToolChave, CodigoSorteadoQuandoNaoInformado) {
    const auto resultado =
        executarPrograma(cteTool, {"chave", "montar", "--uf", "RS", "--emissao", "2026-01",
                                   "--cnpj", "11222333000181", "--serie", "2", "--numero", "9"});
    ASSERT_EQ(resultado.status, 0) << resultado.err;
    // 44 characters and a newline. It must be an assertion, because substr throws when its start
    // lies beyond the end of a shorter text.
    ASSERT_EQ(resultado.out.size(), 45u);
    // Everything before the code: 43, 2601, the CNPJ, 57, 002, 000000009 and emission type 1 make
    // 35 characters.
    EXPECT_EQ(resultado.out.substr(0, 35), "43260111222333000181570020000000091");
    // The eight digits of the code; all zeros is what an explicit -2 gives, so a drawn code must
    // differ.
    EXPECT_NE(resultado.out.substr(35, 8), "00000000");
    // Checks the digit computed over the drawn code. The output is passed on with its newline,
    // which the verification must tolerate.
    EXPECT_EQ(executarPrograma(cteTool, {"chave", "verificar", resultado.out}).out,
              "Chave válida\n");
}

}  // namespace
