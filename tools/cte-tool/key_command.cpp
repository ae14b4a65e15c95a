// cte-tool chave: checks an access key or builds one from its parts.
#include <charconv>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "commands.h"
#include "cte/xml/access_key.h"
#include "cte/xml/digits.h"
#include "cte/xml/state_codes.h"

namespace cte_tool {

namespace {

// A call the subcommand cannot carry out as written.
struct UsoInvalido {
    std::string motivo;
};

int inteiro(const std::string& opcao, const std::string& texto) {
    int valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
        throw UsoInvalido{"Valor inválido para " + opcao + ": \"" + texto + "\""};
    }
    return valor;
}

int codigoDaUF(const std::string& texto) {
    const int codigo = cte::xml::SoDigitos(texto) && !texto.empty() ? inteiro("--uf", texto)
                                                                    : cte::xml::UFparaCodigo(texto);
    if (!cte::xml::CodigoUFValido(codigo)) {
        throw UsoInvalido{"UF inválida para a chave: \"" + texto + "\""};
    }
    return codigo;
}

platform::TDateTime mesDeEmissao(const std::string& texto) {
    const auto traco = texto.find('-');
    if (texto.size() != 7 || traco != 4) {
        throw UsoInvalido{"Use aaaa-mm em --emissao: \"" + texto + "\""};
    }
    const int ano = inteiro("--emissao", texto.substr(0, 4));
    const int mes = inteiro("--emissao", texto.substr(5, 2));
    if (ano < 1 || mes < 1 || mes > 12) {
        throw UsoInvalido{"Mês de emissão inválido em --emissao: \"" + texto + "\""};
    }
    return platform::encodeDateTime({.year = ano, .month = mes, .day = 1});
}

std::map<std::string, std::string> opcoes(const Argumentos& args) {
    static const std::map<std::string, std::optional<std::string>> conhecidas = {
        {"--uf", std::nullopt},    {"--emissao", std::nullopt}, {"--cnpj", std::nullopt},
        {"--serie", std::nullopt}, {"--numero", std::nullopt},  {"--modelo", "57"},
        {"--tipo-emissao", "1"},   {"--codigo", "0"},
    };
    std::map<std::string, std::string> valores;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (conhecidas.count(args[i]) == 0) {
            throw UsoInvalido{"Opção desconhecida: " + args[i]};
        }
        if (i + 1 == args.size()) {
            throw UsoInvalido{"Falta o valor de " + args[i]};
        }
        valores[args[i]] = args[i + 1];
    }
    for (const auto& [nome, padrao] : conhecidas) {
        if (valores.count(nome) == 0) {
            if (!padrao) {
                throw UsoInvalido{"Falta a opção " + nome};
            }
            valores[nome] = *padrao;
        }
    }
    return valores;
}

int verificar(const Argumentos& args) {
    if (args.size() != 2) {
        throw UsoInvalido{"Informe uma chave: chave verificar <chave>"};
    }
    const auto problema = cte::xml::ProblemaChaveAcesso(args[1]);
    if (problema) {
        std::cout << "Chave inválida: " << *problema << "\n";
        return 1;
    }
    std::cout << "Chave válida\n";
    return 0;
}

int montar(const Argumentos& args) {
    auto valores = opcoes(args);
    const std::string chave = cte::xml::MontarChaveAcesso({
        .cUF = codigoDaUF(valores["--uf"]),
        .dhEmi = mesDeEmissao(valores["--emissao"]),
        .CNPJ = valores["--cnpj"],
        .modelo = inteiro("--modelo", valores["--modelo"]),
        .serie = inteiro("--serie", valores["--serie"]),
        .nCT = inteiro("--numero", valores["--numero"]),
        .tpEmis = inteiro("--tipo-emissao", valores["--tipo-emissao"]),
        .cCT = inteiro("--codigo", valores["--codigo"]),
    });
    std::cout << chave << "\n";
    // The key is printed anyway, so the bad part can be seen in it.
    if (const auto problema = cte::xml::ProblemaChaveAcesso(chave)) {
        std::cerr << "A chave montada não é válida: " << *problema << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

const char* const usoChave =
    "verificar <chave> | montar --uf SP --emissao aaaa-mm --cnpj 00000000000000 --serie 1"
    " --numero 1 [--modelo 57] [--tipo-emissao 1] [--codigo 0 (sorteado)]";

int chave(const Argumentos& args) {
    try {
        if (!args.empty() && args[0] == "verificar") {
            return verificar(args);
        }
        if (!args.empty() && args[0] == "montar") {
            return montar(args);
        }
        throw UsoInvalido{"Use \"chave verificar\" ou \"chave montar\""};
    } catch (const UsoInvalido& uso) {
        std::cerr << uso.motivo << "\n\nUso: cte-tool chave " << usoChave << "\n";
        return 2;
    }
}

}  // namespace cte_tool
