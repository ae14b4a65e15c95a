// Loads a CT-e XML kept in the company's folders into the component's list.
#include "operations/xml_armazenado.h"

#include <exception>
#include <stdexcept>

#include "cte/xml/carregar_conhecimentos.h"
#include "platform/paths.h"

namespace operations {

void carregarXMLArmazenado(cte::model::Conhecimentos& lista, const std::string& arquivo) {
    try {
        cte::xml::LoadFromFile(lista, platform::resolvePath(arquivo));
    } catch (const std::exception& falha) {
        throw std::runtime_error("Não foi possível ler o arquivo XML " + arquivo + ": " +
                                 falha.what());
    }
}

}  // namespace operations
