#pragma once

#include <string>
#include <string_view>

#include "dacte/relatorio_viagem.h"
#include "db/backend.h"
#include "run/execucao.h"

namespace operations {

// The travel report's values from a row of the bill-of-lading query: plate, sender and
// recipient names and cities, cargo, weight (as the host shows it: "3250,5"), freight, total
// and driver, under the company's name and the bill's number.
dacte::RelatorioViagem dadosRelatorioViagem(const db::ResultSet& conhecimento,
                                            const std::string& empresa,
                                            const std::string& numeroRelatorio);

// The travel report of the run's bill (the query already kept in the run), in the preview.
void ImprimirRelatorioViagem(run::Execucao& execucao);

// Operation 20: the bill-of-lading query, then the travel report; the run then ends. A bill
// that does not exist is told in the memo instead of printing an empty report.
void operacaoRelatorioViagem(run::Execucao& execucao);

// Whether the emitter's CNPJ is one of `emitentes` (CNPJs separated by ";", punctuation
// ignored): the companies the travel report is offered to.
bool emitenteComRelatorioViagem(const std::string& cnpj, std::string_view emitentes);

// Asked when the main window closes after operations 1 and 17: for those companies, when the
// bill has its registration, "Deseja visualizar o Relatório de Viagem?" and on Sim the report.
void ofertaRelatorioViagem(run::Execucao& execucao);

}  // namespace operations
