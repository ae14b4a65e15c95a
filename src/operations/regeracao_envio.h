#pragma once

#include <string>
#include <string_view>

#include "run/execucao.h"
#include "ui/port/janela_regeracao.h"

// Operation 14, window "Regerar Arquivo de Envio": authorised CT-e of a range that have no row
// in the mail queue (CTEENV) get one, addressed to their recipient client.
namespace operations {

inline constexpr const char* kTituloRegeracao = "Regerar Arquivo de Envio - VIVO-d";

using ui::CamposRegeracao;

// The recipient client's EMAIL, ";" EMAIL2 when that is set, then the backup address (after
// ";" unless the list is still empty). A client with only EMAIL2 gives a list starting ";".
std::string destinatariosRegeracao(std::string_view email, std::string_view email2,
                                   std::string_view backup);

// The boxes as the host's number and series fill them when the window opens ("-" is none).
CamposRegeracao camposIniciais(std::string_view numero, std::string_view serie);

// "Confirmar": checks the boxes, asks, queues and reports. True when the boxes are to be
// cleared.
bool RegerarArquivoEnvioCTe(run::Execucao& execucao, const CamposRegeracao& campos);

// The window until the user closes it; then the run ends.
void operacaoRegeracaoEnvio(run::Execucao& execucao, ui::JanelaRegeracao& janela);

}  // namespace operations
