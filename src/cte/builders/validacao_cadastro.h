#pragma once

#include <string>
#include <string_view>

namespace cte::builders {

// The fields of a party that must not be blank.
struct CadastroParte {
    std::string_view nome;
    std::string_view cnpjCpf;
    std::string_view uf;
    std::string_view cep;
    std::string_view cidade;
    std::string_view bairro;
    std::string_view numero;
    std::string_view endereco;
};

// Appends "<rotulo> : nome" CR LF and one line per blank field to `ultimaMensagem`; nothing
// when every field is filled. Never stops the build: the message blocks the submission.
void checaCadastros(std::string& ultimaMensagem, std::string_view rotulo,
                    const CadastroParte& parte);

}  // namespace cte::builders
