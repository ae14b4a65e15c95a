// Reads each document back from its own XML before it is printed.
#include "dacte/documento_impresso.h"

#include <exception>

#include "cte/xml/cte_reader.h"

namespace dacte {

// Parses XMLOriginal into a fresh CTe and falls back to the component's own CTe when there is no
// XML or parsing throws; documentosDoXml applies this to a copy of each list item.
cte::model::CTe documentoDoXml(const cte::model::Conhecimento& conhecimento) {
    if (conhecimento.XMLOriginal.empty()) {
        return conhecimento.CTe;
    }
    cte::model::CTe lido;
    try {
        cte::xml::CTeR leitor(lido);
        leitor.leitor.setArquivo(conhecimento.XMLOriginal);
        leitor.LerXml();
    } catch (const std::exception&) {
        return conhecimento.CTe;
    }
    // An XML without a protocol number takes the whole procCTe block from the component, not just
    // nProt.
    if (lido.procCTe.nProt.empty()) {
        lido.procCTe = conhecimento.CTe.procCTe;
    }
    return lido;
}

cte::model::Conhecimentos documentosDoXml(const cte::model::Conhecimentos& lista) {
    cte::model::Conhecimentos documentos;
    for (const cte::model::Conhecimento& conhecimento : lista) {
        cte::model::Conhecimento& copia = documentos.Add();
        copia = conhecimento;
        copia.CTe = documentoDoXml(conhecimento);
    }
    return documentos;
}

}  // namespace dacte
