#pragma once

#include <vector>

#include "operations/catalogo_operacoes.h"

namespace testing_support {

// The program's catalogue with no workflow behind its codes, but the list (99) and the code
// that does nothing (16): start-up runs as it would, and each test puts in the workflows it
// watches.
inline std::vector<operations::Operacao> catalogoSemFluxos() {
    std::vector<operations::Operacao> catalogo(operations::catalogoOperacoes().begin(),
                                               operations::catalogoOperacoes().end());
    for (operations::Operacao& operacao : catalogo) {
        if (operacao.codigo != run::CodigoOperacao::Parametros &&
            operacao.codigo != run::CodigoOperacao::ConsultaCarregandoXML) {
            operacao.executar = {};
        }
    }
    return catalogo;
}

// The entry of `codigo` in a catalogue the test owns.
inline operations::Operacao& entrada(std::vector<operations::Operacao>& catalogo, int codigo) {
    return const_cast<operations::Operacao&>(
        *operations::procurarOperacao(catalogo, static_cast<run::CodigoOperacao>(codigo)));
}

}  // namespace testing_support
