// Writes the cargo, carried documents and previous documents of a model 57 CT-e.
#include "cte/model/enum_codes.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_text.h"

// Cargo, the documents carried and the previous transport documents (model 57).

namespace cte::xml {

namespace {

// Writes three sibling parts of a normal CT-e, all read from infCTeNorm and left unchanged: the
// cargo, the documents carried and the previous transport documents. Each group is opened with its
// name and closed with the same name after a slash, so the calls must stay nested in the order of
// the layout. The three kinds of carried document share gerarUnidades for their transport and
// cargo units. Long lists are written whole first, and their size is compared with the layout's
// limit afterwards. In the calls to campo, the number before the value is 1 for a required field
// and 0 for an optional one.
template <typename Enum>
std::string codigo(Enum membro) {
    return std::string(model::enumToCode(membro));
}

}  // namespace

// The group is opened whatever the cargo holds. An empty infQ list simply adds no infQ element.
void CTeW::gerarInfCarga() {
    const model::InfCarga& carga = cte_.infCTeNorm.infCarga;
    gerador.wGrupo("infCarga");
    campo(TipoCampo::tcDe2, "vCarga", 1, 15, 1, carga.vCarga, "Valor total da carga");
    campo(TipoCampo::tcStr, "proPred", 1, 60, 1, carga.proPred, "Produto predominante");
    campo(TipoCampo::tcStr, "xOutCat", 1, 30, 0, carga.xOutCat, "Outras características");
    for (const model::InfQCollectionItem& quantidade : carga.infQ) {
        gerador.wGrupo("infQ");
        // The unit is held as an enum member, and its two-character layout code is what reaches
        // the XML.
        campo(TipoCampo::tcStr, "cUnid", 2, 2, 1, codigo(quantidade.cUnid),
              "Código da unidade de medida");
        campo(TipoCampo::tcStr, "tpMed", 1, 20, 1, quantidade.tpMed, "Tipo da medida");
        campo(TipoCampo::tcDe4, "qCarga", 1, 15, 1, quantidade.qCarga, "Quantidade");
        gerador.wGrupo("/infQ");
    }
    // Checked after the loop, so nothing is cut off: with 991 quantities all 991 are written and
    // the count is then held against 990.
    alertarOcorrencias("infQ", carga.infQ.Count(), 990);
    campo(TipoCampo::tcDe2, "vCargaAverb", 1, 15, 0, carga.vCargaAverb,
          "Valor da carga para averbação");
    gerador.wGrupo("/infCarga");
}

// Serves two levels of the layout: cargo units inside a transport unit, and cargo units directly
// under a document. An empty collection writes nothing.
void CTeW::gerarUnidadesCarga(
    const model::Collection<model::InfUnidCargaCollectionItem>& unidades) {
    for (const model::InfUnidCargaCollectionItem& unidade : unidades) {
        gerador.wGrupo("infUnidCarga");
        campo(TipoCampo::tcStr, "tpUnidCarga", 1, 1, 1, unidade.tpUnidCarga,
              "Tipo da unidade de carga");
        campo(TipoCampo::tcStr, "idUnidCarga", 1, 20, 1, unidade.idUnidCarga,
              "Identificação da unidade de carga");
        // Each seal gets its own lacUnidCarga element around one number, and the seals precede the
        // apportioned quantity.
        for (const model::LacreCollectionItem& lacre : unidade.lacUnidCarga) {
            gerador.wGrupo("lacUnidCarga");
            campo(TipoCampo::tcStr, "nLacre", 1, 20, 1, lacre.nLacre, "Número do lacre");
            gerador.wGrupo("/lacUnidCarga");
        }
        campo(TipoCampo::tcDe2, "qtdRat", 1, 5, 0, unidade.qtdRat, "Quantidade rateada");
        gerador.wGrupo("/infUnidCarga");
    }
}

// Writes the transport units, each with its own cargo units, and then the cargo units tied to no
// transport unit. One transport unit holding two cargo units plus one loose cargo unit gives an
// infUnidTransp with two infUnidCarga inside, followed by a third infUnidCarga beside it.
void CTeW::gerarUnidades(const model::Collection<model::InfUnidTranspCollectionItem>& transporte,
                         const model::Collection<model::InfUnidCargaCollectionItem>& carga) {
    for (const model::InfUnidTranspCollectionItem& unidade : transporte) {
        gerador.wGrupo("infUnidTransp");
        campo(TipoCampo::tcStr, "tpUnidTransp", 1, 1, 1, unidade.tpUnidTransp,
              "Tipo da unidade de transporte");
        campo(TipoCampo::tcStr, "idUnidTransp", 1, 20, 1, unidade.idUnidTransp,
              "Identificação da unidade de transporte");
        for (const model::LacreCollectionItem& lacre : unidade.lacUnidTransp) {
            gerador.wGrupo("lacUnidTransp");
            campo(TipoCampo::tcStr, "nLacre", 1, 20, 1, lacre.nLacre, "Número do lacre");
            gerador.wGrupo("/lacUnidTransp");
        }
        // Nested units must be written before qtdRat and before the closing tag, or they would end
        // up outside their transport unit.
        gerarUnidadesCarga(unidade.infUnidCarga);
        campo(TipoCampo::tcDe2, "qtdRat", 1, 5, 0, unidade.qtdRat, "Quantidade rateada");
        gerador.wGrupo("/infUnidTransp");
    }
    // These belong to the document itself, at the same level as infUnidTransp.
    gerarUnidadesCarga(carga);
}

// Goes through the paper invoices, the electronic ones and the other documents in that order. The
// lists do not exclude each other here: when two are filled, both are written inside the same
// infDoc.
void CTeW::gerarInfDoc() {
    const model::InfDoc& documentos = cte_.infCTeNorm.infDoc;
    gerador.wGrupo("infDoc");
    for (const model::InfNFCollectionItem& nf : documentos.infNF) {
        gerador.wGrupo("infNF");
        campo(TipoCampo::tcStr, "nRoma", 1, 20, 0, nf.nRoma, "Número do romaneio");
        campo(TipoCampo::tcStr, "nPed", 1, 20, 0, nf.nPed, "Número do pedido");
        campo(TipoCampo::tcStr, "mod", 2, 2, 1, codigo(nf.modelo), "Modelo da nota fiscal");
        campo(TipoCampo::tcStr, "serie", 1, 3, 1, nf.serie, "Série");
        // The number is reduced to its digits, so "12.345-6" is written as "123456". The number in
        // infOutros below is passed on as it stands.
        campo(TipoCampo::tcEsp, "nDoc", 1, 20, 1, SomenteDigitos(nf.nDoc), "Número");
        campo(TipoCampo::tcDat, "dEmi", 10, 10, 1, nf.dEmi, "Data de emissão");
        campo(TipoCampo::tcDe2, "vBC", 1, 15, 1, nf.vBC, "Base de cálculo do ICMS");
        campo(TipoCampo::tcDe2, "vICMS", 1, 15, 1, nf.vICMS, "Valor do ICMS");
        campo(TipoCampo::tcDe2, "vBCST", 1, 15, 1, nf.vBCST, "Base de cálculo do ICMS ST");
        campo(TipoCampo::tcDe2, "vST", 1, 15, 1, nf.vST, "Valor do ICMS ST");
        campo(TipoCampo::tcDe2, "vProd", 1, 15, 1, nf.vProd, "Valor dos produtos");
        campo(TipoCampo::tcDe2, "vNF", 1, 15, 1, nf.vNF, "Valor da nota fiscal");
        campo(TipoCampo::tcInt, "nCFOP", 4, 4, 1, nf.nCFOP, "CFOP predominante");
        campo(TipoCampo::tcDe3, "nPeso", 1, 15, 0, nf.nPeso, "Peso total em kg");
        campo(TipoCampo::tcStr, "PIN", 2, 9, 0, nf.PIN, "PIN SUFRAMA");
        campo(TipoCampo::tcDat, "dPrev", 10, 10, 0, nf.dPrev, "Data prevista de entrega");
        // Units close each kind of document, after its own fields, and the same call is repeated
        // for infNFe and infOutros.
        gerarUnidades(nf.infUnidTransp, nf.infUnidCarga);
        gerador.wGrupo("/infNF");
    }
    alertarOcorrencias("infNF", documentos.infNF.Count(), 990);
    for (const model::InfNFeCollectionItem& nfe : documentos.infNFe) {
        gerador.wGrupo("infNFe");
        // Leaves the occurrences at their default of 1, which makes the key required. The PIN and
        // the expected date after it are optional.
        gerarChaveReferenciada("chave", nfe.chave, "Chave de acesso da NF-e");
        campo(TipoCampo::tcStr, "PIN", 2, 9, 0, nfe.PIN, "PIN SUFRAMA");
        campo(TipoCampo::tcDat, "dPrev", 10, 10, 0, nfe.dPrev, "Data prevista de entrega");
        gerarUnidades(nfe.infUnidTransp, nfe.infUnidCarga);
        gerador.wGrupo("/infNFe");
    }
    alertarOcorrencias("infNFe", documentos.infNFe.Count(), 990);
    for (const model::InfOutrosCollectionItem& outro : documentos.infOutros) {
        gerador.wGrupo("infOutros");
        campo(TipoCampo::tcStr, "tpDoc", 2, 2, 1, codigo(outro.tpDoc), "Tipo de documento");
        // The description is optional whatever the document type, as are all the fields that
        // follow it.
        campo(TipoCampo::tcStr, "descOutros", 1, 100, 0, outro.descOutros,
              "Descrição do documento");
        campo(TipoCampo::tcStr, "nDoc", 1, 20, 0, outro.nDoc, "Número");
        campo(TipoCampo::tcDat, "dEmi", 10, 10, 0, outro.dEmi, "Data de emissão");
        campo(TipoCampo::tcDe2, "vDocFisc", 1, 15, 0, outro.vDocFisc, "Valor do documento");
        campo(TipoCampo::tcDat, "dPrev", 10, 10, 0, outro.dPrev, "Data prevista de entrega");
        gerarUnidades(outro.infUnidTransp, outro.infUnidCarga);
        gerador.wGrupo("/infOutros");
    }
    alertarOcorrencias("infOutros", documentos.infOutros.Count(), 990);
    gerador.wGrupo("/infDoc");
}

// Nests four levels: the issuer, its idDocAnt groups, and in each of those the paper documents
// followed by the electronic ones.
void CTeW::gerarDocAnt() {
    const model::DocAnt& anteriores = cte_.infCTeNorm.docAnt;
    // Without issuers the docAnt element is left out altogether, not written empty.
    if (anteriores.emiDocAnt.Count() == 0) {
        return;
    }
    gerador.wGrupo("docAnt");
    for (const model::EmiDocAntCollectionItem& emissor : anteriores.emiDocAnt) {
        gerador.wGrupo("emiDocAnt");
        gerador.wCampoCNPJCPF("#CNPJ", "#CPF", emissor.CNPJCPF);
        // The view points into the issuer's own text, which outlives this pass of the loop.
        const std::string_view inscricao = Aparar(emissor.IE);
        // "ISENTO" has to be kept apart, because reducing it to digits would leave an empty text.
        // The comparison is exact after trimming, so "isento" in lower case takes the digits path.
        campo(TipoCampo::tcStr, "IE", 2, 14, 1,
              inscricao == "ISENTO" ? std::string(inscricao) : SomenteDigitos(inscricao),
              "Inscrição Estadual");
        campo(TipoCampo::tcStr, "UF", 2, 2, 1, emissor.UF, "Sigla da UF");
        // The field limits above only measure two characters; whether they name a state is checked
        // separately.
        conferirUF("UF", emissor.UF);
        campo(TipoCampo::tcStr, "xNome", 2, 60, 1, emissor.xNome, "Razão Social ou Nome");
        for (const model::IdDocAntCollectionItem& documento : emissor.idDocAnt) {
            gerador.wGrupo("idDocAnt");
            for (const model::IdDocAntPapCollectionItem& papel : documento.idDocAntPap) {
                gerador.wGrupo("idDocAntPap");
                campo(TipoCampo::tcStr, "tpDoc", 2, 2, 1, codigo(papel.tpDoc),
                      "Tipo do documento anterior");
                campo(TipoCampo::tcStr, "serie", 1, 3, 1, papel.serie, "Série");
                campo(TipoCampo::tcStr, "subser", 1, 2, 0, papel.subser, "Subsérie");
                campo(TipoCampo::tcStr, "nDoc", 1, 30, 1, papel.nDoc, "Número");
                campo(TipoCampo::tcDat, "dEmi", 10, 10, 1, papel.dEmi, "Data de emissão");
                gerador.wGrupo("/idDocAntPap");
            }
            // Counted for each idDocAnt and not for the issuer: two groups with 600 paper
            // documents each stay within 990.
            alertarOcorrencias("idDocAntPap", documento.idDocAntPap.Count(), 990);
            for (const model::IdDocAntEleCollectionItem& eletronico : documento.idDocAntEle) {
                gerador.wGrupo("idDocAntEle");
                gerarChaveReferenciada("chCTe", eletronico.chCTe, "Chave do CT-e anterior");
                gerador.wGrupo("/idDocAntEle");
            }
            alertarOcorrencias("idDocAntEle", documento.idDocAntEle.Count(), 990);
            gerador.wGrupo("/idDocAnt");
        }
        alertarOcorrencias("idDocAnt", emissor.idDocAnt.Count(), 2);
        gerador.wGrupo("/emiDocAnt");
    }
    alertarOcorrencias("emiDocAnt", anteriores.emiDocAnt.Count(), 990);
    gerador.wGrupo("/docAnt");
}

}  // namespace cte::xml
