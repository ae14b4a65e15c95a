#pragma once

#include <cstdint>
#include <string>

// Taxpayer numbers and access keys (NF-e, CT-e) for made-up parties and documents, each with
// its real check digits.
namespace demo {

// The 14 digits of the CNPJ of branch `filial` of the company whose root is `raiz` (8 digits).
std::string cnpjComDigitos(std::uint32_t raiz, std::uint32_t filial = 1);
// The 11 digits of the CPF whose first nine digits are `base`.
std::string cpfComDigitos(std::uint32_t base);

struct DadosChave {
    int modelo = 55;
    int codigoUF = 35;
    int ano = 2026;  // only the last two digits enter the key
    int mes = 12;
    std::string cnpjEmitente;  // or CPF
    int serie = 1;
    int numero = 0;
    int tipoEmissao = 1;
    int codigoNumerico = 0;
};
std::string chaveAcesso(const DadosChave& documento);

}  // namespace demo
