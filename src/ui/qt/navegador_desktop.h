#pragma once

#include <functional>
#include <string>

namespace ui::qt {

// Opens an address in the desktop's browser; false when it could not be started.
using AbrirNavegador = std::function<bool(const std::string& endereco)>;

// The XDG opener (xdg-open) started directly, with the address as its one argument: no shell
// reads the address.
bool abrirComXdgOpen(const std::string& endereco);

}  // namespace ui::qt
