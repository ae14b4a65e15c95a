// Validates signed CT-e and other messages against the official schemas before sending.
#include "cte/sefaz/schema_validation.h"

#include "cte/xml/dfe_exception.h"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace cte::sefaz {

namespace {

using xml::DFeException;

constexpr std::string_view kNamespaceCTe = "http://www.portalfiscal.inf.br/cte";

using Schema = std::shared_ptr<xmlSchema>;

std::string semQuebraFinal(const char* mensagem) {
    std::string texto = mensagem ? mensagem : "";
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) {
        texto.pop_back();
    }
    return texto;
}

void juntarErro(void* destino, xmlErrorPtr erro) {
    auto& erros = *static_cast<std::vector<std::string>*>(destino);
    erros.push_back(erro->line > 0
                        ? fmt::format("Linha {}: {}", erro->line, semQuebraFinal(erro->message))
                        : semQuebraFinal(erro->message));
}

struct ErroDeLeitura {
    bool visto = false;
    int codigo = 0;
    int linha = 0;
    int coluna = 0;
    std::string motivo;
};

void guardarPrimeiroErro(void* destino, xmlErrorPtr erro) {
    auto& primeiro = *static_cast<ErroDeLeitura*>(destino);
    if (!primeiro.visto) {
        primeiro = {true, erro->code, erro->line, erro->int2, semQuebraFinal(erro->message)};
    }
}

std::string juntar(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& linha : linhas) {
        texto += (texto.empty() ? "" : "\r\n") + linha;
    }
    return texto;
}

Schema compilar(const std::string& arquivo) {
    std::vector<std::string> erros;
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> leitor(
        xmlSchemaNewParserCtxt(arquivo.c_str()), xmlSchemaFreeParserCtxt);
    xmlSchemaSetParserStructuredErrors(leitor.get(), juntarErro, &erros);
    xmlSchema* schema = leitor ? xmlSchemaParse(leitor.get()) : nullptr;
    if (schema == nullptr) {
        throw DFeException("Arquivo de Schema inválido: " + arquivo + "\r\n" + juntar(erros));
    }
    return Schema(schema, xmlSchemaFree);
}

// Compiling the CT-e schemas costs far more than validating a document against them.
Schema schemaCompilado(const std::string& arquivo) {
    static std::mutex trava;
    static std::map<std::string, Schema> compilados;
    const std::lock_guard guarda(trava);
    auto& schema = compilados[arquivo];
    if (!schema) {
        schema = compilar(arquivo);
    }
    return schema;
}

std::string declaracao(std::string_view xml) {
    if (!xml.starts_with("<?xml")) {
        return {};
    }
    const auto fim = xml.find("?>");
    return fim == std::string_view::npos ? std::string() : std::string(xml.substr(0, fim + 2));
}

// The CTe (or CTeOS) element with the text's declaration in front.
std::string elementoCTe(std::string_view xml, std::string_view raiz) {
    const auto inicio = xml.find("<" + std::string(raiz) + " xmlns");
    const std::string fechamento = "</" + std::string(raiz) + ">";
    const auto fim = xml.find(fechamento, inicio);
    if (inicio == std::string_view::npos || fim == std::string_view::npos) {
        return std::string(xml);
    }
    return declaracao(xml) + std::string(xml.substr(inicio, fim + fechamento.size() - inicio));
}

struct Modal {
    std::string elemento;
    std::string documento;
};

// The modal group as a document of its own: its element with the CT-e namespace as default.
std::optional<Modal> documentoModal(std::string_view xml) {
    const auto abertura = xml.find("<infModal");
    const auto fimAbertura = xml.find('>', abertura);
    const auto fechamento = xml.find("</infModal>", fimAbertura);
    if (abertura == std::string_view::npos || fimAbertura == std::string_view::npos ||
        fechamento == std::string_view::npos) {
        return std::nullopt;
    }
    std::string conteudo(xml.substr(fimAbertura + 1, fechamento - fimAbertura - 1));
    const std::string declaracaoNS = fmt::format(" xmlns=\"{}\"", kNamespaceCTe);
    for (auto pos = conteudo.find(declaracaoNS); pos != std::string::npos;
         pos = conteudo.find(declaracaoNS, pos)) {
        conteudo.erase(pos, declaracaoNS.size());
    }
    // rodoOS before rodo: one name starts the other.
    for (const std::string_view elemento :
         {"rodoOS", "rodo", "aereo", "aquav", "duto", "ferrov", "multimodal"}) {
        const std::string marca = "<" + std::string(elemento);
        const auto pos = conteudo.find(marca);
        if (pos == std::string::npos) {
            continue;
        }
        const char depois = conteudo[pos + marca.size()];
        if (depois != '>' && depois != ' ' && depois != '/') {
            continue;
        }
        conteudo.insert(pos + marca.size(), declaracaoNS);
        return Modal{std::string(elemento),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + conteudo.substr(pos)};
    }
    return std::nullopt;
}

bool validaModal(const model::CTe& cte) {
    using enum model::TipoCTe;
    if (cte.ide.tpCTe != tcNormal && cte.ide.tpCTe != tcSubstituto) {
        return false;
    }
    return cte.ide.modelo != 67 || (cte.ide.modal == model::Modal::mdRodoviario &&
                                    cte.ide.tpServ != model::TipoServico::tsTranspValores);
}

void falhar(model::Conhecimento& conhecimento, std::string_view prefixo,
            const std::string& mensagem, bool exibirErroSchema) {
    conhecimento.ErroValidacao =
        fmt::format("{}{}\r\n{}", prefixo, conhecimento.CTe.ide.nCT, conhecimento.Alertas);
    conhecimento.ErroValidacaoCompleto = conhecimento.ErroValidacao + "\r\n" + mensagem;
    throw xml::CTeException(exibirErroSchema ? conhecimento.ErroValidacaoCompleto
                                             : conhecimento.ErroValidacao);
}

}  // namespace

bool ValidarXml(std::string_view xml, const std::string& arquivoSchema, std::string& mensagem) {
    if (arquivoSchema.empty()) {
        throw DFeException("Arquivo de Schema não especificado");
    }
    if (!std::filesystem::is_regular_file(arquivoSchema)) {
        throw DFeException("Arquivo \r\n" + arquivoSchema + "\r\nNão encontrado");
    }
    const Schema schema = schemaCompilado(arquivoSchema);

    // The first error says where the text went wrong; the later ones follow from it.
    ErroDeLeitura primeiro;
    xmlSetStructuredErrorFunc(&primeiro, guardarPrimeiroErro);
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc) {
        mensagem =
            fmt::format("Não foi possível carregar o arquivo.\r\nErr: {}, Lin: {}, Pos: {} - {}",
                        primeiro.codigo, primeiro.linha, primeiro.coluna, primeiro.motivo);
        return false;
    }

    std::vector<std::string> erros;
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validador(
        xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(validador.get(), juntarErro, &erros);
    const int resultado = xmlSchemaValidateDoc(validador.get(), doc.get());
    mensagem = juntar(erros);
    if (resultado != 0 && mensagem.empty()) {
        mensagem = fmt::format("Erro de validação {}", resultado);
    }
    return resultado == 0;
}

void ValidarConhecimento(model::Conhecimento& conhecimento, NomesSchema& schemas,
                         bool exibirErroSchema) {
    conhecimento.ErroValidacao.clear();
    conhecimento.ErroValidacaoCompleto.clear();
    const model::CTe& cte = conhecimento.CTe;
    const std::string& xml =
        conhecimento.XMLAssinado.empty() ? conhecimento.XMLOriginal : conhecimento.XMLAssinado;
    const bool ctOS = cte.ide.modelo == 67;
    const double versao = cte.infCTe.versao;
    std::string mensagem;

    if (validaModal(cte)) {
        if (const auto modal = documentoModal(xml)) {
            const auto schema = schemas.GerarNomeArqSchemaModal(modal->elemento, versao);
            if (!ValidarXml(modal->documento, schema, mensagem)) {
                falhar(conhecimento, "Falha na validação do Modal do Conhecimento: ", mensagem,
                       exibirErroSchema);
            }
        }
    }
    const auto schema = schemas.GerarNomeArqSchema(
        ctOS ? LayOutCTe::LayCTeRecepcaoOS : LayOutCTe::LayCTeRecepcao, versao);
    if (!ValidarXml(elementoCTe(xml, ctOS ? "CTeOS" : "CTe"), schema, mensagem)) {
        falhar(conhecimento, "Falha na validação dos dados do Conhecimento: ", mensagem,
               exibirErroSchema);
    }
}

}  // namespace cte::sefaz
