// xml validar: the schema checks a CT-e goes through before it is sent, on a stored file.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "commands.h"
#include "cte/model/conhecimentos.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/dfe_exception.h"
#include "platform/paths.h"

namespace cte_tool {

namespace {

namespace fs = std::filesystem;

// The validator's texts use CR LF; the terminal wants LF, no trailing blanks and no empty lines (a
// loaded document has no writer alerts to show between the headline and the reason).
std::string paraTerminal(const std::string& mensagem) {
    std::string texto;
    for (std::size_t inicio = 0; inicio <= mensagem.size();) {
        std::size_t fim = mensagem.find('\n', inicio);
        if (fim == std::string::npos) {
            fim = mensagem.size();
        }
        std::string linha = mensagem.substr(inicio, fim - inicio);
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' ')) {
            linha.pop_back();
        }
        if (!linha.empty()) {
            texto += (texto.empty() ? "" : "\n") + linha;
        }
        inicio = fim + 1;
    }
    return texto;
}

std::string descricao(const cte::model::Conhecimento& conhecimento) {
    const auto& ide = conhecimento.CTe.ide;
    return (ide.modelo == 67 ? "CT-e OS " : "CT-e ") + std::to_string(ide.nCT) + " série " +
           std::to_string(ide.serie);
}

}  // namespace

int xmlValidar(const Argumentos& args) {
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--schemas")) {
        std::cerr << "Uso: cte-tool xml validar <arquivo> [--schemas pasta]\n";
        return 2;
    }
    const fs::path arquivo = args[1];
    // Without --schemas each document goes to the package of its own layout.
    auto pastaSchemas = [&args](const cte::model::Conhecimento& conhecimento) {
        if (args.size() == 4)
            return fs::path(args[3]);
        return fs::path(platform::programFolder()) /
               (conhecimento.CTe.infCTe.versao >= 4.0 ? "Schemas/V400" : "Schemas/V300");
    };

    cte::model::Conhecimentos lista;
    try {
        if (!cte::xml::LoadFromFile(lista, arquivo)) {
            std::cout << "O arquivo " << arquivo.string() << " não contém CT-e nem CT-e OS.\n";
            return 1;
        }
    } catch (const std::exception& erro) {
        // A file that cannot be opened is named by the message already; a field that cannot
        // be read is not.
        const std::string motivo = erro.what();
        if (motivo.find(arquivo.string()) == std::string::npos) {
            std::cout << "Não foi possível ler o CT-e do arquivo " << arquivo.string() << ": ";
        }
        std::cout << paraTerminal(motivo) << "\n";
        return 1;
    }

    int status = 0;
    for (auto& conhecimento : lista) {
        try {
            cte::sefaz::NomesSchema schemas(pastaSchemas(conhecimento));
            cte::sefaz::ValidarConhecimento(conhecimento, schemas);
            std::cout << descricao(conhecimento) << " válido: " << arquivo.string() << "\n";
        } catch (const cte::xml::CTeException& erro) {
            std::cout << descricao(conhecimento) << " inválido: " << arquivo.string() << "\n"
                      << paraTerminal(erro.what()) << "\n";
            status = 1;
        } catch (const cte::xml::DFeException& erro) {
            // The schemas themselves are missing or broken: nothing more can be checked.
            std::cout << "Não foi possível validar " << arquivo.string() << ": "
                      << paraTerminal(erro.what()) << "\n";
            return 1;
        }
    }
    return status;
}

}  // namespace cte_tool
