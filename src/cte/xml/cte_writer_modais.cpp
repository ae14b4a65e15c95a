#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_text.h"

// The modal group of model 57.

namespace cte::xml {

void CTeW::gerarInfModal() {
    gerador.wGrupo("infModal versaoModal=\"3.00\"");
    if (cte_.ide.modal == model::Modal::mdRodoviario) {
        gerarRodo();
    } else {
        // Only the road modal is issued by this system; a document of another modal must not
        // leave with an empty modal group unnoticed.
        gerador.wAlerta("#infModal", "infModal", kMsgConteudoInvalido, "Modal não suportado");
    }
    gerador.wGrupo("/infModal");
}

// In this layout the road group holds the carrier's RNTRC and the collection orders only;
// vehicles, drivers, seals and toll vouchers held in the document are not written.
void CTeW::gerarRodo() {
    const model::Rodo& rodo = cte_.infCTeNorm.rodo;
    gerador.wGrupo("rodo");
    const std::string_view rntrc = Aparar(rodo.RNTRC);
    if (rntrc == "ISENTO") {
        campo(TipoCampo::tcStr, "RNTRC", 6, 6, 1, rntrc, "RNTRC do emitente");
    } else {
        campo(TipoCampo::tcStr, "RNTRC", 8, 8, 1, SomenteDigitos(rntrc), "RNTRC do emitente");
    }
    for (const model::OccCollectionItem& ordem : rodo.occ) {
        gerador.wGrupo("occ");
        campo(TipoCampo::tcStr, "serie", 1, 3, 0, ordem.serie, "Série da ordem de coleta");
        campo(TipoCampo::tcInt, "nOcc", 1, 6, 1, ordem.nOcc, "Número da ordem de coleta");
        campo(TipoCampo::tcDat, "dEmi", 10, 10, 1, ordem.dEmi, "Data de emissão");
        gerador.wGrupo("emiOcc");
        gerador.wCampoCNPJ("#CNPJ", ordem.emiOcc.CNPJ, true, 1058);
        campo(TipoCampo::tcStr, "cInt", 1, 10, 0, ordem.emiOcc.cInt, "Código interno");
        campo(TipoCampo::tcStr, "IE", 2, 14, 1, SomenteDigitos(ordem.emiOcc.IE),
              "Inscrição Estadual");
        campo(TipoCampo::tcStr, "UF", 2, 2, 1, ordem.emiOcc.UF, "Sigla da UF");
        gerarFone(ordem.emiOcc.fone);
        gerador.wGrupo("/emiOcc");
        gerador.wGrupo("/occ");
    }
    alertarOcorrencias("occ", rodo.occ.Count(), 10);
    gerador.wGrupo("/rodo");
}

}  // namespace cte::xml
