// Stored CT-e files reach the loader as any text at all: loading must end with CT-e read or
// with one of the reader's documented errors, never a crash or a hang, and whatever it keeps
// of a document must be UTF-8 text that declares UTF-8. Seeds: real documents, whole and cut
// short.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cte/model/conhecimentos.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/xml_documents.h"
#include "platform/code_page.h"

namespace {

// Loads the text; the number of CT-e the list then holds.
std::size_t carregar(std::string_view texto, bool pelaCorrente) {
    cte::model::Conhecimentos lista;
    try {
        if (pelaCorrente) {
            std::istringstream entrada{std::string(texto)};
            cte::xml::LoadFromStream(lista, entrada);
        } else {
            cte::xml::LoadFromString(lista, texto);
        }
    } catch (const std::runtime_error&) {
        // a document without Id or versao on infCte
    } catch (const std::invalid_argument&) {
        // a date or time field that holds no date or time
    }
    for (const auto& conhecimento : lista) {
        if (!cte::xml::DeclaraUtf8(conhecimento.XMLOriginal) ||
            !platform::isValidUtf8(conhecimento.XMLOriginal) ||
            (!conhecimento.XMLAssinado.empty() &&
             conhecimento.XMLAssinado != conhecimento.XMLOriginal)) {
            std::abort();
        }
    }
    return lista.Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view texto(reinterpret_cast<const char*>(data), size);
    const std::size_t documentos = cte::xml::SepararDocumentos(texto).size();
    const std::size_t lidos = carregar(texto, false);
    // A document is read or the loading stops at it: never more CT-e than documents, and the
    // stream gives what the text gives.
    if (lidos > documentos || carregar(texto, true) != lidos) {
        std::abort();
    }
    return 0;
}
