// The DACTE printed through a real CUPS scheduler, read back from its queue with the copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dacte/dacte_fr.h"
#include "dacte/dacte_test_apoio.h"
#include "report/report_error.h"
#include "support/cte_exemplos.h"
#include "support/cups_privado.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PastaTemporaria;

const testing_support::RelogioManual kRelogio(platform::encodeDateTime({2026, 12, 14, 9, 0, 0}));

// Builds a renderer that sends straight to the named queue. The template is written into the given
// folder and the renderer keeps its path, so the folder must live until the print is done.
dacte::CTeDACTEFR renderizador(const PastaTemporaria& pasta, const std::string& impressora,
                               int copias) {
    dacte::CTeDACTEFR dacte(kRelogio);
    dacte.FastFile = (pasta.caminho() / "DACTE_3_02.fr3").string();
    testing_support::gravarArquivo(dacte.FastFile, dacte_teste::modeloEmbutido("DACTE_3_02.fr3"));
    dacte.MostrarPreview = false;
    dacte.Impressora = impressora;
    dacte.NumCopias = copias;
    return dacte;
}

TEST(DacteImpressora, ChegaAFilaComAsCopiasConfiguradas) {
    // CUPS_SERVER points the CUPS client library at this scheduler's socket, and must be set
    // before the print or the job would go to the machine's own queues. It holds for the whole
    // process, so each test sets it again.
    testing_support::CupsPrivado cups;
    ::setenv("CUPS_SERVER", cups.socket().c_str(), 1);
    const PastaTemporaria pasta;
    dacte::CTeDACTEFR dacte = renderizador(pasta, cups.fila(), 3);
    const cte::model::CTe cte = dacte_teste::cteDeTeste();
    dacte.ImprimirDACTE(&cte);

    const std::vector<testing_support::TrabalhoImpresso> trabalhos = cups.trabalhos();
    // The copies travel as a setting of the job: three copies are one job marked 3, not three
    // jobs.
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos[0].copias, 3);
    const std::string impresso = (pasta.caminho() / "impresso.pdf").string();
    testing_support::gravarArquivo(impresso, trabalhos[0].documento);
    // With spaces removed, the key matches even though it is printed in groups of four.
    const std::string texto =
        dacte_teste::semEspacos(report_oracle::run("/usr/bin/pdftotext", {"-raw", impresso, "-"}));
    EXPECT_NE(texto.find("35261223456789000195570010000001011246813574"), std::string::npos)
        << texto;
    EXPECT_NE(texto.find("DACTE"), std::string::npos);
}

TEST(DacteImpressora, FilaInexistenteEhUmErroQueDizOnome) {
    testing_support::CupsPrivado cups;
    ::setenv("CUPS_SERVER", cups.socket().c_str(), 1);
    const PastaTemporaria pasta;
    dacte::CTeDACTEFR dacte = renderizador(pasta, "NaoExiste", 1);
    try {
        const cte::model::CTe cte = dacte_teste::cteDeTeste();
        dacte.ImprimirDACTE(&cte);
        FAIL() << "imprimiu numa fila que não existe";
    } catch (const report::ReportError& erro) {
        EXPECT_STREQ(erro.what(), "Impressora \"NaoExiste\" não encontrada.");
    }
    // The unknown queue must fail before a job is created, so nothing may be waiting in the
    // scheduler afterwards.
    EXPECT_TRUE(cups.trabalhos(1, std::chrono::seconds(1)).empty());
}

}  // namespace
