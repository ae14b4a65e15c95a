#pragma once

#include "cte/builders/contexto_construcao.h"
#include "cte/model/parties.h"
#include "db/backend.h"

#include <string>
#include <string_view>

// The columns of one party in the bill-of-lading row: the same block for every party, told
// apart by a suffix (REM, DES, EXP, REC, OUT, COL, ENT).
namespace cte::builders {

class ColunasParte {
  public:
    ColunasParte(const db::ResultSet& linha, std::string_view sufixo)
        : linha_(linha), sufixo_(sufixo) {}

    // The column base + "_" + suffix, as stored ("CEP" -> CEP_REM).
    std::string operator()(std::string_view base) const;
    std::string nomeColuna(std::string_view base) const;

    // The address group: street, number, complement, district, city, postal code digits,
    // state, country code and name. cMun is left to the caller.
    model::Endereco endereco(const ContextoConstrucao& contexto) const;

    // Party validation with the party's name, CNPJ/CPF, state, postal code, city, district,
    // number and street.
    void validar(ContextoConstrucao& contexto, std::string_view rotulo) const;

    // "Nome:" line of the warnings: the trimmed code, " - ", the name.
    std::string codigoENome() const;

  private:
    const db::ResultSet& linha_;
    std::string_view sufixo_;
};

}  // namespace cte::builders
