// cte-tool certificado: makes a test authority and company certificate for trials.
#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <string>

#include "commands.h"
#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/test_certificate.h"
#include "cte/xml/digits.h"
#include "cte/xml/document_validators.h"

namespace cte_tool {

namespace {

// Creates a test certificate from the words typed after the subcommand. The options are gathered
// into a map, checked one after another and passed to CriarCertificadoTeste, and the paths of the
// resulting files are printed. A wrong call throws UsoInvalido from any depth; certificado catches
// it, prints the usage and returns 2, while other exceptions go on to its caller.
struct UsoInvalido {
    std::string motivo;
};

// Starts at 1 because args[0] is the action word, and steps over name and value together. The word
// after an option is taken as its value even if it begins with dashes, and a repeated option keeps
// the last value.
std::map<std::string, std::string> opcoes(const Argumentos& args) {
    static const char* const conhecidas[] = {"--cnpj", "--razao", "--validade", "--pasta"};
    std::map<std::string, std::string> valores;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (std::find(std::begin(conhecidas), std::end(conhecidas), args[i]) ==
            std::end(conhecidas)) {
            throw UsoInvalido{"Opção desconhecida: " + args[i]};
        }
        if (i + 1 == args.size()) {
            throw UsoInvalido{"Falta o valor de " + args[i]};
        }
        valores[args[i]] = args[i + 1];
    }
    return valores;
}

int criarTeste(const Argumentos& args) {
    // The map is not const because operator[] adds an empty entry for an absent key, which makes a
    // missing option and an empty one fail alike below. Optional settings are tested with count
    // first, so their defaults apply only when they were not given.
    auto valores = opcoes(args);
    const std::string cnpj = cte::xml::SomenteDigitos(valores["--cnpj"]);
    if (!cte::xml::ValidarCNPJ(cnpj)) {
        throw UsoInvalido{"Informe um CNPJ válido em --cnpj: \"" + valores["--cnpj"] + "\""};
    }
    if (valores["--razao"].empty()) {
        throw UsoInvalido{"Informe a razão social em --razao"};
    }
    int dias = 365;
    if (valores.count("--validade") != 0) {
        const std::string& texto = valores["--validade"];
        // from_chars stops at the first character it cannot use, so the end pointer must be
        // compared too: "30x" would otherwise pass as 30.
        const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), dias);
        if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
            throw UsoInvalido{"Valor inválido para --validade: \"" + texto + "\""};
        }
    }
    const std::filesystem::path pasta = valores.count("--pasta") != 0
                                            ? std::filesystem::path(valores["--pasta"])
                                            : cte::sefaz::RepositorioCertificados::pastaPadrao();
    // Done after all the checks, so a wrong call leaves no folder behind. An existing folder is
    // accepted.
    std::filesystem::create_directories(pasta);
    const auto criado = cte::sefaz::CriarCertificadoTeste(
        {.CNPJ = cnpj, .RazaoSocial = valores["--razao"], .diasValidade = dias, .pasta = pasta});
    // The password stays in its file; it is never printed.
    std::cout << "Número de série: " << criado.NumeroSerie << "\n"
              << "Certificado A1: " << criado.arquivoPFX.string() << "\n"
              << "Arquivo de senha (somente o dono lê): " << criado.arquivoSenha.string() << "\n"
              << "Autoridade certificadora de teste: " << criado.arquivoAC.string() << "\n";
    return 0;
}

}  // namespace

const char* const usoCertificado =
    "criar-teste --cnpj 00000000000000 --razao \"NOME\" [--validade dias] [--pasta pasta]";

int certificado(const Argumentos& args) {
    try {
        if (!args.empty() && args[0] == "criar-teste") {
            return criarTeste(args);
        }
        throw UsoInvalido{"Use \"certificado criar-teste\""};
    } catch (const UsoInvalido& uso) {
        std::cerr << uso.motivo << "\n\nUso: cte-tool certificado " << usoCertificado << "\n";
        return 2;
    }
}

}  // namespace cte_tool
