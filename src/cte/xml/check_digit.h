#pragma once

#include <string>

namespace cte::xml {

enum class FormulaDigito { frModulo11, frModulo10PIS, frModulo10 };

// Weighted check-digit calculator shared by the access key and the CNPJ/CPF rules: the
// document is walked from its last character with weights from MultIni towards MultFim,
// restarting at MultIni once MultFim is passed.
class CalcDigito {
  public:
    std::string Documento;  // a capital letter counts its code less 48, any other non-digit 0
    int MultIni = 2;
    int MultFim = 9;
    // Weight of the last character when it lies between MultIni and MultFim; otherwise the
    // walk starts at MultIni. Calcular never changes it, so repeating a calculation repeats
    // its result.
    int MultAtual = 0;
    FormulaDigito Formula = FormulaDigito::frModulo11;

    // Weights 2 to 9, MultAtual 0, modulus 11.
    void CalculoPadrao();
    void Calcular();

    int SomaDigitos() const { return soma_; }
    int ModuloFinal() const { return modulo_; }
    int DigitoFinal() const { return digito_; }

  private:
    int soma_ = 0;
    int modulo_ = 0;
    int digito_ = 0;
};

// Modulus 11 with weights 2 to 9 from the right, remainders 0 and 1 giving 0: the digit of
// the access key, the contingency key and each CNPJ check digit.
int DigitoModulo11(const std::string& documento);

}  // namespace cte::xml
