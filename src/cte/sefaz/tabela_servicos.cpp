// The authorities' endpoint table: which URL and version serve each service and state.
#include "cte/sefaz/tabela_servicos.h"

#include "cte/xml/dfe_exception.h"
#include "platform/code_page.h"
#include "platform/paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace cte::sefaz {

namespace {

using xml::DFeException;

std::string_view aparado(std::string_view texto) {
    auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!texto.empty() && branco(texto.front()))
        texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back()))
        texto.remove_suffix(1);
    return texto;
}

std::string_view semAspas(std::string_view valor) {
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') &&
        valor.back() == valor.front())
        return valor.substr(1, valor.size() - 2);
    return valor;
}

// "3.00" -> 300; anything but digits with at most two decimals is no version.
std::optional<int> centesimos(std::string_view texto) {
    auto ponto = texto.find('.');
    std::string_view inteiro = texto.substr(0, ponto);
    std::string_view fracao = ponto == std::string_view::npos ? "" : texto.substr(ponto + 1);
    if (inteiro.empty() || inteiro.size() > 4 || fracao.size() > 2)
        return std::nullopt;
    int valor = 0;
    for (char c : inteiro) {
        if (c < '0' || c > '9')
            return std::nullopt;
        valor = valor * 10 + (c - '0');
    }
    int decimais = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        char c = i < fracao.size() ? fracao[i] : '0';
        if (c < '0' || c > '9')
            return std::nullopt;
        decimais = decimais * 10 + (c - '0');
    }
    return valor * 100 + decimais;
}

int centesimos(double versao) {
    return static_cast<int>(versao * 100 + 0.5);
}

constexpr int kVersao400 = 400;

bool comecaSemCaixa(std::string_view texto, std::string_view prefixo) {
    return texto.size() >= prefixo.size() &&
           platform::equalsIgnoringCase(texto.substr(0, prefixo.size()), prefixo);
}

// The version of a schema file name "..._v3.00.xsd".
std::optional<int> versaoDoSchema(std::string_view arquivo) {
    auto v = arquivo.rfind("_v");
    auto extensao = arquivo.rfind('.');
    if (v == std::string_view::npos || extensao == std::string_view::npos || extensao < v)
        return std::nullopt;
    return centesimos(arquivo.substr(v + 2, extensao - v - 2));
}

}  // namespace

std::string ServicoLocalizado::VersaoDados() const {
    return fmt::format("{:.2f}", Versao);
}

std::string AutorizadorDoServico(const ConfiguracoesCTe& conf, std::string_view nomeServico) {
    using model::TipoEmissao;
    switch (conf.Geral.FormaEmissao) {
        case TipoEmissao::teSVCRS:
            return "SVC-RS";
        case TipoEmissao::teSVCSP:
            return "SVC-SP";
        case TipoEmissao::teSVCAN:
            return "SVC-AN";
        case TipoEmissao::teDPEC: {
            if (nomeServico != servico::RecepcaoEvento) {
                return conf.WebServices.UF();
            }
            int uf = conf.WebServices.UFCodigo();
            return uf == 26 || uf == 35 || uf == 50 || uf == 51 ? "SVC-RS" : "SVC-SP";
        }
        default:
            return conf.WebServices.UF();
    }
}

TabelaServicos::TabelaServicos(std::string_view textoIni, std::string nome)
    : nome_(std::move(nome)) {
    std::string texto = platform::isValidUtf8(textoIni)
                            ? std::string(textoIni)
                            : platform::toUtf8(textoIni, platform::CodePage::Windows1252);
    if (texto.starts_with("\xEF\xBB\xBF"))
        texto.erase(0, 3);
    std::istringstream linhas(texto);
    std::string linha;
    Secao* atual = nullptr;
    while (std::getline(linhas, linha)) {
        std::string_view l = aparado(linha);
        if (l.empty() || l.front() == ';')
            continue;
        if (l.front() == '[') {
            auto fim = l.find(']');
            std::string_view nomeSecao =
                aparado(l.substr(1, fim == std::string_view::npos ? l.npos : fim - 1));
            auto it = std::find_if(secoes_.begin(), secoes_.end(), [&](const Secao& s) {
                return platform::equalsIgnoringCase(s.nome, nomeSecao);
            });
            atual = it != secoes_.end() ? &*it
                                        : &secoes_.emplace_back(Secao{std::string(nomeSecao), {}});
            continue;
        }
        auto igual = l.find('=');
        if (atual == nullptr || igual == std::string_view::npos)
            continue;
        std::string_view nomeChave = aparado(l.substr(0, igual));
        if (chave(*atual, nomeChave) != nullptr)
            continue;  // the first one counts
        atual->chaves.push_back(
            {std::string(nomeChave), std::string(semAspas(aparado(l.substr(igual + 1))))});
    }
}

TabelaServicos TabelaServicos::Carregar(const ConfiguracoesCTe& conf) {
    std::string arquivo = conf.IniServicos();
    if (!platform::fileExists(arquivo))
        return TabelaServicos(TabelaEmbutida(), conf.WebServices.ResourceName);
    std::ifstream entrada(platform::resolvePath(arquivo), std::ios::binary);
    std::ostringstream conteudo;
    conteudo << entrada.rdbuf();
    if (!entrada && !entrada.eof())
        throw DFeException(fmt::format("Erro ao ler a tabela de serviços \"{}\"", arquivo));
    return TabelaServicos(conteudo.str(), arquivo);
}

const TabelaServicos::Secao* TabelaServicos::secao(std::string_view nome) const {
    for (const auto& s : secoes_)
        if (platform::equalsIgnoringCase(s.nome, nome))
            return &s;
    return nullptr;
}

const TabelaServicos::Chave* TabelaServicos::chave(const Secao& secao, std::string_view nome) {
    for (const auto& c : secao.chaves)
        if (platform::equalsIgnoringCase(c.nome, nome))
            return &c;
    return nullptr;
}

ServicoLocalizado TabelaServicos::lerNaSecao(const Secao* s, std::string_view servico,
                                             int versaoPedida) const {
    if (s == nullptr)
        return {};
    std::string exata = fmt::format("{}_{}.{:02}", servico, versaoPedida / 100, versaoPedida % 100);
    if (const Chave* c = chave(*s, exata); c != nullptr && !c->valor.empty())
        return {c->valor, versaoPedida / 100.0};
    // Layout 4.00 changed the services themselves: an older address would take a 4.00
    // message to a service that cannot read it.
    if (versaoPedida >= kVersao400)
        return {};

    std::string prefixo = std::string(servico) + "_";
    const Chave* melhor = nullptr;
    int versaoMelhor = -1;
    for (const auto& c : s->chaves) {
        if (!comecaSemCaixa(c.nome, prefixo))
            continue;
        auto versao = centesimos(std::string_view(c.nome).substr(prefixo.size()));
        if (versao && *versao <= versaoPedida && *versao > versaoMelhor) {
            melhor = &c;
            versaoMelhor = *versao;
        }
    }
    if (melhor != nullptr)
        return {melhor->valor, versaoMelhor / 100.0};
    if (const Chave* c = chave(*s, servico))
        return {c->valor, 0};
    return {};
}

ServicoLocalizado TabelaServicos::LerServicoDeParams(const ConfiguracoesCTe& conf,
                                                     std::string_view servico) const {
    std::string modelo = NomeModeloDF(conf.Geral.ModeloDF);
    std::string autorizador = AutorizadorDoServico(conf, servico);
    if (modelo.empty())
        throw DFeException("ModeloDFe não pode ser vazio");
    if (autorizador.empty())
        throw DFeException("UF não pode ser vazia");
    const char* ambiente =
        conf.WebServices.Ambiente == model::TipoAmbiente::taHomologacao ? "H" : "P";
    int versaoPedida = centesimos(NumeroVersaoDF(conf.Geral.VersaoDF));

    std::string nomeSecao = fmt::format("{}_{}_{}", modelo, autorizador, ambiente);
    std::set<std::string> visitadas;
    ServicoLocalizado achado = lerNaSecao(secao(nomeSecao), servico, versaoPedida);
    while (achado.URL.empty()) {
        std::string normalizado = nomeSecao;
        std::transform(normalizado.begin(), normalizado.end(), normalizado.begin(), ::toupper);
        if (!visitadas.insert(normalizado).second)
            throw DFeException(
                fmt::format("Redirecionamento circular detectado: Sessão \"{}\" no arquivo \"{}\"",
                            nomeSecao, nome_));
        const Secao* s = secao(nomeSecao);
        if (s == nullptr)
            throw DFeException(
                fmt::format("Sessão \"{}\", não encontrada no arquivo \"{}\"", nomeSecao, nome_));
        const Chave* usar = chave(*s, "Usar");
        if (usar == nullptr || usar->valor.empty())
            throw DFeException(fmt::format(
                "URL para o serviço \"{}\" não encontrada na sessão \"{}\" no arquivo \"{}\"",
                servico, nomeSecao, nome_));
        nomeSecao = usar->valor;
        achado = lerNaSecao(secao(nomeSecao), servico, versaoPedida);
    }
    return achado;
}

ServicoLocalizado TabelaServicos::LerServicoDeParams(const ConfiguracoesCTe& conf,
                                                     std::string_view servico, NomesSchema& schemas,
                                                     LayOutCTe layout) const {
    ServicoLocalizado achado = LerServicoDeParams(conf, servico);
    if (auto versao =
            versaoDoSchema(schemas.GerarNomeArqSchema(layout, NumeroVersaoDF(conf.Geral.VersaoDF))))
        achado.Versao = *versao / 100.0;
    return achado;
}

}  // namespace cte::sefaz
