// Picks the schema file for each message and version from the schema folder.
#include "cte/sefaz/schema_names.h"

#include "cte/xml/dfe_exception.h"
#include "platform/paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace cte::sefaz {

namespace {

std::string minusculas(std::string_view texto) {
    std::string saida(texto);
    std::transform(saida.begin(), saida.end(), saida.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return saida;
}

std::string nomeArquivo(std::string_view nome, double versao) {
    return fmt::format("{}_v{:.2f}.xsd", nome, versao);
}

// The version in hundredths, as written in a listed file of the schema "<nome>_vX.YY.xsd".
std::optional<int> versaoDoArquivo(std::string_view arquivo, std::string_view nome) {
    const std::string prefixo = minusculas(nome) + "_v";
    const std::string texto = minusculas(arquivo);
    if (!texto.starts_with(prefixo) || !texto.ends_with(".xsd")) {
        return std::nullopt;
    }
    const std::string_view versao =
        std::string_view(texto).substr(prefixo.size(), texto.size() - prefixo.size() - 4);
    const auto ponto = versao.find('.');
    int inteiro = 0;
    int decimais = 0;
    if (ponto == std::string_view::npos || versao.size() - ponto != 3) {
        return std::nullopt;
    }
    const auto [fimInteiro, erroInteiro] =
        std::from_chars(versao.data(), versao.data() + ponto, inteiro);
    const auto [fimDecimais, erroDecimais] =
        std::from_chars(versao.data() + ponto + 1, versao.data() + versao.size(), decimais);
    if (erroInteiro != std::errc() || erroDecimais != std::errc() ||
        fimInteiro != versao.data() + ponto || fimDecimais != versao.data() + versao.size()) {
        return std::nullopt;
    }
    return inteiro * 100 + decimais;
}

int centesimos(double versao) {
    return static_cast<int>(versao * 100 + 0.5);
}

}  // namespace

std::string_view NomeSchema(LayOutCTe layout) {
    switch (layout) {
        case LayOutCTe::LayCTeRecepcao:
            return "CTe";
        case LayOutCTe::LayCTeRecepcaoOS:
            return "CTeOS";
        case LayOutCTe::LayCTeRetRecepcao:
            return "consReciCTe";
        case LayOutCTe::LayCTeStatusServico:
            return "consStatServCTe";
        case LayOutCTe::LayCTeConsulta:
            return "consSitCTe";
        case LayOutCTe::LayCTeInutilizacao:
            return "inutCTe";
        case LayOutCTe::LayCTeCancelamento:
            return "cancCTe";
        case LayOutCTe::LayCTeEvento:
            return "eventoCTe";
        case LayOutCTe::LayCTeCadastro:
            return "consCad";
        case LayOutCTe::LayDistDFeInt:
            return "distDFeInt";
    }
    return {};
}

NomesSchema::NomesSchema(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}

void NomesSchema::mudarPasta(std::filesystem::path pasta) {
    if (pasta != pasta_) {
        pasta_ = std::move(pasta);
        listado_ = false;
        arquivos_.clear();
    }
}

std::string NomesSchema::caminho(std::string_view nome, double versao) const {
    return platform::resolvePath((pasta_ / nomeArquivo(nome, versao)).string()).string();
}

std::string NomesSchema::GerarNomeArqSchema(LayOutCTe layout, double versao) {
    if (!listado_) {
        pastaListada_ = platform::resolvePath(pasta_.string());
        std::error_code erro;
        for (const auto& entrada : std::filesystem::directory_iterator(pastaListada_, erro)) {
            const std::string nome = entrada.path().filename().string();
            if (minusculas(nome).ends_with(".xsd")) {
                arquivos_.push_back(nome);
            }
        }
        if (arquivos_.empty()) {
            throw xml::DFeException("Nenhum arquivo de Schema encontrado na pasta: \r\n" +
                                    pasta_.string());
        }
        std::sort(arquivos_.begin(), arquivos_.end());
        listado_ = true;
    }
    const std::string_view nome = NomeSchema(layout);
    const std::string exato = minusculas(nomeArquivo(nome, versao));
    const std::string* melhor = nullptr;
    int melhorVersao = -1;
    for (const auto& arquivo : arquivos_) {
        if (minusculas(arquivo) == exato) {
            return (pastaListada_ / arquivo).string();
        }
        const auto versaoArquivo = versaoDoArquivo(arquivo, nome);
        if (versaoArquivo && *versaoArquivo <= centesimos(versao) &&
            *versaoArquivo > melhorVersao) {
            melhor = &arquivo;
            melhorVersao = *versaoArquivo;
        }
    }
    return melhor ? (pastaListada_ / *melhor).string() : std::string();
}

std::string NomesSchema::GerarNomeArqSchemaModal(std::string_view elementoModal,
                                                 double versao) const {
    static constexpr std::pair<std::string_view, std::string_view> modais[] = {
        {"rodo", "cteModalRodoviario"},  {"rodoOS", "cteModalRodoviarioOS"},
        {"aereo", "cteModalAereo"},      {"aquav", "cteModalAquaviario"},
        {"duto", "cteModalDutoviario"},  {"ferrov", "cteModalFerroviario"},
        {"multimodal", "cteMultiModal"},
    };
    for (const auto& [elemento, schema] : modais) {
        if (elemento == elementoModal) {
            return caminho(schema, versao);
        }
    }
    return {};
}

std::string NomesSchema::GerarNomeArqSchemaEvento(int tpEvento, double versao) const {
    static constexpr std::pair<int, std::string_view> eventos[] = {
        {110110, "evCCeCTe"},    {110111, "evCancCTe"},
        {110113, "evEPECCTe"},   {110160, "evRegMultimodal"},
        {110170, "evGTV"},       {110180, "evCECTe"},
        {110181, "evCancCECTe"}, {610110, "evPrestDesacordo"},
    };
    for (const auto& [tipo, schema] : eventos) {
        if (tipo == tpEvento) {
            return caminho(schema, versao);
        }
    }
    return {};
}

}  // namespace cte::sefaz
