#pragma once

#include <functional>
#include <string>

#include "cte/builders/dados_empresa.h"
#include "db/backend.h"
#include "records/consultas_conhecimento.h"

namespace cte::builders {

// Writes one line of the run's timing log ("Início: ...", "Fim: ...").
using RegistroTempo = std::function<void(const std::string& linha)>;

struct CargaEmpresa {
    DadosEmpresa dados;
    // "<EMITENTE>" blocks, or the tax rate failure; not empty means start-up must stop.
    std::string ErrosCadastro;
};

// The emitter of the run: its DADOSSIS row, the municipality of its postal code and the
// approximate tax rate of transport services, then ValidaEmitente. VersaoLayout is "3" on
// both back-ends (layout 2.00 is no longer accepted and has no schemas here). A failing
// DADOSSIS or SICEP read is thrown as db::Error; a failing tax rate read ends up in
// ErrosCadastro.
CargaEmpresa carregaDadosEmpresa(db::Backend& banco, db::Banco tipo, const RegistroTempo& tempo);

// The block appended to ErrosCadastro for one emitter error line.
std::string blocoEmitente(const std::string& linha);

}  // namespace cte::builders
