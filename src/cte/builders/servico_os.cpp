// Fills a CT-e OS's service: characteristics, description, referred document, insurance.
#include "cte/builders/servico_os.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/valores_linha.h"

namespace cte::builders {

void preencherComplementoOS(const db::ResultSet& linha, model::Compl& compl_) {
    // A blank column leaves the characteristic already in compl_ untouched, whereas xObs below is
    // overwritten even with empty text.
    if (const std::string carac = textoCampo(linha, "CARAC_AD"); !carac.empty()) {
        compl_.xCaracAd = carac;
    }
    if (const std::string carac = textoCampo(linha, "CARAC_SER"); !carac.empty()) {
        compl_.xCaracSer = carac;
    }
    compl_.xObs = textoCampo(linha, "OBS");
}

void preencherServicoOS(const db::ResultSet& linha, model::InfServico& servico) {
    servico.xDescServ = textoCampo(linha, "NAT_CARGA");
    servico.qCarga = semArredondar(linha, "QTDVOL_NF");
}

void preencherDocumentoESeguroOS(const db::ResultSet& linha, model::InfCTeNorm& norm) {
    // The invoice number decides whether the item exists: without it, series, date and value are
    // ignored even when filled.
    if (const std::string nota = textoCampo(linha, "NFISCAL"); !nota.empty()) {
        model::InfDocRefCollectionItem& documento = norm.infDocRef.Add();
        documento.nDoc = nota;
        documento.serie = textoCampo(linha, "SERIE_NF");
        // The date is tested as text first, so a blank one leaves dEmi at its default.
        if (!textoCampo(linha, "DTEM_NF").empty()) {
            documento.dEmi = dataOuZero(linha, "DTEM_NF");
        }
        // Zero and negative values are left out, and vDoc keeps its default.
        if (linha.real("VALOR") > 0) {
            documento.vDoc = arredondado(linha, "VALOR");
        }
    }

    // The insurance item is added even when insurer and policy are blank, and the emitter is
    // always named as responsible.
    model::SegCollectionItem& seguro = norm.seg.Add();
    seguro.xSeg = textoCampo(linha, "SEGURADORA");
    seguro.respSeg = model::RspSeg::rsEmitenteCTe;
    seguro.nApol = textoCampo(linha, "SEG_APOL");
}

}  // namespace cte::builders
