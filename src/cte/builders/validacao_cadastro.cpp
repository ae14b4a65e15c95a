// Lists a party's blank mandatory fields in the message that blocks the submission.
#include "cte/builders/validacao_cadastro.h"

#include "cte/builders/campos_linha.h"

namespace cte::builders {

void checaCadastros(std::string& ultimaMensagem, std::string_view rotulo,
                    const CadastroParte& parte) {
    // The order of the lines is the order the host's users know.
    const std::pair<std::string_view, const char*> verificacoes[] = {
        {parte.nome, "    Nome Inválido"},
        {parte.endereco, "    Endereço  Inválido"},
        {parte.numero, "    Nº do Endereço Inválido"},
        {parte.bairro, "    Bairro Inválido"},
        {parte.cidade, "    Cidade Inválida"},
        {parte.cep, "    C.E.P Inválido"},
        {parte.uf, "    Estado Inválido"},
        {parte.cnpjCpf, "    CNPJ-CPF Inválido"},
    };
    std::string problemas;
    for (const auto& [campo, linha] : verificacoes) {
        if (emBranco(campo)) {
            problemas.append(linha).append("\r\n");
        }
    }
    if (!problemas.empty()) {
        ultimaMensagem.append("<")
            .append(rotulo)
            .append("> : ")
            .append(parte.nome)
            .append("\r\n")
            .append(problemas);
    }
}

}  // namespace cte::builders
