// infCTeNorm: cargo, carried documents with their units, previous documents, insurance,
// invoice, substitution and the other groups of a normal CT-e; the modal is in its own file.
#include <string>
#include <string_view>

#include "cte/xml/cte_reader_campos.h"
#include "cte/xml/tipo_campo.h"

namespace cte::xml::leitura {

namespace {

using namespace model;

constexpr auto npos = std::string_view::npos;

// Works for a cargo unit inside a transport unit and for one directly under a document; only the
// level differs. The deepest case is a document at 3, its transport unit at 4, the cargo unit at 5
// and the seals at 6.
void lerUnidadeCarga(Campos& c, int nivel, InfUnidCargaCollectionItem& unidade) {
    c.voltar(nivel, {"lacUnidCarga"});
    unidade.tpUnidCarga = c.texto("tpUnidCarga");
    unidade.idUnidCarga = c.texto("idUnidCarga");
    unidade.qtdRat = c.moeda("qtdRat");
    LerLacres(c, nivel + 1, "lacUnidCarga", unidade.lacUnidCarga);
}

// The transport unit's own qtdRat is its last one, and only when it closes after the unit's
// last cargo unit: a quantity inside a cargo unit is not the transport unit's.
Currency qtdRatDaUnidade(std::string_view unidade) {
    // The search is for this literal text, so an opening tag with an attribute or in another case
    // does not count.
    const std::size_t abertura = unidade.rfind("<qtdRat>");
    if (abertura == npos) {
        return {};
    }
    const std::size_t fechamento = unidade.find("</qtdRat>", abertura);
    const std::size_t ultimaCarga = unidade.rfind("</infUnidCarga>");
    // With 5 inside the last cargo unit and nothing after it, the quantity closes before
    // </infUnidCarga> and the result is a default Currency. If <qtdRat>12.5</qtdRat> follows that
    // closing tag, 12.5 is returned. A unit without cargo units has no such limit, and its last
    // quantity is taken.
    if (fechamento == npos || (ultimaCarga != npos && fechamento < ultimaCarga)) {
        return {};
    }
    // A scanner of its own, started at the last opening tag, makes the first qtdRat it meets the
    // one chosen above and leaves the shared scanner's group alone.
    Leitor quantidade;
    quantidade.Grupo = unidade.substr(abertura);
    return quantidade.rCampo(TipoCampo::tcDe4, "qtdRat").moeda;
}

void lerUnidadeTransporte(Campos& c, int nivel, InfUnidTranspCollectionItem& unidade) {
    c.voltar(nivel, {"infUnidCarga", "lacUnidTransp"});
    unidade.tpUnidTransp = c.texto("tpUnidTransp");
    unidade.idUnidTransp = c.texto("idUnidTransp");
    // Takes the text of the level, not of the current group: the cargo units that voltar left out
    // are still in it, and qtdRatDaUnidade needs their closing tags to judge where the quantity
    // stands.
    unidade.qtdRat = qtdRatDaUnidade(c.textoDoNivel(nivel));
    LerLacres(c, nivel + 1, "lacUnidTransp", unidade.lacUnidTransp);
    c.cadaGrupo(nivel + 1, "infUnidCarga",
                [&] { lerUnidadeCarga(c, nivel + 1, unidade.infUnidCarga.Add()); });
}

// The units of the document of this level: its transport units, then the cargo units that
// are its own and not inside one of its transport units.
template <typename Documento>
void lerUnidades(Campos& c, int nivel, Documento& documento) {
    // The two loops cannot be swapped. Take a document with transport unit T1 holding cargo unit
    // C1, plus its own cargo unit C2. This loop yields T1 with C1 inside; excluir then hides T1
    // from searches at the level, so the second yields C2 alone. Without excluir, C1 would be
    // listed again as the document's own, and with excluir first T1 would not be found.
    c.cadaGrupo(nivel + 1, "infUnidTransp",
                [&] { lerUnidadeTransporte(c, nivel + 1, documento.infUnidTransp.Add()); });
    c.excluir(nivel, {"infUnidTransp"});
    c.cadaGrupo(nivel + 1, "infUnidCarga",
                [&] { lerUnidadeCarga(c, nivel + 1, documento.infUnidCarga.Add()); });
}

// The note's own fields are read first, because lerUnidades changes both the current group and
// what can still be found at this level.
void lerInfNF(Campos& c, int nivel, InfNFCollectionItem& nf) {
    c.voltar(nivel, {"infUnidTransp", "infUnidCarga"});
    nf.nRoma = c.texto("nRoma");
    nf.nPed = c.texto("nPed");
    nf.modelo = c.codigo<ModeloNF>("mod");
    nf.serie = c.texto("serie");
    nf.nDoc = c.texto("nDoc");
    nf.dEmi = c.data("dEmi");
    nf.vBC = c.moeda("vBC");
    nf.vICMS = c.moeda("vICMS");
    nf.vBCST = c.moeda("vBCST");
    nf.vST = c.moeda("vST");
    nf.vProd = c.moeda("vProd");
    nf.vNF = c.moeda("vNF");
    nf.nCFOP = c.inteiro("nCFOP");
    nf.nPeso = c.moeda("nPeso");
    nf.PIN = c.texto("PIN");
    // Kept only from version 2 on; below that LerInfCTeNorm overwrites it with the date of the
    // road group.
    nf.dPrev = c.data("dPrev");
    lerUnidades(c, nivel, nf);
}

void lerInfNFe(Campos& c, int nivel, InfNFeCollectionItem& nfe) {
    c.voltar(nivel, {"infUnidTransp", "infUnidCarga"});
    nfe.chave = c.texto("chave");
    nfe.PIN = c.texto("PIN");
    nfe.dPrev = c.data("dPrev");
    lerUnidades(c, nivel, nfe);
}

void lerInfOutros(Campos& c, int nivel, InfOutrosCollectionItem& outro) {
    c.voltar(nivel, {"infUnidTransp", "infUnidCarga"});
    outro.tpDoc = c.codigo<TipoDocumento>("tpDoc");
    outro.descOutros = c.texto("descOutros");
    outro.nDoc = c.texto("nDoc");
    outro.dEmi = c.data("dEmi");
    outro.vDocFisc = c.moeda("vDocFisc");
    outro.dPrev = c.data("dPrev");
    lerUnidades(c, nivel, outro);
}

// Like the other readers here with fixed levels, this expects infCTeNorm to be the group of level
// 1 and uses 2 and deeper for itself.
void lerCarga(Campos& c, InfCarga& carga) {
    if (!c.grupo(2, "infCarga")) {
        return;
    }
    c.voltar(2, {"infQ"});
    carga.vCarga = c.moeda("vCarga");
    carga.proPred = c.texto("proPred");
    carga.xOutCat = c.texto("xOutCat");
    carga.vCargaAverb = c.moeda("vCargaAverb");
    c.cadaGrupo(3, "infQ", [&] {
        InfQCollectionItem& q = carga.infQ.Add();
        q.cUnid = c.codigo<UnidMed>("cUnid");
        q.tpMed = c.texto("tpMed");
        q.qCarga = c.moeda("qCarga");
    });
}

// Four nested levels: docAnt at 2, emiDocAnt at 3, idDocAnt at 4, and the paper or electronic
// documents at 5. docAnt and idDocAnt have no fields read from them directly, so neither needs
// voltar.
void lerDocumentosAnteriores(Campos& c, DocAnt& docAnt) {
    if (!c.grupo(2, "docAnt")) {
        return;
    }
    c.cadaGrupo(3, "emiDocAnt", [&] {
        EmiDocAntCollectionItem& emissor = docAnt.emiDocAnt.Add();
        c.voltar(3, {"idDocAnt"});
        emissor.CNPJCPF = c.documentoDaParte();
        emissor.IE = c.texto("IE");
        emissor.UF = c.texto("UF");
        emissor.xNome = c.texto("xNome");
        c.cadaGrupo(4, "idDocAnt", [&] {
            IdDocAntCollectionItem& id = emissor.idDocAnt.Add();
            c.cadaGrupo(5, "idDocAntPap", [&] {
                IdDocAntPapCollectionItem& papel = id.idDocAntPap.Add();
                papel.tpDoc = c.codigo<TipoDocumentoAnterior>("tpDoc");
                papel.serie = c.texto("serie");
                papel.subser = c.texto("subser");
                papel.nDoc = c.texto("nDoc");
                papel.dEmi = c.data("dEmi");
            });
            c.cadaGrupo(5, "idDocAntEle", [&] {
                IdDocAntEleCollectionItem& eletronico = id.idDocAntEle.Add();
                // The key has a different tag by version, and each goes to its own member: chCTe
                // from 3 on, chave before. The other member is not filled.
                if (c.versao() >= 3) {
                    eletronico.chCTe = c.texto("chCTe");
                } else {
                    eletronico.chave = c.texto("chave");
                }
            });
        });
    });
}

void lerSubstituicao(Campos& c, InfCteSub& sub) {
    if (!c.grupo(2, "infCteSub")) {
        return;
    }
    // refCteAnu can stand both here and in tomaNaoICMS. Leaving the two subgroups out keeps the
    // inner one from being taken for the one of infCteSub.
    c.voltar(2, {"tomaICMS", "tomaNaoICMS"});
    sub.chCte = c.texto("chCte");
    if (c.versao() >= 3) {
        sub.refCteAnu = c.texto("refCteAnu");
    }
    // Converted only when there is text, so an absent field leaves indAlteraToma at the value it
    // already had.
    if (const std::string altera = c.texto("indAlteraToma"); !altera.empty()) {
        sub.indAlteraToma = enumFromCode<Indicador>(altera);
    }
    if (c.grupo(3, "tomaICMS")) {
        c.voltar(3, {"refNF"});
        sub.tomaICMS.refNFe = c.texto("refNFe");
        sub.tomaICMS.refCte = c.texto("refCte");
        if (c.grupo(4, "refNF")) {
            RefNF& nf = sub.tomaICMS.refNF;
            nf.CNPJCPF = c.documentoDaParte();
            nf.mod = c.texto("mod");
            nf.serie = c.texto("serie");
            nf.subserie = c.texto("subserie");
            nf.nro = c.texto("nro");
            nf.valor = c.moeda("valor");
            nf.dEmi = c.data("dEmi");
        }
    }
    if (c.grupo(3, "tomaNaoICMS")) {
        sub.tomaNaoICMS.refCteAnu = c.texto("refCteAnu");
    }
}

void lerCobranca(Campos& c, Cobr& cobr) {
    if (!c.grupo(2, "cobr")) {
        return;
    }
    // The fat fields are read from cobr as a whole, without cutting fat; only the repeated dup
    // groups are left out.
    c.voltar(2, {"dup"});
    cobr.fat.nFat = c.texto("nFat");
    cobr.fat.vOrig = c.moeda("vOrig");
    cobr.fat.vDesc = c.moeda("vDesc");
    cobr.fat.vLiq = c.moeda("vLiq");
    c.cadaGrupo(3, "dup", [&] {
        DupCollectionItem& dup = cobr.dup.Add();
        dup.nDup = c.texto("nDup");
        dup.dVenc = c.data("dVenc");
        dup.vDup = c.moeda("vDup");
    });
}

// Every group of infCTeNorm outside its modal (left out of it by now): the modal's own groups
// reuse some of the names (an aquaviário container's infDoc, the multimodal seg, the aéreo
// peri).
void lerGruposForaDoModal(Campos& c, InfCTeNorm& norm) {
    // LerModais has left some other group current, or an empty one, so infCTeNorm must be made
    // current again before refCTeCanc is read.
    c.voltar(1);
    norm.refCTeCanc = c.texto("refCTeCanc");
    if (c.grupo(2, "infServico")) {
        norm.infServico.xDescServ = c.texto("xDescServ");
        norm.infServico.qCarga = c.moeda("qCarga");
    }
    c.cadaGrupo(2, "infDocRef", [&] {
        InfDocRefCollectionItem& ref = norm.infDocRef.Add();
        ref.nDoc = c.texto("nDoc");
        ref.serie = c.texto("serie");
        ref.subserie = c.texto("subserie");
        ref.dEmi = c.data("dEmi");
        ref.vDoc = c.moeda("vDoc");
    });
    lerCarga(c, norm.infCarga);
    if (c.grupo(2, "infDoc")) {
        LerDocumentos(c, 3, norm.infDoc);
    }
    lerDocumentosAnteriores(c, norm.docAnt);
    c.cadaGrupo(2, "seg", [&] {
        SegCollectionItem& seg = norm.seg.Add();
        seg.respSeg = c.codigo<RspSeg>("respSeg");
        seg.xSeg = c.texto("xSeg");
        seg.nApol = c.texto("nApol");
        seg.nAver = c.texto("nAver");
        seg.vCarga = c.moeda("vCarga");
    });
    // Since infModal is excluded from level 1, the peri of an aereo group, already stored in
    // norm.aereo, are not listed here a second time.
    LerPerigosos(c, 2, norm.peri);
    c.cadaGrupo(2, "veicNovos", [&] {
        VeicNovosCollectionItem& veiculo = norm.veicNovos.Add();
        veiculo.chassi = c.texto("chassi");
        veiculo.cCor = c.texto("cCor");
        veiculo.xCor = c.texto("xCor");
        veiculo.cMod = c.texto("cMod");
        veiculo.vUnit = c.moeda("vUnit");
        veiculo.vFrete = c.moeda("vFrete");
    });
    lerCobranca(c, norm.cobr);
    lerSubstituicao(c, norm.infCteSub);
    if (c.grupo(2, "infGlobalizado")) {
        norm.infGlobalizado.xObs = c.texto("xObs");
    }
    if (c.grupo(2, "infServVinc")) {
        c.cadaGrupo(3, "infCTeMultimodal", [&] {
            norm.infServVinc.infCTeMultimodal.Add().chCTeMultimodal = c.texto("chCTeMultimodal");
        });
    }
}

}  // namespace

// Makes one pass per kind, so each list keeps document order but the order between kinds is lost.
// Tags match by whole name, so the infNF pass does not pick up infNFe.
void LerDocumentos(Campos& c, int nivel, InfDoc& infDoc) {
    c.cadaGrupo(nivel, "infNF", [&] { lerInfNF(c, nivel, infDoc.infNF.Add()); });
    c.cadaGrupo(nivel, "infNFe", [&] { lerInfNFe(c, nivel, infDoc.infNFe.Add()); });
    c.cadaGrupo(nivel, "infOutros", [&] { lerInfOutros(c, nivel, infDoc.infOutros.Add()); });
}

void LerInfCTeNorm(Campos& c, InfCTeNorm& norm) {
    if (!c.grupo(1, "infCTeNorm")) {
        return;
    }
    LerModais(c, 2, norm);
    // Has to come after LerModais, which finds the modal groups inside infModal, and before the
    // remaining groups are read. Otherwise a CT-e with no infDoc of its own, but with one in an
    // aquav container, would have the container's notes read as its carried documents.
    c.excluir(1, {"infModal"});
    lerGruposForaDoModal(c, norm);
    // Runs last because it needs both the road group and the filled document lists. When there is
    // no rodo group, the documents receive whatever rodo.dPrev held before the reading.
    if (c.versao() < 2) {
        // The older layout kept the forecast only in the road group.
        for (auto& nf : norm.infDoc.infNF) {
            nf.dPrev = norm.rodo.dPrev;
        }
        for (auto& nfe : norm.infDoc.infNFe) {
            nfe.dPrev = norm.rodo.dPrev;
        }
        for (auto& outro : norm.infDoc.infOutros) {
            outro.dPrev = norm.rodo.dPrev;
        }
    }
}

}  // namespace cte::xml::leitura
