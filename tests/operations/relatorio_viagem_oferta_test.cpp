// The travel report is offered only to emitters listed in the configuration.
#include "operations/relatorio_viagem_impresso.h"

#include <gtest/gtest.h>

namespace operations {
namespace {

TEST(RelatorioViagemOferta, EmitenteNaListaDaConfiguracao) {
    struct Caso {
        const char* cnpj;
        const char* emitentes;
        bool oferecido;
    };
    const Caso casos[] = {
        {"23456789000195", "23456789000195", true},
        {"23.456.789/0001-95", "11222333000181; 23.456.789/0001-95 ", true},
        {"23456789000195", "11222333000181;;", false},
        {"23456789000195", "", false},
        {"23456789000195", "2345678900019", false},
        {"", ";", false},
        {"", "", false},
        // An alphanumeric CNPJ by its letters too, not by its digits alone.
        {"12ABC34501DE35", "11222333000181;12.ABC.345/01DE-35", true},
        {"12ABC34501DE35", "12XYZ34501DE35", false},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(emitenteComRelatorioViagem(caso.cnpj, caso.emitentes), caso.oferecido)
            << caso.cnpj << " em [" << caso.emitentes << "]";
    }
}

}  // namespace
}  // namespace operations
