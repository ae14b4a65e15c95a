// Operations 10, 11 and 13 end to end: the real VAREr2 on the demo company against the local
// authority, on the DBF tables and on a Firebird database. What the voiding writes to the DBF
// tables is read back by Debian's python3-dbf.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "integration/teste_varer2.h"
#include "platform/ini_file.h"
#include "records/banco/empresa_teste.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;
using testing_support::BaseDemo;

// Drives the program through its console and checks three things after each run: the printed text,
// the bill's status in SICRTC and the rows of SICTEINU. A test may first change the ground with a
// scenario file, an SQL update or an ini setting, which has to happen before the run that should
// see it. Voiding runs feed typed answers, one a line, and an empty answer keeps the value the
// program proposes. The fixture installs a fresh demo company for each test, so row counts are
// absolute and no test depends on another.
constexpr const char* kJustificativa = "Numeracao pulada por falha no sistema";

// Adds two readers of the host's tables to the shared fixture. Both open their own connection at
// each call, so they show what is stored at that moment and must be called after the run they
// check.
class StatusInutilizacaoVarer2 : public testing_support::TesteVarer2 {
  protected:
    // A bill with no status yields an empty string, while a missing bill yields "(sem linha)", so
    // a test expecting "" cannot pass because the row is absent.
    std::string situacao(const std::string& numero) const {
        auto linha =
            banco()->select("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = ?", {numero});
        return linha->next() ? trim(linha->text("SITUAC_CTE")) : "(sem linha)";
    }

    // The voided ranges as the host's other programs read them: python3-dbf on DBF, one
    // line per row with its range, series, year, model, reason, environment and protocol.
    std::vector<std::string> inutilizacoes() const {
        std::vector<std::string> linhas;
        if (dbf()) {
            std::istringstream json(
                operations_teste::lerComPython(pastaEmpresa() / "SICTEINU.DBF"));
            for (std::string linha; std::getline(json, linha);) {
                linhas.push_back(linha);
            }
            return linhas;
        }
        auto rs = banco()->select(
            "SELECT CODCTE_INI, CODCTE_FIM, SERIE_CTE, ANO, MODELOCTE, MOTIVO, AMBIENTE, "
            "PROTOCOLO, VERSAO, HORA, DT_INUT, USUARIO FROM SICTEINU");
        while (rs->next()) {
            std::string linha;
            // Each value is closed by ";" so that a search for "CODCTE_INI=000103;" matches the
            // whole value and not just its beginning.
            for (const char* campo :
                 {"CODCTE_FIM", "CODCTE_INI", "SERIE_CTE", "ANO", "MODELOCTE", "MOTIVO", "AMBIENTE",
                  "PROTOCOLO", "VERSAO", "HORA", "USUARIO"}) {
                linha += std::string(campo) + "=" + trim(rs->text(campo)) + ";";
            }
            // The date may be null, and then the label stands without a value; otherwise only the
            // year is kept.
            const auto data = rs->date("DT_INUT");
            linha += data ? "DT_INUT=" + std::to_string(data->year) : "DT_INUT=";
            linhas.push_back(linha);
        }
        return linhas;
    }
};

TEST_P(StatusInutilizacaoVarer2, StatusEmOperacaoRelatadoNoMemo) {
    // The average time set here must come back in the memo: TempoMedio=3 is expected below as 3
    // followed by a double quote.
    cenario("[Cenario]\nTempoMedio=3\n");
    const std::string saida = executar("10", "000101");
    // The runs of blanks belong to the expected text, since the search is for the exact
    // characters.
    for (const char* linha :
         {"            STATUS SERVIÇO CTE", "Ambiente            : 2-", "Status Servidor    : 107",
          "Motivo                : Serviço em Operação", "UF                      : 35",
          "Tempo Médio       : 3\"", "Verificando Web Service - SP"}) {
        EXPECT_NE(saida.find(linha), std::string::npos) << linha << "\n" << saida;
    }
    // The date depends on the run, so only its shape is checked.
    EXPECT_TRUE(std::regex_search(saida, std::regex("Data Recebimento: \\d\\d/\\d\\d/\\d{4} ")))
        << saida;
}

TEST_P(StatusInutilizacaoVarer2, ServidorForaDoArAvisaNoMemo) {
    cenario("[Cenario]\nCTeStatusServico=http-500\n");
    const std::string saida = executar("10", "000101");
    EXPECT_NE(saida.find("Não foi possível conectar com Web Service (Servidor fora do ar)"),
              std::string::npos)
        << saida;
    EXPECT_NE(saida.find("Inativo ou Inoperante tente novamente."), std::string::npos) << saida;
    // The status heading must be absent too: a failed call may not look like an answered one.
    EXPECT_EQ(saida.find("STATUS SERVIÇO CTE"), std::string::npos) << saida;
}

TEST_P(StatusInutilizacaoVarer2, JanelaDeStatusMostraOResumoEEncerra) {
    // No bill number is passed, and no scenario is written, so the average time of 1 is the
    // authority's own default. The call also expects exit status 0, which shows that the program
    // ended by itself.
    const std::string saida = executar("11", "");
    EXPECT_NE(saida.find("Status Código: 107"), std::string::npos) << saida;
    EXPECT_NE(saida.find("Status Descrição: Serviço em Operação"), std::string::npos) << saida;
    EXPECT_NE(saida.find("Tempo Médio: 1"), std::string::npos) << saida;
}

TEST_P(StatusInutilizacaoVarer2, InutilizacaoAceitaGravaAFaixaEMarcaOConhecimento) {
    // The five answers are first number, blank, last number, blank and justification. With the
    // first four left empty, the range is the bill given on the command line, 000103 to 000103.
    const std::string saida =
        executar("13", "000103", {}, std::string("\n\n\n\n") + kJustificativa + "\n");
    ASSERT_NE(saida.find("Numeração Inutilizada com sucesso!"), std::string::npos) << saida;
    // Only the voided number may change: its neighbours keep what they had, blank for 000102 and
    // "T" for 000104.
    EXPECT_EQ(situacao("000103"), "I");
    EXPECT_EQ(situacao("000102"), "");
    EXPECT_EQ(situacao("000104"), "T");

    const std::vector<std::string> linhas = inutilizacoes();
    ASSERT_EQ(linhas.size(), 1u) << saida;
    const std::string& linha = linhas[0];
    // The two back-ends give the same row in different forms, JSON with lower-case keys from the
    // DBF and NAME=value; from Firebird, so each needs its own expected pieces.
    const std::vector<std::string> esperados =
        dbf() ? std::vector<std::string>{"\"codcte_ini\": \"000103\"",
                                         "\"codcte_fim\": \"000103\"",
                                         "\"serie_cte\": \"001\"",
                                         "\"ano\": \"2026\"",
                                         "\"modelocte\": \"57\"",
                                         std::string("\"motivo\": \"") + kJustificativa + "\"",
                                         "\"ambiente\": \"N\"",
                                         "\"versao\": \"QV-S\"",
                                         "\"usuario\": \"\""}
              : std::vector<std::string>{
                    "CODCTE_INI=000103;", "CODCTE_FIM=000103;",
                    "SERIE_CTE=001;",     "ANO=2026;",
                    "MODELOCTE=57;",      std::string("MOTIVO=") + kJustificativa + ";",
                    "AMBIENTE=N;",        "VERSAO=QV-S;"};
    for (const std::string& esperado : esperados) {
        EXPECT_NE(linha.find(esperado), std::string::npos) << esperado << "\n" << linha;
    }
    // The protocol differs from run to run, so it is checked as exactly 15 digits, closed by the
    // quote or the semicolon.
    EXPECT_TRUE(std::regex_search(
        linha, std::regex(dbf() ? "\"protocolo\": \"\\d{15}\"" : "PROTOCOLO=\\d{15};")))
        << linha;
    EXPECT_TRUE(std::regex_search(linha, std::regex(dbf() ? "\"hora\": \"\\d\\d:\\d\\d:\\d\\d\""
                                                          : "HORA=\\d\\d:\\d\\d:\\d\\d;")))
        << linha;
    // The DBF row is expected with an empty user, as listed above, while the Firebird row must
    // carry a number of this form.
    if (!dbf()) {
        EXPECT_TRUE(std::regex_search(linha, std::regex("USUARIO=\\d{4}000\\d+;"))) << linha;
    }
    bool documento = false;
    // The search goes through all subfolders. If the folder itself does not exist, the iterator
    // throws and the test fails there.
    for (const auto& item :
         fs::recursive_directory_iterator(pastaEmpresa() / "CTE" / "CTE_INUTILIZADO")) {
        documento = documento || item.path().string().ends_with("-procInutCTe.xml");
    }
    EXPECT_TRUE(documento);

    // The same range again is refused before anything is sent.
    const std::string outra =
        executar("13", "000103", {}, std::string("\n\n\n\n") + kJustificativa + "\n");
    EXPECT_TRUE(std::regex_search(outra, std::regex("CTe: '000103' já foi inutilizado no dia "
                                                    "\\d\\d/\\d\\d/\\d{4}!")))
        << outra;
    // Still one row, so the refused repeat added nothing.
    EXPECT_EQ(inutilizacoes().size(), 1u);
}

TEST_P(StatusInutilizacaoVarer2, InutilizacaoRecusadaNaoGravaNada) {
    // The third answer replaces the proposed last number, making the range 000101 to 000102. Both
    // bills are marked, yet the range takes a single row, as the count at the end shows.
    const std::string primeira =
        executar("13", "000101", {}, std::string("\n\n000102\n\n") + kJustificativa + "\n");
    ASSERT_NE(primeira.find("Numeração Inutilizada com sucesso!"), std::string::npos) << primeira;
    EXPECT_EQ(situacao("000101"), "I");
    EXPECT_EQ(situacao("000102"), "I");

    // The authority already holds part of this range.
    const std::string saida =
        executar("13", "000102", {}, std::string("\n\n000103\n\n") + kJustificativa + "\n");
    EXPECT_NE(saida.find(" Status: 682"), std::string::npos) << saida;
    EXPECT_NE(saida.find(" Código Inicial: 000102"), std::string::npos) << saida;
    EXPECT_NE(saida.find(" Código Final: 000103"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("Numeração Inutilizada com sucesso!"), std::string::npos) << saida;
    // 000103 was free, but it shares the refused range and so must stay unmarked.
    EXPECT_EQ(situacao("000103"), "");
    EXPECT_EQ(inutilizacoes().size(), 1u);
}

// A range holding a used number is refused before the authority is asked: 000110 is
// authorised with its registration; 000103 is marked authorised on the bill only.
TEST_P(StatusInutilizacaoVarer2, FaixaComCTeAutorizadoERecusada) {
    banco()->execute("UPDATE SICRTC SET SITUAC_CTE = 'A' WHERE CODIGO_CRT = '000103'");
    // Each string becomes the first three answers. In the first range 000110 lies strictly between
    // the ends, so looking at the end numbers alone would not refuse it; the second range is the
    // single number 000103.
    for (const char* faixa : {"000109\n\n000111", "000103\n\n000103"}) {
        SCOPED_TRACE(faixa);
        // The typed first number takes the place of the bill 000101 given on the command line.
        const std::string saida =
            executar("13", "000101", {}, std::string(faixa) + "\n\n" + kJustificativa + "\n");
        EXPECT_NE(saida.find("Não é permitido inutilizar CT-e autorizado ou registrado!"),
                  std::string::npos)
            << saida;
        EXPECT_EQ(saida.find("Numeração Inutilizada com sucesso!"), std::string::npos) << saida;
    }
    EXPECT_EQ(situacao("000109"), "");
    EXPECT_EQ(situacao("000110"), "A");
    EXPECT_TRUE(inutilizacoes().empty());
}

// Layout 4.00 has no voiding service: the operation says so and leaves everything as it was.
TEST_P(StatusInutilizacaoVarer2, Leiaute400NaoTemInutilizacao) {
    // The setting must be in the company's ini before the program starts. The answers are those of
    // the range accepted in InutilizacaoRecusadaNaoGravaNada, so the layout is what makes the
    // outcome differ.
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "VersaoLayout", "4.00");
    const std::string saida =
        executar("13", "000101", {}, std::string("\n\n000102\n\n") + kJustificativa + "\n");
    EXPECT_NE(saida.find("O leiaute 4.00 do CT-e não tem o serviço de inutilização de numeração."),
              std::string::npos)
        << saida;
    EXPECT_NE(saida.find("Nada foi enviado à SEFAZ nem gravado."), std::string::npos) << saida;
    EXPECT_EQ(saida.find("Numeração Inutilizada com sucesso!"), std::string::npos) << saida;
    EXPECT_EQ(situacao("000101"), "");
    EXPECT_EQ(situacao("000102"), "");
    EXPECT_TRUE(inutilizacoes().empty());
}

// Each test above runs once per back-end listed, and nomeDaBase puts the back-end's name at the
// end of the test's name. Neither value needs the private server, so these runs are not skipped
// for lack of one.
INSTANTIATE_TEST_SUITE_P(Bases, StatusInutilizacaoVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird),
                         testing_support::nomeDaBase);

}  // namespace
