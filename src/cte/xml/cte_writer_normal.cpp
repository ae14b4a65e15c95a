// Writes a normal, complement or annulment CT-e's own group and the groups ending infCte.
#include <set>

#include "cte/model/enum_codes.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_text.h"

// The part of a normal CT-e (model 57), of a complement and of an annulment, and the groups
// that close infCte.

namespace cte::xml {

namespace {

using model::Currency;
using model::TipoCTe;

// Produces the group that belongs to the kind of document: infCTeNorm for a normal or substitute
// CT-e, infCteComp for a complement, infCteAnu for an annulment. Each of these three methods tests
// ide.tpCTe itself and returns without output for other kinds, so a document gets at most one of
// them. gerarInfCTeNorm mainly fixes the order in which the other writers run, and that order is
// the order of the XML. gerarAutXML and gerarInfRespTec do not depend on the kind, and gerarAutXML
// also removes entries from cte_ while it writes.
template <typename Enum>
std::string codigo(Enum membro) {
    return std::string(model::enumToCode(membro));
}

// The comparison is strict against a default Currency, so an amount equal to that default counts
// as not given.
bool positivo(Currency valor) {
    return valor > Currency();
}

}  // namespace

void CTeW::gerarInfCTeNorm() {
    const TipoCTe tipo = cte_.ide.tpCTe;
    if (tipo != TipoCTe::tcNormal && tipo != TipoCTe::tcSubstituto) {
        return;
    }
    const model::TipoServico servico = cte_.ide.tpServ;
    gerador.wGrupo("infCTeNorm");
    gerarInfCarga();
    // Intermediary and multimodal services leave out infDoc, but gerarDocAnt is still called for
    // them.
    if (servico != model::TipoServico::tsIntermediario &&
        servico != model::TipoServico::tsMultimodal) {
        gerarInfDoc();
    }
    gerarDocAnt();
    // For model 57 the insurance is written in layout 2.00 only, between the previous documents
    // and the modal. The CT-e OS reaches gerarSeg through gerarInfCTeNormOS, without this test.
    if (versao200_) {
        gerarSeg();
    }
    gerarInfModal();
    gerarVeicNovos();
    gerarCobr();
    if (tipo == TipoCTe::tcSubstituto) {
        gerarInfCteSub();
    }
    gerarInfGlobalizado();
    gerarInfServVinc();
    gerador.wGrupo("/infCTeNorm");
}

void CTeW::gerarSeg() {
    for (const model::SegCollectionItem& seguro : cte_.infCTeNorm.seg) {
        gerador.wGrupo("seg");
        campo(TipoCampo::tcStr, "respSeg", 1, 1, 1, codigo(seguro.respSeg),
              "Responsável pelo seguro");
        campo(TipoCampo::tcStr, "xSeg", 1, 30, 0, seguro.xSeg, "Nome da seguradora");
        campo(TipoCampo::tcStr, "nApol", 1, 20, 0, seguro.nApol, "Número da apólice");
        // Both models share this writer. The endorsement number and the insured cargo value belong
        // to model 57 alone, so a CT-e OS skips them even when the document holds them.
        if (!modeloOS()) {
            campo(TipoCampo::tcStr, "nAver", 1, 20, 0, seguro.nAver, "Número da averbação");
            campo(TipoCampo::tcDe2, "vCarga", 1, 15, 0, seguro.vCarga,
                  "Valor da carga para averbação");
        }
        gerador.wGrupo("/seg");
    }
}

void CTeW::gerarVeicNovos() {
    for (const model::VeicNovosCollectionItem& veiculo : cte_.infCTeNorm.veicNovos) {
        gerador.wGrupo("veicNovos");
        campo(TipoCampo::tcStr, "chassi", 17, 17, 1, veiculo.chassi, "Chassi do veículo");
        campo(TipoCampo::tcStr, "cCor", 1, 4, 1, veiculo.cCor, "Cor do veículo");
        campo(TipoCampo::tcStr, "xCor", 1, 40, 1, veiculo.xCor, "Descrição da cor");
        campo(TipoCampo::tcStr, "cMod", 1, 6, 1, veiculo.cMod, "Código marca modelo");
        campo(TipoCampo::tcDe2, "vUnit", 1, 15, 1, veiculo.vUnit, "Valor unitário do veículo");
        campo(TipoCampo::tcDe2, "vFrete", 1, 15, 1, veiculo.vFrete, "Frete unitário do veículo");
        gerador.wGrupo("/veicNovos");
    }
}

void CTeW::gerarCobr() {
    const model::Cobr& cobranca = cte_.infCTeNorm.cobr;
    const model::Fat& fatura = cobranca.fat;
    // A number or one positive amount makes the invoice count as given. With a blank number, zero
    // amounts and two duplicates, cobr is written with two dup groups and no fat; with no
    // duplicates either, cobr is left out.
    const bool faturaInformada = !Aparar(fatura.nFat).empty() || positivo(fatura.vOrig) ||
                                 positivo(fatura.vDesc) || positivo(fatura.vLiq);
    if (!faturaInformada && cobranca.dup.Count() == 0) {
        return;
    }
    gerador.wGrupo("cobr");
    if (faturaInformada) {
        gerador.wGrupo("fat");
        campo(TipoCampo::tcStr, "nFat", 1, 60, 0, fatura.nFat, "Número da fatura");
        campo(TipoCampo::tcDe2, "vOrig", 1, 15, 0, fatura.vOrig, "Valor original da fatura");
        campo(TipoCampo::tcDe2, "vDesc", 1, 15, 0, fatura.vDesc, "Valor do desconto");
        campo(TipoCampo::tcDe2, "vLiq", 1, 15, 0, fatura.vLiq, "Valor líquido da fatura");
        gerador.wGrupo("/fat");
    }
    for (const model::DupCollectionItem& duplicata : cobranca.dup) {
        gerador.wGrupo("dup");
        campo(TipoCampo::tcStr, "nDup", 1, 60, 0, duplicata.nDup, "Número da duplicata");
        campo(TipoCampo::tcDat, "dVenc", 10, 10, 0, duplicata.dVenc, "Data de vencimento");
        campo(TipoCampo::tcDe2, "vDup", 1, 15, 0, duplicata.vDup, "Valor da duplicata");
        gerador.wGrupo("/dup");
    }
    gerador.wGrupo("/cobr");
}

void CTeW::gerarInfCteSub() {
    const model::InfCteSub& substituicao = cte_.infCTeNorm.infCteSub;
    gerador.wGrupo("infCteSub");
    gerarChaveReferenciada("chCte", substituicao.chCte, "Chave do CT-e substituído");
    // Before 4.00 the key is followed by either tomaICMS or refCteAnu, not by both. A filled
    // annulment key wins, and the taker's data is then ignored even if it is present.
    if (versao400_) {
        // 4.00 substitutes by the key alone: no taker's document, no annulment reference.
    } else if (Aparar(substituicao.refCteAnu).empty()) {
        const model::TomaICMS& tomaICMS = substituicao.tomaICMS;
        gerador.wGrupo("tomaICMS");
        // The first filled reference wins: the NF-e key, then the invoice identified by its CNPJ
        // or CPF. The CT-e key is the last resort and is taken without a test, so
        // gerarChaveReferenciada is called even when that key is blank too.
        if (!Aparar(tomaICMS.refNFe).empty()) {
            gerarChaveReferenciada("refNFe", tomaICMS.refNFe, "Chave da NF-e do tomador");
        } else if (!Aparar(tomaICMS.refNF.CNPJCPF).empty()) {
            const model::RefNF& nota = tomaICMS.refNF;
            gerador.wGrupo("refNF");
            gerador.wCampoCNPJCPF("#CNPJ", "#CPF", nota.CNPJCPF);
            campo(TipoCampo::tcStr, "mod", 2, 2, 1, nota.mod, "Modelo do documento fiscal");
            campo(TipoCampo::tcStr, "serie", 1, 3, 1, nota.serie, "Série");
            campo(TipoCampo::tcStr, "subserie", 1, 3, 0, nota.subserie, "Subsérie");
            campo(TipoCampo::tcStr, "nro", 1, 6, 1, nota.nro, "Número");
            campo(TipoCampo::tcDe2, "valor", 1, 15, 1, nota.valor, "Valor");
            campo(TipoCampo::tcDat, "dEmi", 10, 10, 1, nota.dEmi, "Data de emissão");
            gerador.wGrupo("/refNF");
        } else {
            gerarChaveReferenciada("refCte", tomaICMS.refCte, "Chave do CT-e do tomador");
        }
        gerador.wGrupo("/tomaICMS");
    } else {
        gerarChaveReferenciada("refCteAnu", substituicao.refCteAnu, "Chave do CT-e de anulação");
    }
    // Only a yes is written. A no produces no element, so its absence carries the answer.
    if (substituicao.indAlteraToma == model::Indicador::tiSim) {
        campo(TipoCampo::tcStr, "indAlteraToma", 1, 1, 0, codigo(substituicao.indAlteraToma),
              "Indicador de alteração do tomador");
    }
    gerador.wGrupo("/infCteSub");
}

void CTeW::gerarInfGlobalizado() {
    const std::string& observacao = cte_.infCTeNorm.infGlobalizado.xObs;
    // Any text that is not blank opens the group. The minimum of 15 characters is left to campo,
    // so a text of ten characters still gets as far as that call.
    if (Aparar(observacao).empty()) {
        return;
    }
    gerador.wGrupo("infGlobalizado");
    campo(TipoCampo::tcStr, "xObs", 15, 256, 1, observacao, "Informações do CT-e globalizado");
    gerador.wGrupo("/infGlobalizado");
}

void CTeW::gerarInfServVinc() {
    const auto& multimodais = cte_.infCTeNorm.infServVinc.infCTeMultimodal;
    if (multimodais.Count() == 0) {
        return;
    }
    gerador.wGrupo("infServVinc");
    for (const model::InfCTeMultimodalCollectionItem& multimodal : multimodais) {
        gerador.wGrupo("infCTeMultimodal");
        gerarCampoChave("chCTeMultimodal", CaracteresDaChave(multimodal.chCTeMultimodal), 1,
                        "Chave do CT-e multimodal");
        gerador.wGrupo("/infCTeMultimodal");
    }
    alertarOcorrencias("infCTeMultimodal", multimodais.Count(), 999);
    gerador.wGrupo("/infServVinc");
}

void CTeW::gerarInfCteComp() {
    if (cte_.ide.tpCTe != TipoCTe::tcComplemento) {
        return;
    }
    gerador.wGrupo("infCteComp");
    // Layout 2.00 names the element chave, the other layouts chCTe; the value is the same.
    gerarChaveReferenciada(versao200_ ? "chave" : "chCTe", cte_.infCteComp.chave,
                           "Chave do CT-e complementado");
    gerador.wGrupo("/infCteComp");
}

void CTeW::gerarInfCteAnu() {
    if (cte_.ide.tpCTe != TipoCTe::tcAnulacao) {
        return;
    }
    gerador.wGrupo("infCteAnu");
    // XML names are case sensitive: the tag is chCte here although the model field is chCTe, and
    // infCteComp uses chCTe outside 2.00.
    gerarChaveReferenciada("chCte", cte_.infCteAnu.chCTe, "Chave do CT-e anulado");
    campo(TipoCampo::tcDat, "dEmi", 10, 10, 1, cte_.infCteAnu.dEmi,
          "Data de emissão da declaração do tomador");
    gerador.wGrupo("/infCteAnu");
}

void CTeW::gerarAutXML() {
    // Holds the documents of the parties and takers. Both sides of the later comparison pass
    // through DocumentoCNPJCPF, so they are compared in the same form, and someone who is both
    // sender and taker is held once.
    std::set<std::string> documentosDasPartes;
    for (const std::string* documento :
         {&cte_.rem.CNPJCPF, &cte_.dest.CNPJCPF, &cte_.exped.CNPJCPF, &cte_.receb.CNPJCPF,
          &cte_.ide.toma4.CNPJCPF, &cte_.toma.CNPJCPF}) {
        // Absent parties must stay out of the set. An empty entry would match an authorised
        // document that also comes out empty, and that entry would be deleted.
        if (std::string numero = DocumentoCNPJCPF(*documento); !numero.empty()) {
            documentosDasPartes.insert(std::move(numero));
        }
    }
    // Not const, because entries are deleted from the document itself: cte_.autXML stays shorter
    // after writing.
    auto& autorizados = cte_.autXML;
    // The index advances only past an entry that is kept, since a deletion moves the next one into
    // its place. With A, B and C, where A and B are parties, i stays 0 for two deletions, C is
    // written, and the loop ends with i and the count both at 1.
    for (std::size_t i = 0; i < autorizados.Count();) {
        if (documentosDasPartes.contains(DocumentoCNPJCPF(autorizados[i].CNPJCPF))) {
            autorizados.Delete(i);
            continue;
        }
        gerador.wGrupo("autXML");
        gerador.wCampoCNPJCPF("#CNPJ", "#CPF", autorizados[i].CNPJCPF);
        gerador.wGrupo("/autXML");
        ++i;
    }
    // Counted after the deletions: twelve entries, three of them parties, are reported as nine.
    alertarOcorrencias("autXML", autorizados.Count(), 10);
}

void CTeW::gerarInfRespTec() {
    const model::InfRespTec& responsavel = cte_.infRespTec;
    // The CNPJ alone decides; a contact, e-mail or phone without it is not written.
    if (Aparar(responsavel.CNPJ).empty()) {
        return;
    }
    gerador.wGrupo("infRespTec");
    gerador.wCampoCNPJ("#CNPJ", responsavel.CNPJ, true, 1058);
    campo(TipoCampo::tcStr, "xContato", 2, 60, 1, responsavel.xContato,
          "Nome da pessoa de contato");
    campo(TipoCampo::tcStr, "email", 6, 60, 1, responsavel.email, "E-mail de contato");
    gerarFone(responsavel.fone, true);
    gerador.wGrupo("/infRespTec");
}

}  // namespace cte::xml
