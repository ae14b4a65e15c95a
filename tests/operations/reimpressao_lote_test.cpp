// The lot reprint filter: month ends, and what leaving each box adjusts and checks.
#include "operations/reimpressao_lote.h"

#include <gtest/gtest.h>

#include "ui/scripted/scripted_ui.h"

namespace {

using operations::FiltrosReimpressao;

TEST(UltimoDiaDoMes, PorMesEAno) {
    const std::pair<const char*, std::optional<std::string>> casos[] = {
        {"15/02/2024", "29/02/2024"}, {"01/02/2023", "28/02/2023"}, {"29/02/2000", "29/02/2000"},
        {"10/02/1900", "28/02/1900"}, {"31/12/2026", "31/12/2026"}, {"05/04/2026", "30/04/2026"},
        {"31/04/2026", std::nullopt}, {"2026-04-05", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [data, ultimo] : casos) {
        EXPECT_EQ(operations::ultimoDiaDoMes(data), ultimo) << data;
    }
}

// Leaving each box: what it changes and which box gets the focus back, with the warning.
TEST(SairDoFiltro, AjustaEConfereAsCaixas) {
    struct Caso {
        const char* descricao;
        FiltrosReimpressao antes;
        std::size_t caixa;
        FiltrosReimpressao depois;
        std::optional<std::size_t> foco;
        const char* aviso;  // nullptr: none
    };
    const Caso casos[] = {
        {"data inicial fecha o mês",
         {"15/02/2024", "", "", ""},
         0,
         {"15/02/2024", "29/02/2024", "", ""},
         std::nullopt,
         nullptr},
        {"data final antes da inicial",
         {"15/02/2024", "14/02/2024", "", ""},
         1,
         {"15/02/2024", "14/02/2024", "", ""},
         0,
         "Data Inicial maior que Data Final!"},
        {"data final em outro ano",
         {"15/12/2024", "10/01/2025", "", ""},
         1,
         {"15/12/2024", "10/01/2025", "", ""},
         std::nullopt,
         nullptr},
        {"data final sem inicial",
         {"", "14/02/2024", "", ""},
         1,
         {"", "14/02/2024", "", ""},
         0,
         "Data Inicial não informada!"},
        {"código inicial copiado",
         {"", "", "000101", "000200"},
         2,
         {"", "", "000101", "000101"},
         std::nullopt,
         nullptr},
        {"código final menor",
         {"", "", "000105", "000101"},
         3,
         {"", "", "000105", "000101"},
         2,
         "Código Inicial maior que o Código Final!"},
        {"código final sem inicial",
         {"", "", "", "000101"},
         3,
         {"", "", "", "000101"},
         2,
         "Código Inicial não informado!"},
        {"código final vazio",
         {"", "", "000105", ""},
         3,
         {"", "", "000105", ""},
         std::nullopt,
         nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        ui::ScriptedUi tela;
        FiltrosReimpressao filtros = caso.antes;
        EXPECT_EQ(operations::sairDoFiltro(filtros, caso.caixa, tela), caso.foco);
        EXPECT_EQ(filtros.DataIni, caso.depois.DataIni);
        EXPECT_EQ(filtros.DataFin, caso.depois.DataFin);
        EXPECT_EQ(filtros.CodCTeIni, caso.depois.CodCTeIni);
        EXPECT_EQ(filtros.CodCTeFim, caso.depois.CodCTeFim);
        if (caso.aviso == nullptr) {
            EXPECT_TRUE(tela.mensagens.empty());
        } else {
            ASSERT_EQ(tela.mensagens.size(), 1u);
            EXPECT_EQ(tela.mensagens[0].texto, caso.aviso);
        }
    }
}

}  // namespace
