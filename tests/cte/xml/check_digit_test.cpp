// The check digit routine with its weights and formulas, and its default modulus 11.
#include "cte/xml/check_digit.h"

#include <gtest/gtest.h>

namespace {

using cte::xml::CalcDigito;
using cte::xml::FormulaDigito;

struct CasoCalculo {
    const char* documento;
    int multIni;
    int multFim;
    int multAtual;
    FormulaDigito formula;
    int soma;
    int modulo;
    int digito;
};

TEST(CalcDigito, PesosEFormulas) {
    const CasoCalculo casos[] = {
        // CNPJ 11.222.333/0001-81: first and second check digits.
        {"112223330001", 2, 9, 0, FormulaDigito::frModulo11, 102, 3, 8},
        {"1122233300018", 2, 9, 0, FormulaDigito::frModulo11, 120, 10, 1},
        // CPF weights rise to 11 without restarting.
        {"111444777", 2, 11, 0, FormulaDigito::frModulo11, 162, 8, 3},
        // Remainders 0 and 1 give digit 0.
        {"0", 2, 9, 0, FormulaDigito::frModulo11, 0, 0, 0},
        {"6", 2, 9, 0, FormulaDigito::frModulo11, 12, 1, 0},
        {"9", 2, 9, 0, FormulaDigito::frModulo10PIS, 18, 7, 4},
        {"6", 2, 9, 0, FormulaDigito::frModulo10PIS, 12, 1, 0},
        // Luhn: weights 2,1 from the right (descending), two-digit products folded.
        {"7992739871", 2, 1, 0, FormulaDigito::frModulo10, 67, 7, 3},
        {"7992739871", 1, 2, 0, FormulaDigito::frModulo10, 56, 6, 4},
        {"0000000000", 2, 9, 0, FormulaDigito::frModulo10, 0, 0, 0},
        // A current weight within the range is where the walk starts; outside it is ignored.
        {"12345", 2, 9, 5, FormulaDigito::frModulo11, 95, 7, 4},
        {"12345", 2, 9, 1, FormulaDigito::frModulo11, 50, 6, 5},
        {"1000", 9, 2, 0, FormulaDigito::frModulo11, 6, 6, 5},
        // A non-digit counts as 0 but still takes its weight.
        {"1a2", 2, 9, 0, FormulaDigito::frModulo11, 8, 8, 3},
        {"", 2, 9, 0, FormulaDigito::frModulo11, 0, 0, 0},
    };
    for (const auto& caso : casos) {
        CalcDigito calculo;
        calculo.Documento = caso.documento;
        calculo.MultIni = caso.multIni;
        calculo.MultFim = caso.multFim;
        calculo.MultAtual = caso.multAtual;
        calculo.Formula = caso.formula;
        calculo.Calcular();
        EXPECT_EQ(calculo.SomaDigitos(), caso.soma) << caso.documento;
        EXPECT_EQ(calculo.ModuloFinal(), caso.modulo) << caso.documento;
        EXPECT_EQ(calculo.DigitoFinal(), caso.digito) << caso.documento;
        // Repeating the calculation on the same object gives the same result.
        calculo.Calcular();
        EXPECT_EQ(calculo.DigitoFinal(), caso.digito) << caso.documento << " (repetido)";
    }
}

TEST(CalcDigito, CalculoPadraoVoltaAosPesosDoisANoveEModulo11) {
    CalcDigito calculo;
    calculo.MultIni = 1;
    calculo.MultFim = 2;
    calculo.MultAtual = 2;
    calculo.Formula = FormulaDigito::frModulo10;
    calculo.CalculoPadrao();
    calculo.Documento = "112223330001";
    calculo.Calcular();
    EXPECT_EQ(calculo.SomaDigitos(), 102);
    EXPECT_EQ(calculo.DigitoFinal(), 8);
}

}  // namespace
