// Writes the demo company into a Firebird database through bound parameters.
#include "cte-tool/empresa_demo/gravador_firebird.h"

#include <variant>
#include <vector>

#include <fmt/format.h>

#include "db/firebird/conexao.h"
#include "db/firebird/demo_schema.h"

namespace demo {

namespace {

// "INSERT INTO T (A, B) VALUES (?, ?)": the names come from the program's own table list.
std::string comandoInsercao(const TabelaHost& tabela) {
    std::vector<std::string_view> colunas;
    std::vector<std::string_view> marcadores;
    for (const CampoHost& campo : tabela.campos) {
        colunas.push_back(campo.nome);
        marcadores.push_back("?");
    }
    return fmt::format("INSERT INTO {} ({}) VALUES ({})", tabela.nome, fmt::join(colunas, ", "),
                       fmt::join(marcadores, ", "));
}

// The registration keeps, on Firebird, characters 35 to 43 of the access key (emission type
// and numeric code) where the DBF tables keep characters 36 to 44.
Linha comConvencaoFirebird(const TabelaHost& tabela, const Linha& linha) {
    Linha ajustada = linha;
    const auto* chave = std::get_if<std::string>(&linha[indiceColuna(tabela, "CHAVE")]);
    if (chave != nullptr && chave->size() == 44) {
        ajustada[indiceColuna(tabela, "CHAVE_CTE")] = chave->substr(34, 9);
    }
    return ajustada;
}

}  // namespace

std::map<std::string, std::uint64_t> insereLinhas(Backend& banco, const EmpresaDemo& empresa) {
    std::map<std::string, std::uint64_t> registros;
    for (const TabelaHost& tabela : tabelasHost()) {
        const std::string comando = comandoInsercao(tabela);
        std::uint64_t& contagem = registros[std::string(tabela.nome)];
        const bool registro = tabela.nome == "SICTEREG";
        empresa.percorre(tabela, [&](const Linha& linha) {
            banco.execute(comando, registro ? comConvencaoFirebird(tabela, linha) : linha);
            ++contagem;
        });
    }
    return registros;
}

std::map<std::string, std::uint64_t> gravaBancoFirebird(const std::string& caminho,
                                                        const std::string& usuario,
                                                        const std::string& senha,
                                                        const EmpresaDemo& empresa) {
    const std::unique_ptr<Backend> banco = firebird::criaBancoDeDados(caminho, usuario, senha);
    firebird::criaTabelasDemo(*banco);
    return insereLinhas(*banco, empresa);
}

}  // namespace demo
