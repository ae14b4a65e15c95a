#pragma once

#include "ui/port/main_window.h"
#include "ui/port/message_window.h"
#include "ui/port/selection_window.h"
#include "ui/port/waiting_window.h"

namespace ui {

// Everything the operations may show, whatever puts it on the screen.
struct UserInterface {
    MessageWindow& mensagens;
    WaitingWindow& espera;
    MainWindow& principal;
    SelectionWindow& selecao;
};

}  // namespace ui
