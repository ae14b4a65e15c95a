#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/configuracao.h"
#include "run/execucao.h"
#include "ui/port/janela_configuracao.h"

namespace operations {

using ui::CampoConfiguracao;
using ui::CamposConfiguracao;
using ui::JanelaConfiguracao;

// Why the box does not take the value, in Portuguese; nothing when it does.
std::optional<std::string> recusaDoCampo(CampoConfiguracao campo, std::string_view valor);

// The first value the dialog would not take, naming the box; nothing when all are fine.
std::optional<std::string> recusaDosCampos(const CamposConfiguracao& campos);

// The dialog as it opens: the settings this run read, portrait chosen.
CamposConfiguracao camposIniciais(const run::Configuracao& configuracao);

// Writes the dialog's values into VeroviRI.ini, in the dialog's order, keeping every other
// line of the file. A value the dialog would not take throws std::invalid_argument before
// anything is written; a failed write puts the file back as it was and rethrows.
void gravarConfiguracao(const std::string& caminhoVeroviRI, const CamposConfiguracao& campos);

// Operation 4: the dialog, then the end of the run whatever the user did. A value refused on
// saving is told and the dialog opens again with what the user typed.
[[noreturn]] void operacaoConfiguracao(run::Execucao& execucao, JanelaConfiguracao& janela,
                                       const run::SelecaoCertificado& escolherCertificado);

}  // namespace operations
