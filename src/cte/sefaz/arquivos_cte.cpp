// Where CT-e, event and voiding files are kept, and how they are written there.
#include "cte/sefaz/arquivos_cte.h"

#include <filesystem>

#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_documents.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace cte::sefaz {
namespace {

void acrescentar(std::string& pasta, std::string_view parte) {
    if (parte.empty()) {
        return;
    }
    if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') {
        pasta += '/';
    }
    pasta += parte;
}

std::string base(const ConfiguracoesCTe& conf, TipoArquivo tipo) {
    const ArquivosConfCTe& arquivos = conf.Arquivos;
    const std::string& propria = tipo == TipoArquivo::CTe      ? arquivos.PathCTe
                                 : tipo == TipoArquivo::Evento ? arquivos.PathEvento
                                                               : arquivos.PathInu;
    return propria.empty() ? conf.PathSalvar() : propria;
}

std::string literal(const DestinoArquivo& destino) {
    switch (destino.tipo) {
        case TipoArquivo::CTe:
            return "CTe";
        case TipoArquivo::Evento:
            return destino.literalEvento.empty() ? std::string("Evento")
                                                 : "Evento/" + destino.literalEvento;
        case TipoArquivo::Inutilizacao:
            return "Inu";
    }
    return {};
}

}  // namespace

std::string PastaArquivo(const ConfiguracoesCTe& conf, const DestinoArquivo& destino) {
    const ArquivosConfCTe& arquivos = conf.Arquivos;
    std::string pasta = base(conf, destino.tipo);
    for (const TagOrdenacaoPath passo : arquivos.OrdenacaoPath) {
        switch (passo) {
            case TagOrdenacaoPath::opCNPJ:
                if (arquivos.SepararPorCNPJ) {
                    acrescentar(pasta, xml::DocumentoCNPJCPF(destino.CNPJ));
                }
                break;
            case TagOrdenacaoPath::opModelo:
                if (arquivos.SepararPorModelo) {
                    acrescentar(pasta, NomeModeloDF(destino.modelo));
                }
                break;
            case TagOrdenacaoPath::opData:
                if (arquivos.SepararPorAno) {
                    acrescentar(pasta, platform::formatDateTime("yyyy", destino.data));
                }
                if (arquivos.SepararPorMes) {
                    acrescentar(pasta, platform::formatDateTime(
                                           arquivos.SepararPorAno ? "mm" : "yyyymm", destino.data));
                    if (arquivos.SepararPorDia) {
                        acrescentar(pasta, platform::formatDateTime("dd", destino.data));
                    }
                }
                break;
            case TagOrdenacaoPath::opLiteral:
                if (arquivos.AdicionarLiteral) {
                    acrescentar(pasta, literal(destino));
                }
                break;
            case TagOrdenacaoPath::opNenhum:
                break;
        }
    }
    if (pasta.back() != '/' && pasta.back() != '\\') {
        pasta += '/';
    }
    return pasta;
}

void GravarArquivo(std::string_view nomeArquivo, std::string_view conteudo,
                   std::string_view pastaPadrao) {
    const std::filesystem::path nome{std::string(nomeArquivo)};
    if (nome.filename().empty()) {
        throw xml::DFeException("Nome de arquivo não informado");
    }
    const std::string caminho = nome.has_parent_path()
                                    ? std::string(nomeArquivo)
                                    : std::string(pastaPadrao) + "/" + nome.filename().string();
    std::string texto(conteudo);
    for (std::size_t pos = texto.find("<-><->"); pos != std::string::npos;
         pos = texto.find("<-><->", pos)) {
        texto.erase(pos, 6);
    }
    if (!xml::DeclaraUtf8(texto)) {
        texto = std::string(xml::kDeclaracaoUtf8) + texto;
    }
    const std::filesystem::path destino = platform::resolvePath(platform::normalizePath(caminho));
    try {
        platform::createFolders(destino.parent_path().string());
        // Whole or not at all: a crash half-way must not leave an authorised XML cut short.
        platform::writeFileAtomically(destino.string(), texto);
    } catch (const std::exception& falha) {
        throw xml::DFeException("Erro ao salvar.\r\n" + destino.string() + ": " + falha.what());
    }
}

}  // namespace cte::sefaz
