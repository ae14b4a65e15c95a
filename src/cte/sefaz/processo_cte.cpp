// Joins the signed CT-e and the authority's protocol into the processed document.
#include "cte/sefaz/processo_cte.h"

#include <fmt/format.h>

#include "cte/sefaz/servico_comum.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_documents.h"

namespace cte::sefaz {

int ModeloDoDocumento(std::string_view conhecimento) {
    const std::size_t infCte = conhecimento.find("<infCte");
    if (infCte == std::string_view::npos) {
        return 57;
    }
    const std::size_t id = conhecimento.find("Id=\"", infCte);
    const std::size_t fimAbertura = conhecimento.find('>', infCte);
    if (id == std::string_view::npos || id > fimAbertura) {
        return 57;
    }
    const std::size_t fimId = conhecimento.find('"', id + 4);
    const std::string chave = xml::CaracteresDaChave(conhecimento.substr(id + 4, fimId - id - 4));
    return chave.size() == 44 && chave.substr(20, 2) == "67" ? 67 : 57;
}

std::string MontarProcCTe(std::string_view conhecimentoAssinado, std::string_view protCTe,
                          std::string_view versaoDados) {
    const bool os = ModeloDoDocumento(conhecimentoAssinado) == 67;
    const std::string_view raiz = os ? "cteOSProc" : "cteProc";
    return fmt::format("{}<{} versao=\"{}\" xmlns=\"{}\">{}{}</{}>", xml::kDeclaracaoUtf8, raiz,
                       versaoDados, kNamespaceCTe,
                       TrechoElemento(conhecimentoAssinado, os ? "CTeOS" : "CTe"), protCTe, raiz);
}

}  // namespace cte::sefaz
