// Writes the modal group of a model 57 CT-e: road, and others read from files.
#include <fmt/format.h>

#include "cte/model/enum_codes.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_text.h"

// The modal group of model 57. The builders fill the road group only; the others are written
// when a document read from a file holds them.

namespace cte::xml {

namespace {

// Fills infModal for a model 57 document: the group is opened with the layout version, one writer
// is chosen from ide.modal, and the group is closed. Each writer reads its own structure under
// cte_.infCTeNorm and sends groups and fields to the shared gerador, so the order of the
// statements is the order of the XML. A group opened by name must be closed by hand with the same
// name after a slash. Text is tested with preenchido where it decides whether an optional group
// appears, and blanks alone count as missing.
bool preenchido(std::string_view texto) {
    return !Aparar(texto).empty();
}

}  // namespace

void CTeW::gerarInfModal() {
    // The attribute travels inside the string that opens the group, while the closing call passes
    // the bare name. If versaoLeiaute() gives 4.00, the opening text is infModal
    // versaoModal="4.00".
    gerador.wGrupo(fmt::format("infModal versaoModal=\"{}\"", versaoLeiaute()));
    // There is no default branch: a value outside these six leaves infModal with nothing inside. A
    // new modal needs both a case here and a writer of its own.
    switch (cte_.ide.modal) {
        case model::Modal::mdRodoviario:
            gerarRodo();
            break;
        case model::Modal::mdAereo:
            gerarAereo();
            break;
        case model::Modal::mdAquaviario:
            gerarAquav();
            break;
        case model::Modal::mdFerroviario:
            gerarFerrov();
            break;
        case model::Modal::mdDutoviario:
            gerarDuto();
            break;
        case model::Modal::mdMultimodal:
            gerarMultimodal();
            break;
    }
    gerador.wGrupo("/infModal");
}

// In this layout the road group holds the carrier's RNTRC and the collection orders only;
// vehicles, drivers, seals and toll vouchers held in the document are not written.
void CTeW::gerarRodo() {
    const model::Rodo& rodo = cte_.infCTeNorm.rodo;
    gerador.wGrupo("rodo");
    const std::string_view rntrc = Aparar(rodo.RNTRC);
    // The exemption word has to be recognised before the digits are extracted, because
    // SomenteDigitos would leave nothing of it. It is six letters long, hence the bounds 6 and 6;
    // a registration number has eight digits, so "12.345.678" goes out as 12345678.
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
        // 1058 is the country code of Brazil, the same one that a party without a country receives
        // in cte_writer_partes.cpp.
        gerador.wCampoCNPJ("#CNPJ", ordem.emiOcc.CNPJ, true, 1058);
        campo(TipoCampo::tcStr, "cInt", 1, 10, 0, ordem.emiOcc.cInt, "Código interno");
        campo(TipoCampo::tcStr, "IE", 2, 14, 1, SomenteDigitos(ordem.emiOcc.IE),
              "Inscrição Estadual");
        campo(TipoCampo::tcStr, "UF", 2, 2, 1, ordem.emiOcc.UF, "Sigla da UF");
        gerarFone(ordem.emiOcc.fone);
        gerador.wGrupo("/emiOcc");
        gerador.wGrupo("/occ");
    }
    // The loop does not stop at ten: an eleventh order is already in the XML when the count and
    // its limit are handed over here.
    alertarOcorrencias("occ", rodo.occ.Count(), 10);
    gerador.wGrupo("/rodo");
}

// The natCarga and tarifa groups are opened unconditionally, even when their fields are blank.
// Handling codes and dangerous goods come from loops, so an empty collection leaves no trace of
// them.
void CTeW::gerarAereo() {
    const model::Aereo& aereo = cte_.infCTeNorm.aereo;
    gerador.wGrupo("aereo");
    campo(TipoCampo::tcStr, "nMinu", 9, 9, 0, aereo.nMinu, "Número da minuta");
    campo(TipoCampo::tcStr, "nOCA", 11, 11, 0, aereo.nOCA, "Número operacional do conhecimento");
    campo(TipoCampo::tcDat, "dPrevAereo", 10, 10, 1, aereo.dPrevAereo, "Data prevista da entrega");
    gerador.wGrupo("natCarga");
    campo(TipoCampo::tcStr, "xDime", 5, 14, 0, aereo.natCarga.xDime, "Dimensão");
    for (const std::string& manuseio : aereo.natCarga.cInfManu) {
        // The code repeats as a plain element, one for each string, without a group around each
        // occurrence.
        campo(TipoCampo::tcStr, "cInfManu", 2, 2, 1, manuseio, "Informação de manuseio");
    }
    gerador.wGrupo("/natCarga");
    gerador.wGrupo("tarifa");
    campo(TipoCampo::tcStr, "CL", 1, 1, 1, aereo.tarifa.CL, "Classe da tarifa");
    campo(TipoCampo::tcStr, "cTar", 1, 4, 0, aereo.tarifa.cTar, "Código da tarifa");
    campo(TipoCampo::tcDe2, "vTar", 1, 15, 1, aereo.tarifa.vTar, "Valor da tarifa");
    gerador.wGrupo("/tarifa");
    for (const model::PeriCollectionItem& perigoso : aereo.peri) {
        gerador.wGrupo("peri");
        campo(TipoCampo::tcStr, "nONU", 2, 4, 1, perigoso.nONU, "Número ONU/UN");
        campo(TipoCampo::tcStr, "qTotEmb", 1, 20, 1, perigoso.qTotEmb,
              "Quantidade total de volumes");
        gerador.wGrupo("infTotAP");
        campo(TipoCampo::tcDe4, "qTotProd", 1, 15, 1, perigoso.infTotAP.qTotProd,
              "Quantidade total de artigos perigosos");
        campo(TipoCampo::tcStr, "uniAP", 1, 1, 1, perigoso.infTotAP.uniAP, "Unidade de medida");
        gerador.wGrupo("/infTotAP");
        gerador.wGrupo("/peri");
    }
    gerador.wGrupo("/aereo");
}

// Groups and single fields alternate here: the barges stand between xNavio and nViag, the
// containers between irin and tpNav. The CT-e schema expects its elements in sequence, so the
// loops cannot be gathered at the end.
void CTeW::gerarAquav() {
    const model::Aquav& aquav = cte_.infCTeNorm.aquav;
    gerador.wGrupo("aquav");
    campo(TipoCampo::tcDe2, "vPrest", 1, 15, 1, aquav.vPrest, "Valor da prestação base de cálculo");
    campo(TipoCampo::tcDe2, "vAFRMM", 1, 15, 1, aquav.vAFRMM, "AFRMM");
    campo(TipoCampo::tcStr, "xNavio", 1, 60, 1, aquav.xNavio, "Identificação do navio");
    for (const model::BalsaCollectionItem& balsa : aquav.balsa) {
        gerador.wGrupo("balsa");
        campo(TipoCampo::tcStr, "xBalsa", 1, 60, 1, balsa.xBalsa, "Identificação da balsa");
        gerador.wGrupo("/balsa");
    }
    alertarOcorrencias("balsa", aquav.balsa.Count(), 3);
    campo(TipoCampo::tcStr, "nViag", 1, 10, 0, aquav.nViag, "Número da viagem");
    campo(TipoCampo::tcStr, "direc", 1, 1, 1, aquav.direc, "Direção");
    campo(TipoCampo::tcStr, "irin", 1, 10, 1, aquav.irin, "Irin do navio");
    for (const model::DetContCollectionItem& conteiner : aquav.detCont) {
        gerador.wGrupo("detCont");
        campo(TipoCampo::tcStr, "nCont", 1, 20, 1, conteiner.nCont, "Identificação do contêiner");
        for (const model::LacreCollectionItem& lacre : conteiner.lacre) {
            gerador.wGrupo("lacre");
            campo(TipoCampo::tcStr, "nLacre", 1, 20, 1, lacre.nLacre, "Número do lacre");
            gerador.wGrupo("/lacre");
        }
        // The seals are counted for each container on its own. Two containers with three seals
        // each give 3 and 3, both within the limit, and not 6.
        alertarOcorrencias("lacre", conteiner.lacre.Count(), 3);
        const model::InfDocCont& documentos = conteiner.infDoc;
        // One list with an item is enough to open infDoc; without this test a container with no
        // documents would get an empty group. When both lists are filled, the NF entries come
        // before the NF-e entries.
        if (documentos.infNF.Count() > 0 || documentos.infNFe.Count() > 0) {
            gerador.wGrupo("infDoc");
            for (const model::InfNFContCollectionItem& nf : documentos.infNF) {
                gerador.wGrupo("infNF");
                campo(TipoCampo::tcStr, "serie", 1, 3, 1, nf.serie, "Série");
                campo(TipoCampo::tcStr, "nDoc", 1, 20, 1, nf.nDoc, "Número");
                campo(TipoCampo::tcDe2, "unidRat", 1, 5, 0, nf.unidRat,
                      "Unidade de medida rateada");
                gerador.wGrupo("/infNF");
            }
            for (const model::InfNFeContCollectionItem& nfe : documentos.infNFe) {
                gerador.wGrupo("infNFe");
                gerarChaveReferenciada("chave", nfe.chave, "Chave de acesso da NF-e");
                campo(TipoCampo::tcDe2, "unidRat", 1, 5, 0, nfe.unidRat,
                      "Unidade de medida rateada");
                gerador.wGrupo("/infNFe");
            }
            gerador.wGrupo("/infDoc");
        }
        gerador.wGrupo("/detCont");
    }
    campo(TipoCampo::tcStr, "tpNav", 1, 1, 0, aquav.tpNav, "Tipo de navegação");
    gerador.wGrupo("/aquav");
}

void CTeW::gerarFerrov() {
    const model::Ferrov& ferrov = cte_.infCTeNorm.ferrov;
    const model::TrafMut& mutuo = ferrov.trafMut;
    gerador.wGrupo("ferrov");
    campo(TipoCampo::tcStr, "tpTraf", 1, 1, 1, ferrov.tpTraf, "Tipo de tráfego");
    // The content of trafMut decides here, not tpTraf. Either of these two fields opens the group,
    // and both are then passed as required; a freight value, an origin key or a list of railways
    // does not open it alone.
    if (preenchido(mutuo.respFat) || preenchido(mutuo.ferrEmi)) {
        gerador.wGrupo("trafMut");
        campo(TipoCampo::tcStr, "respFat", 1, 1, 1, mutuo.respFat, "Responsável pelo faturamento");
        campo(TipoCampo::tcStr, "ferrEmi", 1, 1, 1, mutuo.ferrEmi, "Ferrovia emitente do CT-e");
        campo(TipoCampo::tcDe2, "vFrete", 1, 15, 1, mutuo.vFrete,
              "Valor do frete do tráfego mútuo");
        // gerarChaveReferenciada receives no flag for an optional value, so the caller has to
        // leave out a blank key itself.
        if (preenchido(mutuo.chCTeFerroOrigem)) {
            gerarChaveReferenciada("chCTeFerroOrigem", mutuo.chCTeFerroOrigem,
                                   "Chave do CT-e da ferrovia de origem");
        }
        for (const model::FerroEnvCollectionItem& ferrovia : mutuo.ferroEnv) {
            const model::EnderFerro& endereco = ferrovia.enderFerro;
            gerador.wGrupo("ferroEnv");
            gerador.wCampoCNPJ("#CNPJ", ferrovia.CNPJ, true, 1058);
            campo(TipoCampo::tcStr, "cInt", 1, 10, 0, ferrovia.cInt, "Código interno");
            // The state registration is optional for a railway (0), while the issuer of a
            // collection order has to give one (1).
            campo(TipoCampo::tcStr, "IE", 2, 14, 0, SomenteDigitos(ferrovia.IE),
                  "Inscrição Estadual");
            campo(TipoCampo::tcStr, "xNome", 2, 60, 1, ferrovia.xNome, "Razão Social");
            gerador.wGrupo("enderFerro");
            campo(TipoCampo::tcStr, "xLgr", 2, 255, 1, endereco.xLgr, "Logradouro");
            campo(TipoCampo::tcStr, "nro", 1, 60, 0, endereco.nro, "Número");
            campo(TipoCampo::tcStr, "xCpl", 1, 60, 0, endereco.xCpl, "Complemento");
            campo(TipoCampo::tcStr, "xBairro", 2, 60, 0, endereco.xBairro, "Bairro");
            campo(TipoCampo::tcInt, "cMun", 7, 7, 1, endereco.cMun, "Código do Município");
            // The check runs after the field has been written, and endereco is const, so it cannot
            // correct the code that went out above.
            conferirMunicipio("cMun", endereco.cMun);
            campo(TipoCampo::tcStr, "xMun", 2, 60, 1, endereco.xMun, "Nome do Município");
            campo(TipoCampo::tcInt, "CEP", 8, 8, 1, endereco.CEP, "CEP");
            campo(TipoCampo::tcStr, "UF", 2, 2, 1, endereco.UF, "Sigla da UF");
            conferirUF("UF", endereco.UF);
            gerador.wGrupo("/enderFerro");
            gerador.wGrupo("/ferroEnv");
        }
        gerador.wGrupo("/trafMut");
    }
    campo(TipoCampo::tcStr, "fluxo", 1, 10, 1, ferrov.fluxo, "Fluxo ferroviário");
    gerador.wGrupo("/ferrov");
}

// No group depends on a condition here. The tariff is the one optional field and uses tcDe6, where
// the air tariff uses tcDe2, so the two vTar calls are not interchangeable.
void CTeW::gerarDuto() {
    const model::Duto& duto = cte_.infCTeNorm.duto;
    gerador.wGrupo("duto");
    campo(TipoCampo::tcDe6, "vTar", 1, 15, 0, duto.vTar, "Valor da tarifa");
    campo(TipoCampo::tcDat, "dIni", 10, 10, 1, duto.dIni, "Data de início da prestação");
    campo(TipoCampo::tcDat, "dFim", 10, 10, 1, duto.dFim, "Data de fim da prestação");
    gerador.wGrupo("/duto");
}

void CTeW::gerarMultimodal() {
    const model::Multimodal& multimodal = cte_.infCTeNorm.multimodal;
    const model::SegMultimodal& seguro = multimodal.seg;
    gerador.wGrupo("multimodal");
    campo(TipoCampo::tcStr, "COTM", 1, 20, 1, multimodal.COTM,
          "Número do Certificado do Operador de Transporte Multimodal");
    campo(TipoCampo::tcStr, "indNegociavel", 1, 1, 1,
          std::string(model::enumToCode(multimodal.indNegociavel)), "Indicador negociável");
    // The insurer's name or the policy number opens the group; a CNPJ or an endorsement number
    // alone does not. Once it is open, name, policy and endorsement are all passed as required.
    // This insurance belongs to the multimodal operator and is separate from the infCTeNorm.seg
    // collection that gerarSeg writes.
    if (preenchido(seguro.infSeg.xSeg) || preenchido(seguro.nApol)) {
        gerador.wGrupo("seg");
        gerador.wGrupo("infSeg");
        campo(TipoCampo::tcStr, "xSeg", 1, 30, 1, seguro.infSeg.xSeg, "Nome da seguradora");
        gerador.wCampoCNPJ("#CNPJ", seguro.infSeg.CNPJ, true, 1058);
        gerador.wGrupo("/infSeg");
        campo(TipoCampo::tcStr, "nApol", 1, 20, 1, seguro.nApol, "Número da apólice");
        campo(TipoCampo::tcStr, "nAver", 1, 20, 1, seguro.nAver, "Número da averbação");
        gerador.wGrupo("/seg");
    }
    gerador.wGrupo("/multimodal");
}

}  // namespace cte::xml
