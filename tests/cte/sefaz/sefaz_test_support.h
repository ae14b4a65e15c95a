#pragma once

#include "cte/sefaz/falha_servico.h"
#include "cte/sefaz/test_certificate.h"

#include <filesystem>
#include <functional>
#include <string>

namespace sefaz_testing {

// One test authority and company certificate shared by the test processes of a build tree,
// made once a day (RSA keys take a while to make). CNPJ 11222333000181.
const cte::sefaz::CertificadoTeste& certificadoEmpresa();
std::filesystem::path pastaCertificados();  // read only: copy before changing anything

std::string fixture(const std::string& nome);  // tests/cte/sefaz/data/<nome>
std::filesystem::path pastaSchemas();          // the schemas shipped in the build tree

// `xmlsec1 --verify` of the text against the test authority; true when it verifies.
bool verificaComXmlsec1(const std::string& xml, const std::string& elementoAssinado);

// `xmllint --schema` of the text against one of the shipped schemas; true when valid.
bool validaComXmllint(const std::string& xml, const std::string& schema);

// The text of the DFeException the action throws; "(nada)" when it throws none.
std::string mensagemDe(const std::function<void()>& acao);

// What a component service answered, whether it returned or failed; its failure's text, or
// "(nada)" when it returned.
template <typename Resultado>
struct Resposta {
    std::string mensagem = "(nada)";
    Resultado resultado{};
};

template <typename Resultado>
Resposta<Resultado> respostaDe(const std::function<Resultado()>& servico) {
    Resposta<Resultado> resposta;
    try {
        resposta.resultado = servico();
    } catch (const cte::sefaz::FalhaServico<Resultado>& falha) {
        resposta.mensagem = falha.what();
        resposta.resultado = falha.resultado();
    }
    return resposta;
}

}  // namespace sefaz_testing
