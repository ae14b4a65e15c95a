#include "app/run_context.h"

#include <algorithm>
#include <cctype>

#include "platform/paths.h"

namespace app {

std::string trim(std::string_view texto) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!texto.empty() && blank(texto.front())) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && blank(texto.back())) {
        texto.remove_suffix(1);
    }
    return std::string(texto);
}

std::string raizSistemaDe(std::string_view pastaEmpresa) {
    std::string maiusculas(pastaEmpresa);
    std::transform(maiusculas.begin(), maiusculas.end(), maiusculas.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (std::size_t i = 0; i + 5 < maiusculas.size(); ++i) {
        if ((maiusculas[i] == '\\' || maiusculas[i] == '/') &&
            maiusculas.compare(i + 1, 5, "FIRMA") == 0) {
            return std::string(pastaEmpresa.substr(0, i + 1));
        }
    }
    return {};
}

std::string ContextoExecucao::caminhoEmpresa(std::string_view sufixo) const {
    return platform::normalizePath(Unidade + "/" + PastaEmpresa + "/" + std::string(sufixo));
}

std::string ContextoExecucao::caminhoRaiz(std::string_view nome) const {
    return platform::normalizePath(Unidade + "/" + RaizSistema + "/" + std::string(nome));
}

ContextoExecucao derivarContexto(const std::vector<std::string>& parametros, std::string unidade,
                                 std::string pastaPrograma) {
    const auto parametro = [&](std::size_t i) {
        return i < parametros.size() ? parametros[i] : std::string();
    };
    ContextoExecucao contexto;
    contexto.Unidade = std::move(unidade);
    contexto.PastaPrograma = std::move(pastaPrograma);
    contexto.PastaEmpresa = parametro(0);
    contexto.RaizSistema = raizSistemaDe(contexto.PastaEmpresa);
    contexto.OperacaoInformada = parametro(1);
    contexto.Operacao = lerCodigoOperacao(contexto.OperacaoInformada);
    contexto.NumeroCTe = ZerosEsquerda(parametro(2), 6);
    contexto.SerieCTe = trim(parametro(3));
    contexto.CodigoUsuario = parametro(4);
    contexto.NomeBaseFDB = parametro(5);
    return contexto;
}

}  // namespace app
