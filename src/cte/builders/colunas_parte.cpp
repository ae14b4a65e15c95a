// Reads one party's column block (REM, DES, EXP...) from the bill-of-lading row.
#include "cte/builders/colunas_parte.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/validacao_cadastro.h"
#include "cte/xml/digits.h"
#include "platform/texto_campo.h"

namespace cte::builders {

std::string ColunasParte::nomeColuna(std::string_view base) const {
    std::string nome(base);
    nome.append("_").append(sufixo_);
    return nome;
}

std::string ColunasParte::operator()(std::string_view base) const {
    return textoCampo(linha_, nomeColuna(base));
}

model::Endereco ColunasParte::endereco(const ContextoConstrucao& contexto) const {
    model::Endereco endereco;
    endereco.xLgr = (*this)("END");
    endereco.nro = (*this)("NO");
    endereco.xCpl = (*this)("COMPL");
    endereco.xBairro = (*this)("BAIRRO");
    endereco.xMun = (*this)("CIDADE");
    endereco.CEP = inteiroObrigatorio(xml::SomenteDigitos((*this)("CEP")), nomeColuna("CEP"));
    endereco.UF = (*this)("UF");
    endereco.cPais = inteiroObrigatorio((*this)("PAIS"), nomeColuna("PAIS"));
    endereco.xPais = contexto.nomePais(endereco.cPais);
    return endereco;
}

void ColunasParte::validar(ContextoConstrucao& contexto, std::string_view rotulo) const {
    const std::string nome = (*this)("NOME"), cnpjCpf = (*this)("CNPJ_CPF"), uf = (*this)("UF"),
                      cep = (*this)("CEP"), cidade = (*this)("CIDADE"), bairro = (*this)("BAIRRO"),
                      numero = (*this)("NO"), rua = (*this)("END");
    checaCadastros(contexto.UltimaMensagem, rotulo,
                   {.nome = nome,
                    .cnpjCpf = cnpjCpf,
                    .uf = uf,
                    .cep = cep,
                    .cidade = cidade,
                    .bairro = bairro,
                    .numero = numero,
                    .endereco = rua});
}

std::string ColunasParte::codigoENome() const {
    return platform::trim((*this)("COD")) + " - " + (*this)("NOME");
}

}  // namespace cte::builders
