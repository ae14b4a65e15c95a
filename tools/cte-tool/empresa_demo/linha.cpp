// A demo host-table row built by column name, as both back-ends take it.
#include "cte-tool/empresa_demo/linha.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace demo {

std::size_t indiceColuna(const TabelaHost& tabela, std::string_view coluna) {
    for (std::size_t indice = 0; indice < tabela.campos.size(); ++indice) {
        if (tabela.campos[indice].nome == coluna) {
            return indice;
        }
    }
    throw std::out_of_range("A tabela " + std::string(tabela.nome) + " não tem a coluna " +
                            std::string(coluna));
}

MontaLinha::MontaLinha(const TabelaHost& tabela) : tabela_(&tabela), linha_(tabela.campos.size()) {}

MontaLinha& MontaLinha::com(std::string_view coluna, Value valor) {
    linha_[indiceColuna(*tabela_, coluna)] = std::move(valor);
    return *this;
}

}  // namespace demo
