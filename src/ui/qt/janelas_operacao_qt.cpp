// Builds the desktop form of every operation window.
#include "ui/qt/janelas_operacao_qt.h"

#include <iostream>

namespace ui::qt {

JanelasOperacaoQt::JanelasOperacaoQt() : cartaCorrecao_(std::cin, std::cout) {}

JanelasOperacao JanelasOperacaoQt::port() {
    return {motivo_,    inutilizacao_,      cartaCorrecao_, configuracao_,
            regeracao_, consultaProtocolo_, envioLote_,     reimpressaoLote_};
}

}  // namespace ui::qt
