#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "records/consultas_conhecimento.h"
#include "ui/port/janela_motivo.h"
#include "ui/port/message_window.h"

// The window that asks for the reason of a cancellation ("Informe o Motivo do Cancelamento").
namespace operations {

inline constexpr std::string_view kTituloMotivo = "Informe o Motivo do Cancelamento";
inline constexpr std::size_t kMotivoMinimo = 15;

// The reason fits the registration's MOTIVO: 80 characters on DBF, 44 on Firebird.
std::size_t tamanhoMaximoMotivo(db::Banco tipo);

// Characters (not bytes) of a UTF-8 text.
std::size_t quantidadeCaracteres(std::string_view texto);

// Asks until a reason of at least 15 characters is confirmed; what is typed beyond `maximo`
// characters is not taken, as the window's edit refuses it. Empty when the window was closed.
// The window's caption is the count of characters still free ("Restam 80 caracteres").
std::string PedirMotivo(ui::JanelaMotivo& janela, ui::MessageWindow& mensagens, std::size_t maximo);

}  // namespace operations
