#pragma once

#include <string>
#include <vector>

namespace ui::qt {

struct Impressora {
    std::string nome;
    bool padrao = false;
};

// The printers CUPS knows on this machine, the default one marked.
std::vector<Impressora> impressorasCups();

}  // namespace ui::qt
