// Process-wide values of a run: company paths, operation, CT-e number and series.
#include "run/contexto_execucao.h"

#include <algorithm>
#include <cctype>

#include "platform/paths.h"
#include "platform/texto_campo.h"

namespace run {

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
    contexto.SerieCTe = platform::trim(parametro(3));
    contexto.CodigoUsuario = parametro(4);
    contexto.NomeBaseFDB = parametro(5);
    return contexto;
}

}  // namespace run
