#include "cte/xml/carregar_conhecimentos.h"

#include <string>

#include "cte/xml/cte_reader.h"
#include "cte/xml/xml_documents.h"

namespace cte::xml {

namespace {

// Calls `depois` on each CT-e added, once its document has been read.
template <typename Depois>
bool carregar(model::Conhecimentos& lista, std::string_view texto, Depois depois) {
    for (const std::string& documento : SepararDocumentos(texto)) {
        model::Conhecimento& conhecimento = lista.Add();
        try {
            LerXML(conhecimento, documento);
        } catch (...) {
            lista.Delete(lista.Count() - 1);
            throw;
        }
        depois(conhecimento);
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

bool LoadFromString(model::Conhecimentos& lista, std::string_view texto) {
    return carregar(lista, texto, [](model::Conhecimento&) {});
}

bool LoadFromFile(model::Conhecimentos& lista, const std::filesystem::path& arquivo) {
    Leitor leitor;
    leitor.CarregarArquivo(arquivo);
    return carregar(lista, leitor.Arquivo(), [&](model::Conhecimento& conhecimento) {
        conhecimento.NomeArq = arquivo.string();
    });
}

bool LoadFromStream(model::Conhecimentos& lista, std::istream& entrada) {
    entrada.clear();
    entrada.seekg(0);
    Leitor leitor;
    leitor.CarregarArquivo(entrada);
    return LoadFromString(lista, leitor.Arquivo());
}

}  // namespace cte::xml
