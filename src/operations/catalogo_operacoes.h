#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "operations/desfecho.h"
#include "run/codigo_operacao.h"
#include "run/execucao.h"
#include "ui/port/janelas_operacao.h"

// Every operation the host may ask for, in one table: start-up and the dispatch read it.
namespace operations {

using FuncaoOperacao =
    std::function<Desfecho(run::Execucao& execucao, ui::JanelasOperacao& janelas)>;

struct Operacao {
    run::CodigoOperacao codigo;
    std::string_view rotulo;  // its line in the list of operation 99; empty: not listed
    bool consultaPrincipal;   // start-up runs the bill-of-lading query and the component set-up
    FuncaoOperacao executar;  // empty: no workflow, the user is told so
};

// The program's operations, by code.
std::span<const Operacao> catalogoOperacoes();

// The entry of the code; nullptr when the catalogue has none.
const Operacao* procurarOperacao(std::span<const Operacao> catalogo, run::CodigoOperacao codigo);

}  // namespace operations
