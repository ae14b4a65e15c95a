// The open manifest that carries a bill, looked up before its cancellation.

#include <gtest/gtest.h>

#include "operations/cancelamento.h"
#include "records/banco/empresa_teste.h"

namespace {

using operations_teste::Alvo;
using operations_teste::EmpresaTeste;

// Checks operations::VinculoMDFe, which answers with the number and series of the open manifest
// that carries a bill, or with an empty string. Each case sets the company's manifest option,
// stores one manifest and one document row that points to it, and asks about bill 000101 of series
// 001. A last test asks the same of a DBF folder without the document table.
struct CasoManifesto {
    const char* nome;
    const char* cfgMdfe;   // DADOSSIS.CFG_MDFE
    const char* situacao;  // SIMDFE.STATUS
    int tipoDocumento;     // MDFEDOC.TP_DOC
    const char* serieDocumento;
    const char* esperado;
};

class VinculoMDFeTest : public ::testing::TestWithParam<std::tuple<Alvo, CasoManifesto>> {
  protected:
    void SetUp() override {
        if (const auto motivo = demo_testing::motivoParaPular(std::get<0>(GetParam()))) {
            GTEST_SKIP() << *motivo;
        }
        empresa_.emplace(std::get<0>(GetParam()));
    }

    std::optional<EmpresaTeste> empresa_;
};

TEST_P(VinculoMDFeTest, SoManifestoAbertoQueLevaOCTe) {
    const CasoManifesto& caso = std::get<1>(GetParam());
    db::Backend& banco = empresa_->banco();
    banco.execute("UPDATE DADOSSIS SET CFG_MDFE = ?", {std::string(caso.cfgMdfe)});
    // CODIGO_MD and SERIE_MD must equal the CODIGO_MD and SERIE of the SIMDFE row inserted below,
    // since those two values tie the document to its manifest.
    banco.execute(
        "INSERT INTO MDFEDOC (CODIGO_MD, SERIE_MD, COD_DOC, SERIE_DOC, TP_DOC) VALUES (?, ?, ?, ?, "
        "?)",
        {std::string("000000007"), std::string("002"), std::string("000101"),
         std::string(caso.serieDocumento), std::int64_t{caso.tipoDocumento}});
    banco.execute("INSERT INTO SIMDFE (CODIGO_MD, SERIE, STATUS) VALUES (?, ?, ?)",
                  {std::string("000000007"), std::string("002"), std::string(caso.situacao)});
    EXPECT_EQ(operations::VinculoMDFe(banco, "000101", "001"), caso.esperado);
}

// Autorizado is the base case. Each row with an empty result changes one value of it, so a failure
// points to the condition that was lost: the status, the document type, the document's series or
// the company's option.
const CasoManifesto kCasos[] = {
    {"Autorizado", "S", "A", 2, "001", "Código: 000000007 Série: 002"},
    {"Encerrando", "S", "E", 2, "001", "Código: 000000007 Série: 002"},
    {"Cancelado", "S", "C", 2, "001", ""},
    {"OutroTipoDeDocumento", "S", "A", 1, "001", ""},
    {"OutraSerie", "S", "A", 2, "002", ""},
    {"EmpresaSemMDFe", " ", "A", 2, "001", ""},
};

INSTANTIATE_TEST_SUITE_P(Casos, VinculoMDFeTest,
                         ::testing::Combine(::testing::ValuesIn(operations_teste::todosOsAlvos()),
                                            ::testing::ValuesIn(kCasos)),
                         [](const auto& caso) {
                             return demo_testing::nomeDoAlvo(std::get<0>(caso.param)) +
                                    std::string(std::get<1>(caso.param).nome);
                         });

TEST(VinculoMDFe, SemAsTabelasDoManifestoNaoHaVinculo) {
    EmpresaTeste empresa(Alvo::Dbf);
    // The tables are closed before their files are deleted, and a new back-end is opened only
    // afterwards, so that it starts from a folder where MDFEDOC does not exist.
    empresa.fecharDbf();
    std::filesystem::remove(empresa.empresa() / "MDFEDOC.DBF");
    std::filesystem::remove(empresa.empresa() / "MDFEDOC.CDX");
    db::dbf::DbfBackend banco(
        db::dbf::DbfFolders{empresa.empresa(), empresa.empresa().parent_path()});
    // A missing table has to read as no manifest and must not raise an error.
    EXPECT_EQ(operations::VinculoMDFe(banco, "000101", "001"), "");
}

}  // namespace
