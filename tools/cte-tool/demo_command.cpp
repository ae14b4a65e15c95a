// cte-tool empresa-demo: writes the demo company on DBF and, if asked, on Firebird.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "commands.h"
#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/gravador_firebird.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "db/firebird/conexao.h"

namespace cte_tool {

namespace {

// Writes the demo company to a DBF installation and, when a database is named, to Firebird as
// well. pedido turns the words into a PedidoDemo or throws UsoInvalido; empresaDemo then builds
// one EmpresaDemo, passes it to each writer and prints the row counts that come back.
struct UsoInvalido {
    std::string motivo;
};

// An empty raiz means that no folder has been read yet, and an unset bancoFirebird skips the
// second writer. Zero linhas leaves just the fixed rows, as EmpresaDemo treats the number as a
// minimum.
struct PedidoDemo {
    std::string raiz;
    std::optional<std::string> bancoFirebird;
    std::size_t linhas = 0;
};

// Reading into an unsigned type refuses "-1", because from_chars accepts no minus sign there.
// Trailing characters and overflow are refused too.
std::size_t quantidade(const std::string& texto) {
    std::size_t valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
        throw UsoInvalido{"Valor inválido para --linhas: \"" + texto + "\""};
    }
    return valor;
}

PedidoDemo pedido(const Argumentos& args) {
    PedidoDemo lido;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& palavra = args[i];
        if (palavra == "--firebird" || palavra == "--linhas") {
            if (i + 1 == args.size()) {
                throw UsoInvalido{"Falta o valor de " + palavra};
            }
            // Advancing i here consumes the value, so it cannot be read again as an option or as
            // the root folder.
            const std::string& valor = args[++i];
            if (palavra == "--firebird") {
                lido.bancoFirebird = valor;
            } else {
                lido.linhas = quantidade(valor);
            }
        } else if (palavra.rfind("--", 0) == 0) {
            // Tested before the root folder, so that a misspelt option is reported instead of
            // becoming a folder name.
            throw UsoInvalido{"Opção desconhecida: " + palavra};
        } else if (lido.raiz.empty()) {
            lido.raiz = palavra;
        } else {
            throw UsoInvalido{"Informe uma só pasta raiz: \"" + palavra + "\""};
        }
    }
    if (lido.raiz.empty()) {
        throw UsoInvalido{"Informe a pasta raiz da instalação"};
    }
    return lido;
}

// A template, because it needs only a range whose elements split into a name and a count, whatever
// container a writer returns.
template <typename Contagens>
void mostraContagens(const Contagens& contagens) {
    for (const auto& [tabela, registros] : contagens) {
        std::cout << "  " << tabela << ": " << registros << " registro(s)\n";
    }
}

}  // namespace

const char* const usoEmpresaDemo = "<raiz> [--firebird <arquivo.fdb>] [--linhas N]";

int empresaDemo(const Argumentos& args) {
    PedidoDemo lido;
    try {
        // Only the reading of the words is inside the try block; failures while writing are not
        // usage errors and go to the caller.
        lido = pedido(args);
    } catch (const UsoInvalido& uso) {
        std::cerr << uso.motivo << "\n\nUso: cte-tool empresa-demo " << usoEmpresaDemo << "\n";
        return 2;
    }
    // Both writers draw on this one object, so the two databases describe the same company.
    const demo::EmpresaDemo empresa(lido.linhas);
    const demo::InstalacaoDbf instalacao = demo::gravaInstalacaoDbf(lido.raiz, empresa);
    std::cout << "Empresa de demonstração criada em " << instalacao.pastaEmpresa.string() << "\n";
    mostraContagens(instalacao.registros);
    // Runs after the DBF installation is complete, so a failure here leaves that installation on
    // disk.
    if (lido.bancoFirebird) {
        // The password is the deployment's setting (environment), never part of the program.
        const auto registros =
            demo::gravaBancoFirebird(*lido.bancoFirebird, db::firebird::kUsuarioPadrao,
                                     db::firebird::senhaConfigurada(""), empresa);
        std::cout << "Banco Firebird criado em " << *lido.bancoFirebird << "\n";
        mostraContagens(registros);
    }
    return 0;
}

}  // namespace cte_tool
