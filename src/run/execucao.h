#pragma once

#include <memory>
#include <string_view>

#include "cte/builders/dados_empresa.h"
#include "cte/builders/verificacao_cte_os.h"
#include "db/backend.h"
#include "records/consultas_conhecimento.h"
#include "run/bloqueio_conhecimento.h"
#include "run/configuracao.h"
#include "run/contexto_execucao.h"
#include "run/log_eventos.h"
#include "run/log_tempo.h"
#include "ui/port/user_interface.h"

namespace dacte {
class VisualizadorRelatorio;
}

namespace run {

class ValidadeCertificado;
struct ComponenteExecucao;

// Everything one run works with: what start-up learnt, the logs and the user interface.
struct Execucao {
    Execucao(ContextoExecucao contexto, Configuracao configuracao, ui::UserInterface ui,
             LogTempo logTempo, LogEventos logEventos);

    ContextoExecucao contexto;
    Configuracao configuracao;
    ui::UserInterface ui;
    LogTempo logTempo;
    LogEventos logEventos;
    std::unique_ptr<db::Backend> bancoDados;           // open once start-up has reached it
    cte::builders::DadosEmpresa dadosEmpresa;          // the emitter, loaded at start-up
    std::string ErrosCadastro;                         // emitter and party registration errors
    records::LinhaConsulta conhecimento;               // the bill-of-lading query, on its first row
    cte::builders::PercursoCTeOS percursoCTeOS;        // model 67: states of origin and destination
    const ValidadeCertificado* certificado = nullptr;  // the company certificate, when known
    ComponenteExecucao* componente = nullptr;          // the CT-e component, owned by main
    BloqueioConhecimento bloqueio;                     // the bill, held until the run ends
    // The print preview of the desktop form; without one the preview is a PDF whose path is told.
    dacte::VisualizadorRelatorio* visualizador = nullptr;

    // Closes the waiting window and keeps title + CR LF + text + CR LF CR LF as the result of
    // the run; shows nothing by itself.
    void guardarMensagemResultado(std::string_view titulo, std::string_view texto);
};

}  // namespace run
