// cte-tool dacte: PDFs named by key, chosen output and template, wrong calls refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cte/xml/cte_writer.h"
#include "dacte/dacte_test_apoio.h"
#include "support/cte_exemplos.h"
#include "support/fuso_fixo.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::executarPrograma;
using testing_support::PastaTemporaria;

// Runs the built cte-tool as a separate process and judges it from outside: by exit status,
// standard output, standard error and the text read back from the PDF it leaves. Each test works
// in its own PastaTemporaria, where its outputs and any input made on the spot are kept. The
// successful runs assert the status before the PDF is opened, so a failed run reports the tool's
// own error text. One test first writes its XML with CTeW, which checks writer and tool against
// each other; the last one covers the refused calls.
const std::string kCteTool = std::string(QV_PROGRAM_DIR) + "/cte-tool";
const fs::path kFixtures = fs::path(QV_SOURCE_DIR) / "tests/cte/xml/fixtures";
const std::string kChaveAssinado = "35261223456789000195570010000002021246813570";
const std::string kChaveOS = "35261223456789000195670010000001081357924688";

// Removing the spaces makes the search independent of how the layout extraction spaces the glyphs.
// Expected strings must therefore be written without spaces or go through semEspacos too.
std::string textoDoPdf(const std::string& pdf) {
    return dacte_teste::semEspacos(report_oracle::layoutText(pdf));
}

// Without -o each DACTE lands in the current folder under its key.
TEST(CteToolDacte, GravaNaPastaAtualComONomeDaChave) {
    const PastaTemporaria pasta;
    // env -C changes the folder for the child only, so the test process keeps its own. A relative
    // program or XML path would be resolved from the temporary folder.
    const auto saida =
        executarPrograma("/usr/bin/env", {"-C", pasta.str(), kCteTool, "dacte",
                                          (kFixtures / "cte_rodoviario_assinado.xml").string()});
    ASSERT_EQ(saida.status, 0) << saida.err;
    const std::string pdf = (pasta.caminho() / (kChaveAssinado + "-cte.pdf")).string();
    // An exact comparison: the tool prints the full path of the PDF and a line break, and anything
    // else on standard output fails the test.
    EXPECT_EQ(saida.out, pdf + "\n");
    const std::string texto = textoDoPdf(pdf);
    // The document number as it stands in the key: after 57 (model) and 001 (series) come the nine
    // digits 000000202, printed in groups of three.
    EXPECT_NE(texto.find("000.000.202"), std::string::npos);
    EXPECT_NE(texto.find("CT-esemAutorizaçãodeUsodaSEFAZ"), std::string::npos);
}

TEST(CteToolDacte, ProcessadoComSaidaEModeloEscolhidos) {
    const PastaTemporaria pasta;
    const std::string xml = (kFixtures / "cte_os_processado.xml").string();
    const std::string pdf = (pasta.caminho() / "os.pdf").string();
    auto saida = executarPrograma(kCteTool, {"dacte", xml, "-o", pdf});
    ASSERT_EQ(saida.status, 0) << saida.err;
    std::string texto = textoDoPdf(pdf);
    EXPECT_NE(texto.find("DACTEOS"), std::string::npos);
    EXPECT_NE(texto.find(dacte_teste::semEspacos(
                  "3526 1223 4567 8900 0195 6700 1000 0001 0813 5792 4688")),
              std::string::npos);
    EXPECT_NE(texto.find("PROTOCOLODEAUTORIZAÇÃODEUSO"), std::string::npos);

    const fs::path modelo = pasta.caminho() / "DACTE_OS_Rascunho.fr3";
    // The option --modelo takes a path, so the embedded template is first written to disk.
    testing_support::gravarArquivo(modelo, dacte_teste::modeloEmbutido("DACTE_OS_Rascunho.fr3"));
    // The output path is the same as before, so the draft phrase is found only if this run
    // replaces the first PDF.
    saida = executarPrograma(kCteTool, {"dacte", xml, "-o", pdf, "--modelo", modelo.string()});
    ASSERT_EQ(saida.status, 0) << saida.err;
    texto = textoDoPdf(pdf);
    EXPECT_NE(texto.find("RASCUNHO.Nãotemvalidadefiscalejurídica."), std::string::npos);
}

using CteToolDacte400 = testing_support::ComFusoFixo;

// A 4.00 XML as the writer makes it, read back by the tool: the DACTE prints the IBS/CBS box
// and the document's own version.
TEST_F(CteToolDacte400, XMLDoLeiaute400ImprimeOIBSCBS) {
    struct Caso {
        const char* nome;
        cte::model::CTe documento;
        std::vector<std::string> textos;
    };
    // Not const, because leiaute400 changes each document. The amounts follow from the rates 0,10
    // and 0,90 checked below: 0.10% of 1,850.00 is 1.85 and 0.90% is 16.65; for 4,200.00 they are
    // 4.20 and 37.80.
    Caso casos[] = {
        {"cte", cte_exemplos::cteRodoviarioProcessado(), {"DACTE", "1.850,00", "1,85", "16,65"}},
        {"os", cte_exemplos::cteOS(), {"DACTEOS", "4.200,00", "4,20", "37,80"}},
    };
    for (Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const PastaTemporaria pasta;
        // Has to come before GerarXml, or the generated XML would not carry the 4.00 layout.
        cte_exemplos::leiaute400(caso.documento);
        cte::xml::CTeW escritor(caso.documento);
        escritor.GerarXml();
        const std::string xml = (pasta.caminho() / "cte400.xml").string();
        testing_support::gravarArquivo(xml, escritor.gerador.ArquivoFormatoXML);
        const std::string pdf = (pasta.caminho() / "cte400.pdf").string();
        const auto saida = executarPrograma(kCteTool, {"dacte", xml, "-o", pdf});
        ASSERT_EQ(saida.status, 0) << saida.err;
        const std::string texto = textoDoPdf(pdf);
        for (const std::string& esperado :
             dacte_teste::mais(caso.textos, {"INFORMAÇÕESRELATIVASAOIBSEÀCBS", "000/000001", "0,10",
                                             "0,90", "VALORTOTALDODOCUMENTO", "Versão4.00"})) {
            EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
        }
    }
}

TEST(CteToolDacte, ChamadasErradas) {
    const PastaTemporaria pasta;
    testing_support::gravarArquivo(pasta.caminho() / "nfe.xml", "<nfeProc><NFe/></nfeProc>");
    struct Caso {
        std::vector<std::string> args;
        int status;
        std::string erro;
    };
    // Status 2 goes with a malformed argument list, status 1 with a well-formed call whose file
    // can't be used. In the last case the XML is a good fixture, so the error has to come from the
    // template path.
    const Caso casos[] = {
        {{"dacte"}, 2, "Uso: cte-tool dacte"},
        {{"dacte", "a.xml", "b.xml"}, 2, "Uso: cte-tool dacte"},
        {{"dacte", "a.xml", "-o"}, 2, "Uso: cte-tool dacte"},
        {{"dacte", (pasta.caminho() / "nfe.xml").string()}, 1, "não contém CT-e nem CT-e OS"},
        {{"dacte", (kFixtures / "cte_os_processado.xml").string(), "--modelo",
          (pasta.caminho() / "falta.fr3").string()},
         1,
         "Caminho do arquivo de impressão do DACTE"},
    };
    for (const Caso& caso : casos) {
        const auto saida = executarPrograma(kCteTool, caso.args);
        EXPECT_EQ(saida.status, caso.status) << caso.args.back();
        EXPECT_NE(saida.err.find(caso.erro), std::string::npos) << saida.err;
    }
}

}  // namespace
