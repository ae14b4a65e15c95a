// A "|"-separated name list split once, for the generator's per-group lookups.
#include "cte/xml/lista_de_nomes.h"

#include <algorithm>

namespace cte::xml {

namespace {

char minuscula(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

bool ListaDeNomes::Contem(std::string_view lista, std::string_view texto) {
    if (lista != lista_) {
        lista_ = lista;
        nomes_.clear();
        std::size_t inicio = 0;
        while (inicio <= lista.size()) {
            std::size_t fim = lista.find('|', inicio);
            if (fim == std::string_view::npos) {
                fim = lista.size();
            }
            if (fim > inicio) {
                std::string nome(lista.substr(inicio, fim - inicio));
                std::transform(nome.begin(), nome.end(), nome.begin(), minuscula);
                nomes_.push_back(std::move(nome));
            }
            inicio = fim + 1;
        }
    }
    return std::any_of(nomes_.begin(), nomes_.end(), [texto](const std::string& nome) {
        return nome.size() <= texto.size() &&
               std::equal(nome.begin(), nome.end(), texto.begin(),
                          [](char a, char b) { return a == minuscula(b); });
    });
}

}  // namespace cte::xml
