#pragma once

#include <functional>
#include <string>

#include "run/configuracao.h"
#include "run/execucao.h"

namespace app {

// The pieces start-up calls into. Each is filled by the module that provides it; a step whose
// piece is missing is skipped and says nothing, so no run claims work it did not do.
struct Subsistemas {
    using Etapa = std::function<void(run::Execucao&)>;

    run::SelecaoCertificado selecionarCertificado;
    Etapa abrirBancoDados;      // opens the back-end BancoDados chooses
    Etapa criarTabelaCTEENV;    // creates or widens the mail queue table
    Etapa carregaDadosEmpresa;  // loads and checks the emitter; sets VersaoLayout
    Etapa salvarModelosDACTE;   // writes the DACTE templates that are missing
    Etapa reiniciarComponente;  // clears the CT-e component's document list
    std::function<void(const std::string& versao)> definirVersaoDocumento;
    Etapa consultaConhecimento;  // the bill-of-lading query; sets ModeloCTe
    Etapa prepararCTeOS;         // model 67: component model and the CT-e OS checks
    Etapa configurarComponente;  // the CT-e component's settings for the run
    std::function<int(run::Execucao&)> tipoEmissao;  // TIPO_EMIS of the bill
    Etapa ofertaRelatorioViagem;                     // asked when the main window closes
};

}  // namespace app
