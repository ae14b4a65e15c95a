#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cte/sefaz/componente_cte.h"
#include "run/execucao.h"
#include "ui/port/user_interface.h"

// Is the authority of the company's state working: operation 10 reports it in the main memo,
// operation 11 shows the component's own summary and ends the run.
namespace operations {

inline constexpr std::string_view kServicoEmOperacao = "Serviço em Operação";
inline constexpr std::string_view kSemServico = "Sem Serviço";
inline constexpr std::string_view kSemConexaoWebService =
    "Não foi possível conectar com Web Service (Servidor fora do ar), verifique sua conexão com "
    "a internet ";

// The service's state as the memo names it: the authority's plain "Servico em Operacao"
// spelled properly, any other reason as it came, "Sem Serviço" when the answer had none.
std::string LerRetornoXML(const cte::sefaz::RetConsStatServ& retorno);

// True when the authority answered something readable at all.
bool RespostaLida(const cte::sefaz::RetConsStatServ& retorno);

// The memo report; the title line and the "-" after the environment only for a service
// that answered with a reason.
std::vector<std::string> RelatorioStatus(const cte::sefaz::RetConsStatServ& retorno,
                                         bool emOperacao);

struct ContextoStatus {
    cte::sefaz::ComponenteCTe& componente;
    ui::UserInterface ui;
    std::string& UltimaMensagem;
    std::function<void(std::string_view titulo, std::string_view texto)> guardarMensagemResultado;
    std::string UFEmitente;
    std::string CFG_CTE;        // "P" production, anything else homologation
    std::string TextoAmbiente;  // "Produção " or "Homologação ", for the waiting window
};

// Asks through the run's component and writes the report into the memo; true when the
// service answered and is in operation. Failures are reported in the memo, never raised.
bool StatusWS(ContextoStatus& contexto);

// Operation 11's component: created for the call, the summary shown, then released.
struct ContextoVisualizaStatus {
    std::function<std::unique_ptr<cte::sefaz::ComponenteCTe>()> novoComponente;
    ui::UserInterface ui;
    std::string UFEmitente;
    std::string CFG_CTE;
};

// Shows the answer in the message window and ends the run; a failure goes to the memo and
// the run goes on to show the main window.
void VisualisaStatusWS_CTe(const ContextoVisualizaStatus& contexto);

void operacaoStatusServico(run::Execucao& execucao);    // operation 10
void operacaoVisualizaStatus(run::Execucao& execucao);  // operation 11

}  // namespace operations
