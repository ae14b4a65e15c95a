// The VAREr2 program itself: operation list, introduction, first run, bad parameters.
#include <gtest/gtest.h>

#include <filesystem>

#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "operations/menu_parametros.h"
#include "platform/paths.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::executarPrograma;
using testing_support::lerArquivo;

// Each test runs the built program against a temporary root handed over in QVCTE_UNIDADE, then
// checks the exit status, the printed text and, where files matter, what is left under that root.
// The status is expected to be 0 even when the program refuses its parameters, so the text and the
// files are what tell one outcome from another.
const std::string kVarer2 = std::string(QV_PROGRAM_DIR) + "/VAREr2";

// A host installation root given to the program as its drive.
class Varer2Test : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so no test sees files another one left
    // under its root.
    testing_support::PastaTemporaria raiz;
    std::vector<std::string> ambiente() const { return {"QVCTE_UNIDADE=" + raiz.str()}; }
    testing_support::Saida executar(const std::vector<std::string>& args) const {
        return executarPrograma(kVarer2, args, ambiente());
    }
};

TEST_F(Varer2Test, ListaDeOperacoesSemTocarArquivos) {
    for (const char* pedido : {"99", "?"}) {
        const auto saida = executar({pedido});
        EXPECT_EQ(saida.status, 0);
        std::string lista = operations::textoMenuParametros(operations::catalogoOperacoes());
        // The menu text separates lines with '\r' and the console prints '\n'. The swap is one for
        // one, so it keeps the length of the text.
        for (auto& c : lista) {
            c = c == '\r' ? '\n' : c;
        }
        EXPECT_EQ(saida.out, "=== Parâmetros do CTe ===\n" + lista + "\n[Ok]\n") << pedido;
        // Asking for the list must not create even a folder: the root starts empty and has to stay
        // so.
        EXPECT_TRUE(fs::is_empty(raiz.caminho()));
    }
}

TEST_F(Varer2Test, SemParametrosMostraAIntroducao) {
    const auto saida = executar({});
    EXPECT_EQ(saida.status, 0);
    EXPECT_NE(saida.out.find("       CONHECIMENTO TRANSPORTE ELETRÔNICO\n"), std::string::npos);
    EXPECT_NE(saida.out.find("=== QV CTe - Versão: "), std::string::npos);
}

TEST_F(Varer2Test, PrimeiraExecucaoEOperacaoInvalida) {
    // The host's tables without the program's own files: start-up reads the emitter from them.
    demo::gravaInstalacaoDbf(raiz.caminho(), demo::EmpresaDemo());
    // Both are removed so that finding them again after the run proves that start-up created them.
    fs::remove(raiz.caminho() / "QV/FIRMA01/VeroviRI.ini");
    fs::remove_all(raiz.caminho() / "QV/FIRMA01/CTE");
    auto saida = executar({"\\QV\\FIRMA01", "1", "1", "1"});
    EXPECT_EQ(saida.status, 0);
    EXPECT_NE(
        lerArquivo(raiz.caminho() / "QV/FIRMA01/VeroviRI.ini").find("[NFE]\r\nemailBackUP=\r\n"),
        std::string::npos);
    // The mail queue's "CTE" folder comes first; the CT-e tree then finds it whatever its case.
    EXPECT_TRUE(platform::folderExists((raiz.caminho() / "QV/FIRMA01/CTe/XML/CCe").string()));
    EXPECT_TRUE(fs::exists(raiz.caminho() / "QV/FIRMA01/CTE/CTEENV.DBF"));

    // The second run uses the installation the first one completed, so only the operation "30" can
    // be what is refused.
    saida = executar({"\\QV\\FIRMA01", "30", "1", "1"});
    EXPECT_EQ(saida.status, 0);
    EXPECT_NE(saida.out.find("\n \n Parametro inválido. Favor entre em contato com o suporte\n"),
              std::string::npos)
        << saida.out;
}

TEST_F(Varer2Test, RespostasInvalidasSaoRecusadasComZero) {
    // The valid "99" after the bad option shows that the option is reported whatever operation
    // follows it, and on the error stream.
    const auto saida = executar({"--respostas=talvez", "99"});
    EXPECT_EQ(saida.status, 0);
    EXPECT_NE(saida.err.find("Resposta inválida em --respostas"), std::string::npos);
}

}  // namespace
