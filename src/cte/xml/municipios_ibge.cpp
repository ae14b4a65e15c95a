// Looks up IBGE municipality codes and names in the per-state MunIBGE files.
#include "cte/xml/municipios_ibge.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cte/xml/digits.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_text.h"
#include "platform/code_page.h"
#include "platform/paths.h"

namespace cte::xml {

namespace {

std::string comparavel(std::string_view nome) {
    std::string texto = ProcessarTextoXML(nome, true, true);
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return texto;
}

std::string lerComoUtf8(const std::filesystem::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << entrada.rdbuf();
    std::string bytes = conteudo.str();
    return platform::isValidUtf8(bytes) ? bytes
                                        : platform::toUtf8(bytes, platform::CodePage::Windows1252);
}

}  // namespace

MunicipiosIBGE::MunicipiosIBGE(std::filesystem::path pasta)
    : pasta_(pasta.empty() ? std::filesystem::path(platform::programFolder()) / "MunIBGE"
                           : std::move(pasta)) {}

const std::vector<MunicipiosIBGE::Municipio>& MunicipiosIBGE::doEstado(std::string_view uf) {
    const int codigoUF = UFparaCodigo(uf);
    const auto existente = porEstado_.find(codigoUF);
    if (existente != porEstado_.end()) {
        return existente->second;
    }
    std::vector<Municipio>& municipios = porEstado_[codigoUF];
    const auto arquivo =
        platform::resolvePath((pasta_ / fmt::format("MunIBGE-UF{}.txt", codigoUF)).string());
    std::istringstream linhas(lerComoUtf8(arquivo));
    for (std::string linha; std::getline(linhas, linha);) {
        if (!linha.empty() && linha.back() == '\r') {
            linha.pop_back();
        }
        if (linha.size() < 9 || !SoDigitos(linha.substr(0, 7))) {
            continue;
        }
        std::string nome(Aparar(std::string_view(linha).substr(8)));
        std::string nomeComparavel = comparavel(nome);
        municipios.push_back(
            {std::stoi(linha.substr(0, 7)), std::move(nome), std::move(nomeComparavel)});
    }
    return municipios;
}

std::optional<int> MunicipiosIBGE::CodigoPorNome(std::string_view uf, std::string_view nome) {
    const std::string procurado = comparavel(nome);
    for (const Municipio& municipio : doEstado(uf)) {
        if (municipio.nomeComparavel == procurado) {
            return municipio.codigo;
        }
    }
    return std::nullopt;
}

std::optional<std::string> MunicipiosIBGE::NomePorCodigo(std::string_view uf, int codigo) {
    for (const Municipio& municipio : doEstado(uf)) {
        if (municipio.codigo == codigo) {
            return municipio.nome;
        }
    }
    return std::nullopt;
}

}  // namespace cte::xml
