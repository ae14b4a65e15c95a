// Loads CT-e documents from text, file or stream into the component's list.
#include "cte/xml/carregar_conhecimentos.h"

#include <string>

#include "cte/xml/cte_reader.h"
#include "cte/xml/xml_documents.h"

namespace cte::xml {

namespace {

// Reads each document into a CT-e added to the list; `nomeArq` is given to each one before it
// may be written again, so that a new key renames its file.
bool carregar(model::Conhecimentos& lista, std::string_view texto, const std::string& nomeArq,
              bool gerarCTe, const ConfiguracaoGeracao& configuracao) {
    for (const std::string& documento : SepararDocumentos(texto)) {
        model::Conhecimento& conhecimento = lista.Add();
        try {
            LerXML(conhecimento, documento);
        } catch (...) {
            lista.Delete(lista.Count() - 1);
            throw;
        }
        conhecimento.NomeArq = nomeArq;
        if (gerarCTe) {
            GerarXML(conhecimento, configuracao);
        }
    }
    return lista.Count() > 0;
}

}  // namespace

void LerXML(model::Conhecimento& conhecimento, std::string_view documento) {
    DocumentoCarregado carregado = PrepararDocumento(documento);
    conhecimento.XMLOriginal = std::move(carregado.XMLOriginal);
    conhecimento.XMLAssinado = std::move(carregado.XMLAssinado);
    CTeR leitor(conhecimento.CTe);
    leitor.leitor.setArquivo(std::move(carregado.textoLeitor));
    leitor.LerXml();
}

bool LoadFromString(model::Conhecimentos& lista, std::string_view texto, bool gerarCTe,
                    const ConfiguracaoGeracao& configuracao) {
    // The same text a file or a stream of these bytes would give.
    return carregar(lista, Leitor::TextoUtf8(std::string(texto)), {}, gerarCTe, configuracao);
}

bool LoadFromFile(model::Conhecimentos& lista, const std::filesystem::path& arquivo, bool gerarCTe,
                  const ConfiguracaoGeracao& configuracao) {
    return carregar(lista, Leitor::LerTexto(arquivo), arquivo.string(), gerarCTe, configuracao);
}

bool LoadFromStream(model::Conhecimentos& lista, std::istream& entrada, bool gerarCTe,
                    const ConfiguracaoGeracao& configuracao) {
    entrada.clear();
    entrada.seekg(0);
    return carregar(lista, Leitor::LerTexto(entrada), {}, gerarCTe, configuracao);
}

}  // namespace cte::xml
