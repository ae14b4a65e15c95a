#pragma once

namespace operations {

// What an operation tells the main window when it ends.
struct Desfecho {
    int statusAutoridade = 0;  // the authority's last status code; 0 when none was answered
};

}  // namespace operations
