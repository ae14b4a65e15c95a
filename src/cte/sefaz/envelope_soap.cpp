// Builds the SOAP envelopes posted to the authority and cuts the result out of answers.
#include "cte/sefaz/envelope_soap.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "cte/xml/xml_reader_markup.h"
#include "cte/xml/xml_text.h"

namespace cte::sefaz {

namespace {

constexpr std::string_view kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema";
constexpr std::string_view kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string envelope(std::string_view prefixo, const CabecalhoSoap& cabecalho,
                     std::string_view corpo) {
    return fmt::format(
        "<{0}:Envelope xmlns:xsi=\"{1}\" xmlns:xsd=\"{2}\" xmlns:{0}=\"{3}\">"
        "<{0}:Header><cteCabecMsg xmlns=\"{4}\"><cUF>{5}</cUF><versaoDados>{6}</versaoDados>"
        "</cteCabecMsg></{0}:Header>"
        "<{0}:Body><cteDadosMsg xmlns=\"{4}\">{7}</cteDadosMsg></{0}:Body></{0}:Envelope>",
        prefixo, kXsi, kXsd, kSoap12, cabecalho.servico, cabecalho.cUF, cabecalho.versaoDados,
        corpo);
}

char minuscula(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The opening tag must end right after the name (">", "/" or an attribute follows).
bool fimDeNome(std::string_view texto, std::size_t pos) {
    if (pos >= texto.size())
        return false;
    char c = texto[pos];
    return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c));
}

std::optional<std::string> conteudo(std::string_view resposta, std::string_view nome) {
    std::string abertura = "<" + std::string(nome);
    std::size_t pos = 0;
    while ((pos = xml::ProcurarSemCaixa(resposta, abertura, pos)) != std::string_view::npos) {
        std::size_t depoisNome = pos + abertura.size();
        if (!fimDeNome(resposta, depoisNome)) {
            pos = depoisNome;
            continue;
        }
        std::size_t fimTag = resposta.find('>', depoisNome);
        if (fimTag == std::string_view::npos)
            return std::nullopt;
        if (resposta[fimTag - 1] == '/')
            return std::string();
        std::size_t fecho = xml::ProcurarSemCaixa(resposta, "</" + std::string(nome), fimTag + 1);
        if (fecho == std::string_view::npos)
            fecho = resposta.size();
        return std::string(resposta.substr(fimTag + 1, fecho - fimTag - 1));
    }
    return std::nullopt;
}

void acrescentarUTF8(std::string& saida, unsigned codigo) {
    if (codigo < 0x80) {
        saida += static_cast<char>(codigo);
    } else if (codigo < 0x800) {
        saida += static_cast<char>(0xC0 | (codigo >> 6));
        saida += static_cast<char>(0x80 | (codigo & 0x3F));
    } else if (codigo < 0x10000) {
        saida += static_cast<char>(0xE0 | (codigo >> 12));
        saida += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (codigo & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (codigo >> 18));
        saida += static_cast<char>(0x80 | ((codigo >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (codigo & 0x3F));
    }
}

// Named entities an authority may use, with their code points (the accented letters of
// Portuguese included).
constexpr std::array<std::pair<std::string_view, unsigned>, 33> kEntidades{{
    {"amp", '&'},     {"lt", '<'},      {"gt", '>'},      {"quot", '"'},    {"apos", '\''},
    {"aacute", 0xE1}, {"Aacute", 0xC1}, {"eacute", 0xE9}, {"Eacute", 0xC9}, {"iacute", 0xED},
    {"Iacute", 0xCD}, {"oacute", 0xF3}, {"Oacute", 0xD3}, {"uacute", 0xFA}, {"Uacute", 0xDA},
    {"agrave", 0xE0}, {"Agrave", 0xC0}, {"acirc", 0xE2},  {"Acirc", 0xC2},  {"ecirc", 0xEA},
    {"Ecirc", 0xCA},  {"ocirc", 0xF4},  {"Ocirc", 0xD4},  {"atilde", 0xE3}, {"Atilde", 0xC3},
    {"otilde", 0xF5}, {"Otilde", 0xD5}, {"ccedil", 0xE7}, {"Ccedil", 0xC7}, {"uuml", 0xFC},
    {"Uuml", 0xDC},   {"ordm", 0xBA},   {"ordf", 0xAA},
}};

std::optional<unsigned> codigoEntidade(std::string_view nome) {
    if (nome.size() > 1 && nome[0] == '#') {
        bool hex = nome[1] == 'x' || nome[1] == 'X';
        std::string_view digitos = nome.substr(hex ? 2 : 1);
        if (digitos.empty() || digitos.size() > 6)
            return std::nullopt;
        unsigned valor = 0;
        for (char c : digitos) {
            int d = std::isdigit(static_cast<unsigned char>(c))           ? c - '0'
                    : hex && std::isxdigit(static_cast<unsigned char>(c)) ? minuscula(c) - 'a' + 10
                                                                          : -1;
            if (d < 0)
                return std::nullopt;
            valor = valor * (hex ? 16 : 10) + static_cast<unsigned>(d);
        }
        if (valor == 0 || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF))
            return std::nullopt;
        return valor;
    }
    for (const auto& [texto, codigo] : kEntidades)
        if (texto == nome)
            return codigo;
    return std::nullopt;
}

// One pass, so "&amp;lt;" becomes "&lt;" and not "<".
std::string desfazerEntidades(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '&') {
            std::size_t fim = texto.find(';', i + 1);
            if (fim != std::string_view::npos && fim - i <= 10) {
                if (auto codigo = codigoEntidade(texto.substr(i + 1, fim - i - 1))) {
                    acrescentarUTF8(saida, *codigo);
                    i = fim;
                    continue;
                }
            }
        }
        saida += texto[i];
    }
    return saida;
}

}  // namespace

std::string NamespaceServico(std::string_view nomeServico) {
    return fmt::format("{}/wsdl/{}", kNamespaceCTe, nomeServico);
}

std::string SoapActionServico(std::string_view nomeServico, std::string_view sufixoAcao) {
    return NamespaceServico(nomeServico) + std::string(sufixoAcao);
}

std::string MontarEnvelopeSoap(const CabecalhoSoap& cabecalho, std::string_view dadosMsg) {
    return envelope("soap12", cabecalho, dadosMsg);
}

std::string MontarEnvelopeSoap400(std::string_view servico, std::string_view dadosMsg) {
    return fmt::format(
        "<soap12:Envelope xmlns:xsi=\"{0}\" xmlns:xsd=\"{1}\" xmlns:soap12=\"{2}\">"
        "<soap12:Body><cteDadosMsg xmlns=\"{3}\">{4}</cteDadosMsg></soap12:Body>"
        "</soap12:Envelope>",
        kXsi, kXsd, kSoap12, servico, dadosMsg);
}

std::string MontarEnvelopeSoapEvento(const CabecalhoSoap& cabecalho,
                                     std::string_view eventoAssinado) {
    return std::string(kDeclaracaoUTF8) +
           envelope(cabecalho.cUF == 51 ? "soap" : "soap12", cabecalho, eventoAssinado);
}

std::string EnvelopeParaEnvio(std::string envelope, std::string_view mimeType) {
    bool mimeXml =
        mimeType.empty() || xml::ProcurarSemCaixa(mimeType, "xml") != std::string_view::npos;
    bool assinado = envelope.find("<Signature") != std::string::npos;
    bool declarado = envelope.starts_with("<?xml");
    if (mimeXml && !assinado && !declarado)
        envelope.insert(0, kDeclaracaoUTF8);
    return envelope;
}

std::string SeparaResultado(std::string_view resposta, std::string_view elemento) {
    auto achado = conteudo(resposta, elemento);
    if (!achado)
        achado = conteudo(resposta, "NS2:" + std::string(elemento));
    return achado ? desfazerEntidades(*achado) : std::string();
}

std::string ResultadoDaResposta(std::string_view resposta, std::string_view elemento) {
    return xml::NormalizarMarcacao(SeparaResultado(xml::NormalizarMarcacao(resposta), elemento));
}

}  // namespace cte::sefaz
