#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace simulador {

// A parsed request, read through element local names (the CT-e name space is implied).
class DocumentoXml {
  public:
    // Null document when the text does not parse (never throws on bad input).
    explicit DocumentoXml(std::string_view texto);

    bool valido() const { return doc_ != nullptr; }
    xmlNodePtr raiz() const { return doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr; }
    // The encoding of the XML declaration; empty without one.
    std::string codificacaoDeclarada() const;

  private:
    struct Liberar {
        void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
    };
    std::unique_ptr<xmlDoc, Liberar> doc_;
};

// The first element below `no` (depth first, `no` itself included) with that local name.
xmlNodePtr Procurar(xmlNodePtr no, std::string_view nome);
// Every direct child element with that local name.
std::vector<xmlNodePtr> Filhos(xmlNodePtr no, std::string_view nome);
xmlNodePtr PrimeiroFilhoElemento(xmlNodePtr no);
// Text of the first element of that name below `no`; empty when absent.
std::string Texto(xmlNodePtr no, std::string_view nome);
std::string Atributo(xmlNodePtr no, std::string_view nome);
std::string NomeLocal(xmlNodePtr no);
// The element as a document of its own: a name space it takes from an ancestor is declared
// on it, so a signature inside still verifies.
std::string Serializar(xmlNodePtr no);

// Escapes text for element content.
std::string Escapar(std::string_view texto);

}  // namespace simulador
