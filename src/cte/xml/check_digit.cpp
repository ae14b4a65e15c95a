// Weighted check-digit calculator shared by the access key and CNPJ/CPF rules.
#include "cte/xml/check_digit.h"

#include <algorithm>

#include "cte/xml/digits.h"

namespace cte::xml {

namespace {

int somaDosAlgarismos(int valor) {
    int soma = 0;
    for (; valor > 0; valor /= 10) {
        soma += valor % 10;
    }
    return soma;
}

}  // namespace

void CalcDigito::CalculoPadrao() {
    MultIni = 2;
    MultFim = 9;
    MultAtual = 0;
    Formula = FormulaDigito::frModulo11;
}

void CalcDigito::Calcular() {
    const int passo = MultFim >= MultIni ? 1 : -1;
    const bool atualNoIntervalo =
        MultAtual >= std::min(MultIni, MultFim) && MultAtual <= std::max(MultIni, MultFim);
    int peso = atualNoIntervalo ? MultAtual : MultIni;

    soma_ = 0;
    for (auto c = Documento.rbegin(); c != Documento.rend(); ++c) {
        const int valor = ValorDoCaractere(*c);
        int produto = valor * peso;
        if (Formula == FormulaDigito::frModulo10 && produto > 9) {
            produto = somaDosAlgarismos(produto);
        }
        soma_ += produto;
        peso += passo;
        if (passo > 0 ? peso > MultFim : peso < MultFim) {
            peso = MultIni;
        }
    }

    switch (Formula) {
        case FormulaDigito::frModulo11:
        case FormulaDigito::frModulo10PIS:
            modulo_ = soma_ % 11;
            digito_ = modulo_ < 2 ? 0 : 11 - modulo_;
            break;
        case FormulaDigito::frModulo10:
            modulo_ = soma_ % 10;
            digito_ = modulo_ == 0 ? 0 : 10 - modulo_;
            break;
    }
}

int DigitoModulo11(const std::string& documento) {
    CalcDigito calculo;
    calculo.Documento = documento;
    calculo.Calcular();
    return calculo.DigitoFinal();
}

}  // namespace cte::xml
