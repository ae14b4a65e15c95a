// The modal groups of infCTeNorm: road (model 57 and 67), air, waterway, rail, pipeline and
// multimodal.
#include "cte/xml/cte_reader_campos.h"

namespace cte::xml::leitura {

namespace {

using namespace model;

// Reads one veic that the caller's loop has just cut at nivel. UF and tpProp exist both on the
// vehicle and on its owner, so prop is left out while the vehicle's fields are read: a veic
// without UF whose prop says SP must keep an empty UF, not take SP. voltar leaves prop out of the
// current group only; the group kept for the level stays whole, which is why grupo still finds
// prop afterwards. The other readers rely on the same pattern.
void lerVeiculo(Campos& c, int nivel, VeicCollectionItem& veiculo) {
    c.voltar(nivel, {"prop"});
    veiculo.cInt = c.texto("cInt");
    veiculo.RENAVAM = c.texto("RENAVAM");
    veiculo.placa = c.texto("placa");
    veiculo.tara = c.inteiro("tara");
    veiculo.capKG = c.inteiro("capKG");
    veiculo.capM3 = c.inteiro("capM3");
    veiculo.tpProp = c.codigo<TipoPropriedade>("tpProp");
    veiculo.tpVeic = c.codigo<TipoVeiculo>("tpVeic");
    veiculo.tpRod = c.codigo<TipoRodado>("tpRod");
    veiculo.tpCar = c.codigo<TipoCarroceria>("tpCar");
    veiculo.UF = c.texto("UF");
    // Once this succeeds the current group is prop, so a vehicle field read after this point would
    // be looked up in the owner.
    if (c.grupo(nivel + 1, "prop")) {
        Prop& dono = veiculo.Prop;
        dono.CNPJCPF = c.documentoDaParte();
        dono.RNTRC = c.texto("RNTRC");
        dono.xNome = c.texto("xNome");
        dono.IE = c.texto("IE");
        dono.UF = c.texto("UF");
        dono.tpProp = c.codigo<TipoProp>("tpProp");
    }
}

void lerRodo(Campos& c, int nivel, Rodo& rodo) {
    if (!c.grupo(nivel, "rodo")) {
        return;
    }
    // The owner inside veic has an RNTRC of its own. With veic left in, a rodo lacking the field
    // would take the vehicle owner's number.
    c.voltar(nivel, {"occ", "valePed", "veic", "lacRodo", "moto"});
    rodo.RNTRC = c.texto("RNTRC");
    // LerInfCTeNorm copies this date to the carried documents when the version is below 2, so it
    // has to be read before them.
    rodo.dPrev = c.data("dPrev");
    rodo.lota = c.codigo<Lotacao>("lota");
    rodo.CIOT = c.texto("CIOT");
    // The lists take turns at one level because each search starts from the rodo group kept at
    // nivel. Nested groups go one deeper: with nivel 2, occ is cut at 3 and emiOcc at 4. A
    // callback that cut anything at nivel would replace the group its own loop is searching.
    const int item = nivel + 1;
    c.cadaGrupo(item, "occ", [&] {
        OccCollectionItem& occ = rodo.occ.Add();
        c.voltar(item, {"emiOcc"});
        occ.serie = c.texto("serie");
        occ.nOcc = c.inteiro("nOcc");
        occ.dEmi = c.data("dEmi");
        if (c.grupo(item + 1, "emiOcc")) {
            occ.emiOcc.CNPJ = c.texto("CNPJ");
            occ.emiOcc.cInt = c.texto("cInt");
            occ.emiOcc.IE = c.texto("IE");
            occ.emiOcc.UF = c.texto("UF");
            occ.emiOcc.fone = c.texto("fone");
        }
    });
    c.cadaGrupo(item, "valePed", [&] {
        ValePedCollectionItem& vale = rodo.valePed.Add();
        vale.CNPJForn = c.texto("CNPJForn");
        vale.nCompra = c.texto("nCompra");
        vale.CNPJPg = c.texto("CNPJPg");
        vale.vValePed = c.moeda("vValePed");
    });
    c.cadaGrupo(item, "veic", [&] { lerVeiculo(c, item, rodo.veic.Add()); });
    LerLacres(c, item, "lacRodo", rodo.lacRodo);
    c.cadaGrupo(item, "moto", [&] {
        MotoCollectionItem& motorista = rodo.moto.Add();
        motorista.xNome = c.texto("xNome");
        motorista.CPF = c.texto("CPF");
    });
}

void lerRodoOS(Campos& c, int nivel, RodoOS& rodo) {
    if (!c.grupo(nivel, "rodoOS")) {
        return;
    }
    // TAF and NroRegEstadual are read again from the owner inside veic, so veic has to be out of
    // the way here or the owner's registrations could pass for those of rodoOS.
    c.voltar(nivel, {"veic", "infFretamento"});
    rodo.TAF = c.texto("TAF");
    rodo.NroRegEstadual = c.texto("NroRegEstadual");
    if (c.grupo(nivel + 1, "veic")) {
        VeicOS& veiculo = rodo.veic;
        c.voltar(nivel + 1, {"prop"});
        veiculo.placa = c.texto("placa");
        veiculo.RENAVAM = c.texto("RENAVAM");
        veiculo.UF = c.texto("UF");
        if (c.grupo(nivel + 2, "prop")) {
            PropOS& dono = veiculo.prop;
            dono.CNPJCPF = c.documentoDaParte();
            dono.TAF = c.texto("TAF");
            dono.NroRegEstadual = c.texto("NroRegEstadual");
            dono.xNome = c.texto("xNome");
            dono.IE = c.texto("IE");
            dono.UF = c.texto("UF");
            dono.tpProp = c.codigo<TipoProp>("tpProp");
        }
    }
    // Searched from the rodoOS group of nivel, so it does not matter that veic and prop were
    // current before. It takes over the level veic had, hence all of veic is read first.
    if (c.grupo(nivel + 1, "infFretamento")) {
        rodo.infFretamento.tpFretamento = c.texto("tpFretamento");
        rodo.infFretamento.dhViagem = c.dataHora("dhViagem");
    }
}

void lerAereo(Campos& c, int nivel, Aereo& aereo) {
    if (!c.grupo(nivel, "aereo")) {
        return;
    }
    c.voltar(nivel, {"natCarga", "tarifa", "peri"});
    aereo.nMinu = c.texto("nMinu");
    aereo.nOCA = c.texto("nOCA");
    aereo.dPrevAereo = c.data("dPrevAereo");
    if (c.grupo(nivel + 1, "natCarga")) {
        aereo.natCarga.xDime = c.texto("xDime");
        // A repeated plain field is walked as though it were a group. The cut keeps the element's
        // own tags, so texto finds cInfManu inside it and gives the value of that occurrence.
        c.cadaGrupo(nivel + 2, "cInfManu",
                    [&] { aereo.natCarga.cInfManu.Add() = c.texto("cInfManu"); });
    }
    if (c.grupo(nivel + 1, "tarifa")) {
        aereo.tarifa.CL = c.texto("CL");
        aereo.tarifa.cTar = c.texto("cTar");
        aereo.tarifa.vTar = c.moeda("vTar");
    }
    LerPerigosos(c, nivel + 1, aereo.peri);
}

// Each detCont is cut at nivel, its seals and its infDoc at nivel + 1, and the notes at nivel + 2.
// Called from lerAquav with nivel 3, that reaches level 5. The seals and infDoc can share a level
// because the seals are finished before infDoc is cut.
void lerConteineres(Campos& c, int nivel, Collection<DetContCollectionItem>& lista) {
    c.cadaGrupo(nivel, "detCont", [&] {
        DetContCollectionItem& conteiner = lista.Add();
        c.voltar(nivel, {"lacre", "infDoc"});
        conteiner.nCont = c.texto("nCont");
        LerLacres(c, nivel + 1, "lacre", conteiner.lacre);
        if (c.grupo(nivel + 1, "infDoc")) {
            c.cadaGrupo(nivel + 2, "infNF", [&] {
                InfNFContCollectionItem& nf = conteiner.infDoc.infNF.Add();
                nf.serie = c.texto("serie");
                nf.nDoc = c.texto("nDoc");
                nf.unidRat = c.moeda("unidRat");
            });
            c.cadaGrupo(nivel + 2, "infNFe", [&] {
                InfNFeContCollectionItem& nfe = conteiner.infDoc.infNFe.Add();
                nfe.chave = c.texto("chave");
                nfe.unidRat = c.moeda("unidRat");
            });
        }
    });
}

void lerAquav(Campos& c, int nivel, Aquav& aquav) {
    if (!c.grupo(nivel, "aquav")) {
        return;
    }
    c.voltar(nivel, {"balsa", "detCont"});
    aquav.vPrest = c.moeda("vPrest");
    aquav.vAFRMM = c.moeda("vAFRMM");
    aquav.xNavio = c.texto("xNavio");
    aquav.nViag = c.texto("nViag");
    aquav.direc = c.texto("direc");
    aquav.irin = c.texto("irin");
    aquav.tpNav = c.texto("tpNav");
    c.cadaGrupo(nivel + 1, "balsa", [&] { aquav.balsa.Add().xBalsa = c.texto("xBalsa"); });
    lerConteineres(c, nivel + 1, aquav.detCont);
}

void lerFerrov(Campos& c, int nivel, Ferrov& ferrov) {
    if (!c.grupo(nivel, "ferrov")) {
        return;
    }
    c.voltar(nivel, {"trafMut"});
    ferrov.tpTraf = c.texto("tpTraf");
    ferrov.fluxo = c.texto("fluxo");
    // Everything left to read lies inside trafMut, so without it the reader stops and
    // ferrov.trafMut stays as it was.
    if (!c.grupo(nivel + 1, "trafMut")) {
        return;
    }
    TrafMut& trafego = ferrov.trafMut;
    c.voltar(nivel + 1, {"ferroEnv"});
    trafego.respFat = c.texto("respFat");
    trafego.ferrEmi = c.texto("ferrEmi");
    trafego.vFrete = c.moeda("vFrete");
    trafego.chCTeFerroOrigem = c.texto("chCTeFerroOrigem");
    c.cadaGrupo(nivel + 2, "ferroEnv", [&] {
        FerroEnvCollectionItem& ferrovia = trafego.ferroEnv.Add();
        c.voltar(nivel + 2, {"enderFerro"});
        ferrovia.CNPJ = c.texto("CNPJ");
        ferrovia.cInt = c.texto("cInt");
        ferrovia.IE = c.texto("IE");
        ferrovia.xNome = c.texto("xNome");
        // Comes last in the callback because it makes the address the current group. The loop
        // itself is not disturbed: it searches from trafMut, two levels above the address.
        lerEndereco(c, nivel + 3, "enderFerro", ferrovia.enderFerro);
    });
}

void lerDuto(Campos& c, int nivel, Duto& duto) {
    if (!c.grupo(nivel, "duto")) {
        return;
    }
    // Converted to a double, whereas the vTar of the aereo tariff is read as Currency. No voltar
    // is needed first, since grupo has already made duto current and no subgroup is read from it.
    duto.vTar = c.numero("vTar");
    duto.dIni = c.data("dIni");
    duto.dFim = c.data("dFim");
}

void lerMultimodal(Campos& c, int nivel, Multimodal& multimodal) {
    if (!c.grupo(nivel, "multimodal")) {
        return;
    }
    c.voltar(nivel, {"seg"});
    multimodal.COTM = c.texto("COTM");
    multimodal.indNegociavel = c.codigo<Indicador>("indNegociavel");
    if (c.grupo(nivel + 1, "seg")) {
        // xSeg and CNPJ are stored under infSeg but read straight from seg: a field is found at
        // whatever depth it lies in the current group, unless the subgroup holding it was left
        // out.
        multimodal.seg.infSeg.xSeg = c.texto("xSeg");
        multimodal.seg.infSeg.CNPJ = c.texto("CNPJ");
        multimodal.seg.nApol = c.texto("nApol");
        multimodal.seg.nAver = c.texto("nAver");
    }
}

}  // namespace

// The caller names the tag because each parent has its own: lacRodo, lacre, lacUnidCarga or
// lacUnidTransp. Items are appended without clearing the list, and a group without nLacre still
// adds one.
void LerLacres(Campos& c, int nivel, std::string_view tag, Collection<LacreCollectionItem>& lista) {
    c.cadaGrupo(nivel, tag, [&] { lista.Add().nLacre = c.texto("nLacre"); });
}

// Serves both the aereo group and infCTeNorm itself; the level decides whose peri are listed. The
// total quantity and its unit are read without cutting a group for infTotAP.
void LerPerigosos(Campos& c, int nivel, Collection<PeriCollectionItem>& lista) {
    c.cadaGrupo(nivel, "peri", [&] {
        PeriCollectionItem& peri = lista.Add();
        peri.nONU = c.texto("nONU");
        peri.qTotEmb = c.texto("qTotEmb");
        peri.infTotAP.qTotProd = c.moeda("qTotProd");
        peri.infTotAP.uniAP = c.texto("uniAP");
    });
}

// Tries each modal in turn instead of choosing by a modal code; one that is missing leaves its
// member of norm untouched. They all reuse level nivel, so afterwards the current group is
// whatever the last attempt left, possibly an empty one, and the caller must call voltar before
// reading fields of its own.
void LerModais(Campos& c, int nivel, InfCTeNorm& norm) {
    lerRodo(c, nivel, norm.rodo);
    lerRodoOS(c, nivel, norm.rodoOS);
    lerAereo(c, nivel, norm.aereo);
    lerAquav(c, nivel, norm.aquav);
    lerFerrov(c, nivel, norm.ferrov);
    lerDuto(c, nivel, norm.duto);
    lerMultimodal(c, nivel, norm.multimodal);
}

}  // namespace cte::xml::leitura
