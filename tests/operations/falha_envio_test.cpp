// The text a failed transmission leaves, by cause: the host's own texts and ours for the same
// causes give the same message.

#include "operations/falha_envio.h"

#include <gtest/gtest.h>

namespace operations {
namespace {

// These tests pin down, character by character, the messages built by mensagemFalhaTransmissao and
// mensagemFalhaCriacao. Each row of casos carries a failure text, a status, a reason and the full
// message expected for bill 000101, and one parameterized test runs every row. A plain test covers
// failures while the document is created, whose layout differs slightly. kRede is shared by the
// two timeout rows and must stay defined above the table, which copies it during static
// initialization.
const std::string kRede =
    "Erro ao enviar CTe nº 000101.\r\n\r\nFalha de conexão com o Web Service ou problema de "
    "Conexão/Rede.\r\n\r\nCausa provável: Não houve retorno ou resposta do Web Service.\r\n";

// falha is the raw failure text, line breaks and outer blanks included, while codigoStatus and
// motivo hold what the answer said. Rows with no answer status use 0 and an empty motivo.
struct Caso {
    const char* descricao;
    const char* falha;
    int codigoStatus;
    const char* motivo;
    std::string esperado;
};

// Small differences between rows are deliberate. The unresolved-name message has a capital
// "Problema", a blank between its line breaks and no final line break, so kRede cannot replace it.
// Rejections open with a line break and take their text from motivo, not falha: "Duplicidade" with
// 204 gives "204 - Duplicidade de CT-e". A "Rejeicao: " prefix is dropped and a period is added,
// as in the 217 row.
const Caso casos[] = {
    {"tempo do sistema", "  O tempo limite da operação foi atingido\r\n", 0, "", kRede},
    {"tempo do nosso transporte",
     "\r\nErro Interno: 28\r\nErro HTTP: 0\r\nURL: https://127.0.0.1:1/H/x\r\nTempo limite de "
     "5000 ms esgotado sem resposta do servidor",
     0, "", kRede},
    {"lote em processamento", "Lote em processamento", 105, "Lote em processamento",
     "Erro ao enviar CTe nº 000101.\r\n\r\nCódigo de retorno: 105 - Lote em processamento, "
     "aguarde alguns instantes e reenvie o CTe.\r\n \r\nVerifique se o CTe foi autorizado, no "
     "botão + Opções > Consultar CTe pela Chave."},
    {"nome não resolvido do sistema",
     "\r\nO nome ou o endereço do servidor não pôde ser resolvido\r\n", 0, "",
     "Erro ao enviar CTe nº 000101.\r\n\r\nFalha de conexão com o Web Service ou Problema de "
     "Conexão/Rede.\r\n \r\nCausa provável: Não houve retorno ou resposta do Web Service."},
    {"nome não resolvido do nosso transporte",
     "Erro Interno: 6\r\nErro HTTP: 0\r\nURL: https://x/\r\nServidor não encontrado", 0, "",
     "Erro ao enviar CTe nº 000101.\r\n\r\nFalha de conexão com o Web Service ou Problema de "
     "Conexão/Rede.\r\n \r\nCausa provável: Não houve retorno ou resposta do Web Service."},
    {"sem status", " Certificado vencido ", 0, "",
     "Erro ao enviar o CTe nº 000101.\r\n\r\nCertificado vencido"},
    {"rejeição com prefixo", "101->217-Rejeicao: CT-e nao consta na base", 217,
     "Rejeicao: CT-e nao consta na base",
     "\r\nErro ao enviar CTe nº 000101.\r\n\r\nCódigo de Retorno: 217 - CT-e nao consta na "
     "base."},
    {"rejeição sem prefixo", "Duplicidade", 204, "Duplicidade de CT-e",
     "\r\nErro ao enviar CTe nº 000101.\r\n\r\nCódigo de Retorno: 204 - Duplicidade de CT-e"},
    // "Lote em processamento" only counts as the whole text.
    {"processamento dentro de outra frase", "Lote em processamento demorado", 0, "",
     "Erro ao enviar o CTe nº 000101.\r\n\r\nLote em processamento demorado"},
};

class FalhaEnvio : public ::testing::TestWithParam<Caso> {};

TEST_P(FalhaEnvio, TextoPelaCausa) {
    const Caso& caso = GetParam();
    EXPECT_EQ(mensagemFalhaTransmissao("000101", caso.falha, caso.codigoStatus, caso.motivo),
              caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, FalhaEnvio, ::testing::ValuesIn(casos),
                         [](const ::testing::TestParamInfo<Caso>& parametro) {
                             std::string nome;
                             // GoogleTest names may hold only ASCII letters, digits and
                             // underscores, so "lote em processamento" becomes
                             // "lote_em_processamento". An accented letter is several bytes in
                             // UTF-8 and gives one underscore per byte. The cast matters because
                             // std::isalnum is undefined for negative char values.
                             for (const char c : std::string(parametro.param.descricao)) {
                                 nome += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return nome;
                         });

TEST(FalhaCriacao, TempoEOutraFalha) {
    // At creation, a timeout puts one line break after the first line, where kRede has two.
    EXPECT_EQ(mensagemFalhaCriacao("000101", "O tempo limite da operação foi atingido"),
              "Erro ao enviar CTe nº 000101.\r\nFalha de conexão com o Web Service ou problema "
              "de Conexão/Rede.\r\n\r\nCausa provável: Não houve retorno ou resposta do Web "
              "Service.\r\n");
    // Any other creation failure keeps its own text after "Erro ao enviar CTe", without the "o"
    // that a transmission failure with no status has.
    EXPECT_EQ(mensagemFalhaCriacao("000101", "Tabela SICRTC não encontrada"),
              "Erro ao enviar CTe nº 000101.\r\n\r\nTabela SICRTC não encontrada");
}

}  // namespace
}  // namespace operations
