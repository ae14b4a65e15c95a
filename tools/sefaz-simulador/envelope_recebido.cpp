// The SOAP 1.2 binding of the services: content type, version, action and name spaces.
#include "envelope_recebido.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace simulador {

namespace {

// Decides whether an HTTP request is a SOAP 1.2 call to one given service and picks out the
// elements the service will read. LerEnvelope parses the body into the result, and conferir then
// tests that same object in order: media type, XML, envelope version, action, header, body and
// name spaces. The first test that fails ends the run and is stored in falha, so while falha is
// set cabecalho and dadosMsg may be null or not yet checked. Both pointers lead into the parsed
// document held beside them.
constexpr std::string_view kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";

// Works byte by byte; the lambda takes unsigned char because std::tolower is undefined for
// negative values, which the bytes of accented letters can be.
std::string minusculas(std::string_view texto) {
    std::string saida(texto);
    std::transform(saida.begin(), saida.end(), saida.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return saida;
}

std::string_view aparar(std::string_view texto) {
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.front())))
        texto.remove_prefix(1);
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back())))
        texto.remove_suffix(1);
    return texto;
}

// Only a matching pair is removed: "abc" in quotes gives abc, while a lone quote has size 1 and
// stays.
std::string_view semAspas(std::string_view texto) {
    texto = aparar(texto);
    if (texto.size() >= 2 && texto.front() == '"' && texto.back() == '"')
        texto = texto.substr(1, texto.size() - 2);
    return texto;
}

// The media type of a content type and one of its parameters ("" when absent).
std::string_view tipoMidia(std::string_view tipoConteudo) {
    return aparar(tipoConteudo.substr(0, tipoConteudo.find(';')));
}

// Only the name found in the text is lowered, so nome must be passed in lower case. The value
// keeps its case.
std::optional<std::string> parametro(std::string_view tipoConteudo, std::string_view nome) {
    std::size_t pos = tipoConteudo.find(';');
    while (pos != std::string_view::npos) {
        std::string_view resto = tipoConteudo.substr(pos + 1);
        std::size_t fim = resto.find(';');
        std::string_view item = aparar(resto.substr(0, fim));
        std::size_t igual = item.find('=');
        if (igual != std::string_view::npos && minusculas(aparar(item.substr(0, igual))) == nome)
            return std::string(semAspas(item.substr(igual + 1)));
        // fim counts from pos + 1, where resto starts: in "a;b=1;c=2" pos is 1 and fim 3, so the
        // next separator is at 5. npos has to pass through unchanged, since pos + 1 + npos wraps
        // back to pos and the loop would never end.
        pos = fim == std::string_view::npos ? fim : pos + 1 + fim;
    }
    return std::nullopt;
}

// A null node and a node without a name space both give "", so callers can compare the result
// without testing the pointer first.
std::string_view nameSpace(xmlNodePtr no) {
    return no && no->ns && no->ns->href ? reinterpret_cast<const char*>(no->ns->href) : "";
}

xmlNodePtr filhoSoap(xmlNodePtr pai, std::string_view nome) {
    for (xmlNodePtr filho : Filhos(pai, nome))
        if (nameSpace(filho) == kSoap12)
            return filho;
    return nullptr;
}

// The name space is not looked at here; conferir compares it later, so a wrong one gets its own
// message instead of being reported as a missing element.
xmlNodePtr primeiroFilho(xmlNodePtr pai, std::string_view nome) {
    const std::vector<xmlNodePtr> filhos = Filhos(pai, nome);
    return filhos.empty() ? nullptr : filhos.front();
}

FalhaEnvelope falha(std::string motivo, int status = 400) {
    return {status, "soap:Sender", std::move(motivo)};
}

// The first header block marked mustUnderstand ("true" or "1").
xmlNodePtr blocoObrigatorio(xmlNodePtr cabecalho) {
    // data() can serve as a C string because kSoap12 views a whole literal, which ends in a NUL.
    const auto soap12 = reinterpret_cast<const xmlChar*>(kSoap12.data());
    for (xmlNodePtr bloco = cabecalho ? cabecalho->children : nullptr; bloco; bloco = bloco->next) {
        if (bloco->type != XML_ELEMENT_NODE)
            continue;
        // Only the attribute in the SOAP 1.2 name space counts. libxml2 returns an allocated copy,
        // which is turned into a std::string before it is freed.
        xmlChar* valor =
            xmlGetNsProp(bloco, reinterpret_cast<const xmlChar*>("mustUnderstand"), soap12);
        const std::string texto = valor ? reinterpret_cast<const char*>(valor) : "";
        xmlFree(valor);
        if (texto == "true" || texto == "1")
            return bloco;
    }
    return nullptr;
}

std::optional<FalhaEnvelope> conferir(EnvelopeRecebido& e, std::string_view tipoConteudo,
                                      std::string_view soapAction, const ServicoSimulado& servico) {
    const std::string midia = minusculas(tipoMidia(tipoConteudo));
    if (midia != "application/soap+xml")
        return falha("Tipo de conteúdo \"" + midia +
                         "\" não aceito: o serviço atende SOAP 1.2 (application/soap+xml)",
                     415);
    if (!e.documento.valido())
        return falha("Rejeição: XML Mal-formado");
    xmlNodePtr raiz = e.documento.raiz();
    if (NomeLocal(raiz) != "Envelope" || nameSpace(raiz) != kSoap12) {
        // The name space alone identifies SOAP 1.1, whatever the root element is called.
        if (nameSpace(raiz) == kSoap11)
            return FalhaEnvelope{500, "soap:VersionMismatch",
                                 "Versão do SOAP não suportada: o serviço atende SOAP 1.2"};
        return falha("O documento não é um envelope SOAP 1.2");
    }
    const std::string esperada = servico.acao();
    const std::optional<std::string> acaoTipo = parametro(tipoConteudo, "action");
    const std::string acaoCabecalho(semAspas(soapAction));
    if (!acaoTipo && acaoCabecalho.empty())
        return falha("Ação SOAP não informada; o serviço " + std::string(servico.nome) +
                     " espera " + esperada);
    // Either source of the action is enough, but when both are filled in both must match exactly,
    // case included. value_or(esperada) lets a missing parameter pass, and a blank header is
    // skipped.
    for (const std::string& acao : {acaoTipo.value_or(esperada), acaoCabecalho})
        if (!acao.empty() && acao != esperada)
            return falha("Ação SOAP \"" + acao + "\" desconhecida; o serviço " +
                         std::string(servico.nome) + " espera " + esperada);
    xmlNodePtr cabecalho = filhoSoap(raiz, "Header");
    xmlNodePtr corpo = filhoSoap(raiz, "Body");
    e.dadosMsg = primeiroFilho(corpo, "cteDadosMsg");
    // dadosMsg may still be null here; it is tested only after the header, so header faults are
    // reported first, and the name space loop has to stay below that test.
    std::vector<xmlNodePtr> conferidos{e.dadosMsg};
    if (servico.leiaute400()) {
        // The 4.00 binding declares no header: a block left there (a 3.00 cteCabecMsg) is
        // ignored, as SOAP 1.2 has it, unless its sender demands it be understood.
        if (auto bloco = blocoObrigatorio(cabecalho))
            return FalhaEnvelope{500, "soap:MustUnderstand",
                                 "Bloco " + NomeLocal(bloco) +
                                     " do SOAP Header não é entendido "
                                     "pelo serviço " +
                                     std::string(servico.nome)};
    } else {
        e.cabecalho = primeiroFilho(cabecalho, "cteCabecMsg");
        if (e.cabecalho == nullptr)
            return falha("Elemento cteCabecMsg inexistente no SOAP Header");
        conferidos.push_back(e.cabecalho);
    }
    if (e.dadosMsg == nullptr)
        return falha("Elemento cteDadosMsg inexistente no SOAP Body");
    const std::string ns = servico.nameSpace();
    for (xmlNodePtr elemento : conferidos)
        if (nameSpace(elemento) != ns)
            return falha("Namespace de " + NomeLocal(elemento) + " difere do serviço: esperado " +
                         ns);
    return std::nullopt;
}

}  // namespace

EnvelopeRecebido LerEnvelope(std::string_view tipoConteudo, std::string_view soapAction,
                             std::string_view corpo, const ServicoSimulado& servico) {
    // The body is parsed into the envelope before conferir runs, because the pointers conferir
    // stores must belong to the document the caller receives.
    EnvelopeRecebido envelope{DocumentoXml(corpo), nullptr, nullptr, std::nullopt};
    envelope.falha = conferir(envelope, tipoConteudo, soapAction, servico);
    return envelope;
}

}  // namespace simulador
