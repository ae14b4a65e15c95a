// cte-tool: the support staff's command line, dispatching to each subcommand.
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "commands.h"

namespace {

struct Subcomando {
    const char* uso;
    std::function<int(const cte_tool::Argumentos&)> executar;
};

const std::map<std::string, Subcomando>& subcomandos() {
    static const std::map<std::string, Subcomando> tabela = {
        {"certificado", {cte_tool::usoCertificado, cte_tool::certificado}},
        {"chave", {cte_tool::usoChave, cte_tool::chave}},
        {"dacte", {cte_tool::usoDacte, cte_tool::dacte}},
        {"xml", {cte_tool::usoXml, cte_tool::xml}},
        {"dbf", {cte_tool::usoDbf, cte_tool::dbf}},
        {"empresa-demo", {cte_tool::usoEmpresaDemo, cte_tool::empresaDemo}},
    };
    return tabela;
}

int ajuda(std::ostream& saida) {
    saida << "cte-tool: ferramenta de suporte do QV CT-e\n\nUso:\n";
    for (const auto& [nome, sub] : subcomandos()) {
        saida << "  cte-tool " << nome << " " << sub.uso << "\n";
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return ajuda(std::cerr);
    }
    const auto sub = subcomandos().find(argv[1]);
    if (sub == subcomandos().end()) {
        std::cerr << "Subcomando desconhecido: " << argv[1] << "\n\n";
        return ajuda(std::cerr);
    }
    try {
        return sub->second.executar(cte_tool::Argumentos(argv + 2, argv + argc));
    } catch (const std::exception& falha) {
        std::cerr << "ERRO: " << falha.what() << "\n";
        return 1;
    }
}
