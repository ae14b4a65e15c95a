// One document of the component's list: its XML texts and the status its protocol gives.
#include "cte/model/conhecimentos.h"

#include <algorithm>
#include <initializer_list>

namespace cte::model {
namespace {

bool isOneOf(int status, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), status) != codes.end();
}

}  // namespace

bool Conhecimento::Confirmado() const {
    return isOneOf(cStat(), {100, 150});
}

bool Conhecimento::Processado() const {
    return isOneOf(cStat(), {100, 110, 150, 301, 302});
}

bool Conhecimento::Cancelado() const {
    return isOneOf(cStat(), {101, 151, 155});
}

Conhecimento& adicionarConhecimento(Conhecimentos& lista, bool envioEmLote) {
    if (!envioEmLote) {
        lista.Clear();
    }
    return lista.Add();
}

}  // namespace cte::model
