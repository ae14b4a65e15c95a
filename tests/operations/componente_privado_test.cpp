// The separate component some operations use: it checks against the company's own layout.
#include "operations/componente_privado.h"

#include <gtest/gtest.h>

#include <string>

#include "run/contexto_execucao.h"
#include "run/execucao.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

TEST(ComponentePrivado, SchemasDoLeiauteDaEmpresa) {
    for (const auto& [versao, pasta] : {std::pair{3.00, "/opt/QV/CTE/Schemas/V300/"},
                                        std::pair{4.00, "/opt/QV/CTE/Schemas/V400/"}}) {
        testing_support::PastaTemporaria raiz;
        testing_support::RelogioManual relogio{46000.0};
        ui::ScriptedUi tela;
        run::Configuracao configuracao;
        configuracao.leiaute.versao = versao;
        run::Execucao execucao{
            run::derivarContexto({"\\QV\\FIRMA01", "1", "101", "001"}, raiz.str(), "/opt/QV/CTE/"),
            configuracao, tela.port(), run::LogTempo(relogio, "", nullptr),
            run::LogEventos(relogio)};
        const auto componente = operations::ComponentePrivado(execucao);
        EXPECT_EQ(componente->Configuracoes.Arquivos.PathSchemas, pasta);
    }
}

}  // namespace
