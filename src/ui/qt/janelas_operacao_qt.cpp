// Builds the desktop form of every operation window.
#include "ui/qt/janelas_operacao_qt.h"

namespace ui::qt {

JanelasOperacao JanelasOperacaoQt::port() {
    return {motivo_,    inutilizacao_,      cartaCorrecao_, configuracao_,
            regeracao_, consultaProtocolo_, envioLote_,     reimpressaoLote_};
}

}  // namespace ui::qt
