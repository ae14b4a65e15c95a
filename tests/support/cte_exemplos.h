#pragma once

// Complete documents of the demo carrier (TRANSPORTES SERRA AZUL, Campinas) for the writer,
// reader and DACTE tests. Every taxpayer number and access key carries its real check digits,
// so the documents pass every check the writer makes. They are issued in production so that
// the parties' names are written as held (homologation would replace them).

#include "cte/model/cte.h"
#include "platform/date_time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cte_exemplos {

using cte::model::Currency;

// Keys the writer computes for the documents below (their cCT is fixed).
inline constexpr std::string_view kChaveRodoviario = "35261223456789000195570010000001011246813574";
// Made of cUF 35, year and month 2612, the issuer's CNPJ, model 57, series 001, number 000000104,
// emission type 1, cCT 13572468 and check digit 0. Changing any of these in cteComplemento calls
// for a new key and a new check digit.
inline constexpr std::string_view kChaveComplemento =
    "35261223456789000195570010000001041135724680";
// Same layout with model 67, number 108 and cCT 35792468, as set in cteOS.
inline constexpr std::string_view kChaveOS = "35261223456789000195670010000001081357924688";
// The authorised CT-e 000110 that the complement refers to.
inline constexpr std::string_view kChaveComplementada =
    "35261223456789000195570010000001101123456705";
// NF-e keys have model 55 and the CNPJ of whoever issued the invoice, here the sender filled by
// preencherRemetenteDestinatario. The two invoices are numbers 4512 and 4513.
inline constexpr std::string_view kChaveNFe1 = "35261243215678000102550010000045121104578212";
inline constexpr std::string_view kChaveNFe2 = "35261243215678000102550010000045131104578228";
inline constexpr std::string_view kChaveCTeAnterior =
    "35261161234570000130570010000881231314159264";

// These digits also sit inside the road, complement, OS and complemented keys above, so the number
// cannot change alone.
inline constexpr std::string_view kCnpjEmitente = "23456789000195";
inline constexpr std::string_view kNumeroProtocolo = "135260000012345";

// Leaving out the time gives midnight, which is how the date-only fields are filled.
inline platform::TDateTime dataHora(int ano, int mes, int dia, int hora = 0, int minuto = 0,
                                    int segundo = 0) {
    return platform::encodeDateTime({ano, mes, dia, hora, minuto, segundo});
}

// Serves quantities and rates as well as money, such as 3250.5 kg or 12.00 per cent, because those
// fields are Currency too.
inline Currency reais(double valor) {
    return Currency::fromDouble(valor);
}

inline void preencherEmitente(cte::model::Emit& emit) {
    emit.CNPJ = std::string(kCnpjEmitente);
    emit.IE = "244123456119";
    emit.xNome = "TRANSPORTES SERRA AZUL LTDA";
    emit.xFant = "SERRA AZUL CARGAS";
    emit.enderEmit = {.xLgr = "RUA BARÃO DE JAGUARA",
                      .nro = "1481",
                      .xCpl = "GALPÃO 3",
                      .xBairro = "CENTRO",
                      .cMun = 3509502,
                      .xMun = "Campinas",
                      .CEP = 13010100,
                      .UF = "SP",
                      .fone = "(19) 3251-4400"};
}

// The first two digits of cMun are the state's IBGE code, so cMun and UF must agree: 41 goes with
// PR, 42 with SC.
inline cte::model::Endereco endereco(const char* xLgr, const char* nro, const char* xBairro,
                                     int cMun, const char* xMun, int CEP, const char* UF) {
    return {.xLgr = xLgr,
            .nro = nro,
            .xCpl = "",
            .xBairro = xBairro,
            .cMun = cMun,
            .xMun = xMun,
            .CEP = CEP,
            .UF = UF,
            .cPais = 1058,
            .xPais = "BRASIL"};
}

// Identification shared by the model 57 documents; the caller sets number, code and type.
inline void preencherIde57(cte::model::Ide& ide) {
    using namespace cte::model;
    // 35 is São Paulo's code; it opens the access key and also the issuer's cMunEnv.
    ide.cUF = 35;
    // A CFOP starting with 6 is for a service to another state, which fits the route from SP to
    // PR.
    ide.CFOP = 6353;
    ide.natOp = "PRESTACAO DE SERVICO DE TRANSPORTE";
    ide.forPag = FormaPagamento::fpAPagar;
    ide.modelo = 57;
    ide.serie = 1;
    // Year and month go into the access key as 2612, so another month would no longer match the
    // key constants.
    ide.dhEmi = dataHora(2026, 12, 10, 14, 30, 0);
    ide.tpImp = TipoImpressao::tiRetrato;
    // Normal emission is the digit 1 that stands just before cCT in the key.
    ide.tpEmis = TipoEmissao::teNormal;
    ide.tpAmb = TipoAmbiente::taProducao;
    ide.procEmi = ProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = "QVCTe 1.0.0";
    ide.indGlobalizado = Indicador::tiNao;
    ide.cMunEnv = 3509502;
    ide.xMunEnv = "Campinas";
    ide.UFEnv = "SP";
    ide.modal = Modal::mdRodoviario;
    ide.tpServ = TipoServico::tsNormal;
    // The route starts in the sender's city and ends in the consignee's, so these codes follow the
    // addresses in preencherRemetenteDestinatario.
    ide.cMunIni = 3550308;
    ide.xMunIni = "São Paulo";
    ide.UFIni = "SP";
    ide.cMunFim = 4106902;
    ide.xMunFim = "Curitiba";
    ide.UFFim = "PR";
    ide.retira = Retira::rtSim;
    ide.indIEToma = IndIEDest::inContribuinte;
    // The payer is named by role, not by data: it is the sender, whose IE is filled, in line with
    // the taxpayer indicator above.
    ide.toma03.Toma = Tomador::tmRemetente;
}

// Sender in São Paulo and consignee in Curitiba.
inline void preencherRemetenteDestinatario(cte::model::CTe& cte) {
    cte.rem.CNPJCPF = "43215678000102";
    // Written with dots, unlike the plain digits of the other parties, so punctuated input is
    // covered as well.
    cte.rem.IE = "110.042.490.114";
    cte.rem.xNome = "INDÚSTRIA METALÚRGICA PAULISTA LTDA";
    cte.rem.xFant = "METALPAULISTA";
    cte.rem.fone = "1132874500";
    // The postal code is an int, so 01310-200 is given as 1310200. Typing the leading zero would
    // make it an octal literal with another value.
    cte.rem.enderReme =
        endereco("AV PAULISTA", "1578", "BELA VISTA", 3550308, "São Paulo", 1310200, "SP");

    cte.dest.CNPJCPF = "51987234000105";
    cte.dest.IE = "9015482310";
    cte.dest.xNome = "COMERCIAL DE ALIMENTOS ARAUCÁRIA LTDA";
    cte.dest.fone = "4130224411";
    cte.dest.enderDest =
        endereco("RUA XV DE NOVEMBRO", "700", "CENTRO", 4106902, "Curitiba", 80010010, "PR");
    cte.dest.email = "nfe@araucariaalimentos.com.br";
}

// The tax is worked out from the base: 1850.00 gives 222.00, 250.00 gives 30.00 and 4200.00 gives
// 504.00. The rate stands twice, as 12.00 and as 0.12, and both must change together.
inline void preencherICMS00(cte::model::Imp& imp, double base) {
    imp.ICMS.SituTrib = cte::model::CSTIcms::cst00;
    imp.ICMS.ICMS00 = {.CST = cte::model::CSTIcms::cst00,
                       .vBC = reais(base),
                       .pICMS = reais(12.00),
                       .vICMS = reais(base * 0.12)};
}

// Model 57, normal road CT-e (bill 000101) with every group the demo company fills: the four
// parties, components (one of them zero, so left out), ICMS, two NF-e carried, previous
// documents, insurance, invoice and instalments, a truck with its driver, delivery forecast
// and observations, and one party allowed to download the XML. A CT-e carries one kind of
// document only; the two variants below carry the others.
inline cte::model::CTe cteRodoviario() {
    using namespace cte::model;
    CTe cte;
    preencherIde57(cte.ide);
    cte.ide.cCT = 24681357;
    cte.ide.nCT = 101;
    cte.ide.tpCTe = TipoCTe::tcNormal;

    Compl& compl_ = cte.compl_;
    // The kind of date is set here and again in comData.tpPer; the two must agree, as must
    // TipoHora and semHora.tpHor below.
    compl_.Entrega.TipoData = TipoDataPeriodo::tdNaData;
    compl_.Entrega.comData = {.tpPer = TipoDataPeriodo::tdNaData, .dProg = dataHora(2026, 12, 14)};
    compl_.Entrega.TipoHora = TipoHorarioIntervalo::thSemHorario;
    compl_.Entrega.semHora.tpHor = TipoHorarioIntervalo::thSemHorario;
    compl_.origCalc = "CAMPINAS";
    compl_.destCalc = "CURITIBA";
    compl_.xObs = "Entrega no recebimento, doca 4. Agendar com 24h de antecedência.";
    // Add() appends an item and returns a reference to it, so the assignment fills that new item
    // whole.
    compl_.ObsCont.Add() = {.xCampo = "PEDIDO", .xTexto = "PED-2026-4471"};

    preencherEmitente(cte.emit);
    preencherRemetenteDestinatario(cte);

    cte.exped.CNPJCPF = "55789123000145";
    cte.exped.IE = "582314567118";
    cte.exped.xNome = "COOPERATIVA AGRÍCOLA DE RIBEIRÃO PRETO";
    cte.exped.fone = "1636104400";
    cte.exped.enderExped = endereco("AV JERÔNIMO GONÇALVES", "540", "CENTRO", 3543402,
                                    "Ribeirão Preto", 14010070, "SP");
    cte.exped.email = "expedicao@cooperribeirao.coop.br";

    cte.receb.CNPJCPF = "79456123000191";
    cte.receb.IE = "254871236";
    cte.receb.xNome = "AUTOPEÇAS JOINVILLE LTDA";
    cte.receb.fone = "4734335566";
    cte.receb.enderReceb =
        endereco("RUA DO PRÍNCIPE", "330", "CENTRO", 4209102, "Joinville", 89201140, "SC");

    // The total equals the components below: 1500 + 120 + 80 + 150 + 0 = 1850.
    cte.vPrest.vTPrest = reais(1850.00);
    cte.vPrest.vRec = reais(1850.00);
    cte.vPrest.Comp.Add() = {.xNome = "FRETE PESO", .vComp = reais(1500.00)};
    cte.vPrest.Comp.Add() = {.xNome = "PEDAGIO", .vComp = reais(120.00)};
    cte.vPrest.Comp.Add() = {.xNome = "GRIS", .vComp = reais(80.00)};
    cte.vPrest.Comp.Add() = {.xNome = "SEC/CAT", .vComp = reais(150.00)};
    cte.vPrest.Comp.Add() = {.xNome = "DESPACHO", .vComp = Currency()};

    preencherICMS00(cte.imp, 1850.00);
    // This is 16.5 per cent of 1850.00, the same share as 693.00 of 4200.00 in cteOS.
    cte.imp.vTotTrib = reais(305.25);

    InfCTeNorm& norm = cte.infCTeNorm;
    // The insurance entry below repeats this cargo value, so change both.
    norm.infCarga.vCarga = reais(48750.00);
    norm.infCarga.proPred = "PEÇAS METÁLICAS";
    norm.infCarga.infQ.Add() = {
        .cUnid = UnidMed::uKG, .tpMed = "PESO BRUTO", .qCarga = reais(3250.5)};
    norm.infCarga.infQ.Add() = {
        .cUnid = UnidMed::uUNIDADE, .tpMed = "VOLUMES", .qCarga = reais(42)};

    norm.infDoc.infNFe.Add().chave = std::string(kChaveNFe1);
    norm.infDoc.infNFe.Add().chave = std::string(kChaveNFe2);

    EmiDocAntCollectionItem& emissor = norm.docAnt.emiDocAnt.Add();
    // The same CNPJ is inside kChaveCTeAnterior, since this carrier issued that earlier CT-e.
    emissor.CNPJCPF = "61234570000130";
    emissor.IE = "244581332110";
    emissor.UF = "SP";
    emissor.xNome = "RODOVIÁRIO BANDEIRANTES TRANSPORTES LTDA";
    // Each idDocAnt.Add() opens a separate entry: the electronic document goes in the first and
    // the paper one in the second.
    emissor.idDocAnt.Add().idDocAntEle.Add().chCTe = std::string(kChaveCTeAnterior);
    emissor.idDocAnt.Add().idDocAntPap.Add() = {.tpDoc = TipoDocumentoAnterior::daATRE,
                                                .serie = "1",
                                                .subser = "",
                                                .nDoc = "55120",
                                                .dEmi = dataHora(2026, 11, 28)};

    norm.seg.Add() = {.respSeg = RspSeg::rsRemetente,
                      .xSeg = "PORTO SEGURO CIA SEGUROS",
                      .nApol = "0531541234567",
                      .nAver = "0000000000001234",
                      .vCarga = reais(48750.00)};

    norm.rodo.RNTRC = "45871236";
    // The same day as comData.dProg above, so the two delivery forecasts do not contradict each
    // other.
    norm.rodo.dPrev = dataHora(2026, 12, 14);
    norm.rodo.lota = Lotacao::ltNao;
    VeicCollectionItem& caminhao = norm.rodo.veic.Add();
    caminhao.cInt = "000001";
    caminhao.RENAVAM = "00912345678";
    caminhao.placa = "ABC1D23";
    caminhao.tara = 7500;
    caminhao.capKG = 14000;
    caminhao.capM3 = 60;
    caminhao.tpProp = TipoPropriedade::tpProprio;
    caminhao.tpVeic = TipoVeiculo::tvTracao;
    caminhao.tpRod = TipoRodado::trTruck;
    caminhao.tpCar = TipoCarroceria::tcFechada;
    caminhao.UF = "SP";
    norm.rodo.moto.Add() = {.xNome = "JOSÉ CARLOS PEREIRA", .CPF = "12345678909"};

    // The net value is the original less the discount, 1850.00 - 0, and the two instalments of
    // 925.00 add up to it.
    norm.cobr.fat = {
        .nFat = "000101", .vOrig = reais(1850.00), .vDesc = Currency(), .vLiq = reais(1850.00)};
    norm.cobr.dup.Add() = {
        .nDup = "000101-1", .dVenc = dataHora(2027, 1, 10), .vDup = reais(925.00)};
    norm.cobr.dup.Add() = {
        .nDup = "000101-2", .dVenc = dataHora(2027, 2, 10), .vDup = reais(925.00)};

    cte.autXML.Add().CNPJCPF = "11222333000181";  // the emitter's accountant
    return cte;
}

// The road CT-e carrying a paper invoice (model 01) instead of the NF-e.
inline cte::model::CTe cteRodoviarioNotaFiscal() {
    using namespace cte::model;
    CTe cte = cteRodoviario();
    // The copy arrives with the two NF-e of the road CT-e; without this step it would carry two
    // kinds of document.
    cte.infCTeNorm.infDoc.infNFe.Clear();
    InfNFCollectionItem& nf = cte.infCTeNorm.infDoc.infNF.Add();
    nf.modelo = ModeloNF::moNF011AAvulsa;
    nf.serie = "1";
    nf.nDoc = "4471";
    nf.dEmi = dataHora(2026, 12, 9);
    nf.vBC = reais(12000.00);
    // 12 per cent of the 12000.00 base.
    nf.vICMS = reais(1440.00);
    nf.vProd = reais(12000.00);
    nf.vNF = reais(12000.00);
    nf.nCFOP = 6102;
    nf.nPeso = reais(850.0);
    return cte;
}

// The road CT-e carrying a declaration instead of the NF-e.
inline cte::model::CTe cteRodoviarioOutrosDocumentos() {
    using namespace cte::model;
    CTe cte = cteRodoviario();
    // Empties the inherited NF-e list first, for the same reason as in the paper-invoice variant.
    cte.infCTeNorm.infDoc.infNFe.Clear();
    InfOutrosCollectionItem& outro = cte.infCTeNorm.infDoc.infOutros.Add();
    outro.tpDoc = TipoDocumento::tdDeclaracao;
    outro.nDoc = "DCL-0042";
    outro.dEmi = dataHora(2026, 12, 8);
    outro.vDocFisc = reais(3500.00);
    outro.dPrev = dataHora(2026, 12, 14);
    return cte;
}

// A complete signature, well formed though it signs nothing: enough for the Signature group
// to be written and for the layout schemas, which require it.
inline void assinaturaFicticia(cte::model::CTe& cte) {
    // Points at the document's Id, so the Id must be set before this call; otherwise the URI is a
    // bare "#".
    cte.signature.URI = "#" + cte.infCTe.Id;
    // Repeated as digVal in the protocol of cteRodoviarioProcessado; keep the two equal.
    cte.signature.DigestValue = "5bQJfsPAoe6n+BhC6GW4GouiPBI=";
    cte.signature.SignatureValue =
        "MGSPqIGnmWLoL01MCfiwerg6ql5OTleuZEGj5cDSUhxa0D1bBDYM2mI1/xSxyy9qFIJLt6DfuxowmEjuXw+eyfdpB"
        "utyBFI69efIoE/ngNAkH6llkLnDFZVg4zZPJy20IOlHinhSCObZgue4k9VtQBFcit8Fv9hN8hJ5Bj8IIHk=";
    cte.signature.X509Certificate =
        "MIJtQ4sfBNuyNDTWucAdbkcf8BDF/8Kjyb7QKCbpZ1F+8PNs3qJidOm+ycg8lARXnQwQ+ABC6Is9JCnur+2xg8Q1";
}

// The road CT-e after authorisation: signed and holding its protocol.
inline cte::model::CTe cteRodoviarioProcessado() {
    using namespace cte::model;
    CTe cte = cteRodoviario();
    // Has to come before assinaturaFicticia, which copies the Id into the signature's URI.
    cte.infCTe.Id = "CTe" + std::string(kChaveRodoviario);
    assinaturaFicticia(cte);
    // The protocol repeats the document's environment, key and digest, so it belongs to this CT-e
    // and no other. Receipt is 65 seconds after issue, and status 100 is the authorised one.
    cte.procCTe = {.Id = "CTe" + std::string(kNumeroProtocolo),
                   .tpAmb = TipoAmbiente::taProducao,
                   .verAplic = "SP-CTe-2026-12-01",
                   .chCTe = std::string(kChaveRodoviario),
                   .dhRecbto = dataHora(2026, 12, 10, 14, 31, 5),
                   .nProt = std::string(kNumeroProtocolo),
                   .digVal = "5bQJfsPAoe6n+BhC6GW4GouiPBI=",
                   .cStat = 100,
                   .xMotivo = "Autorizado o uso do CT-e"};
    return cte;
}

// Complement (bill 000104) of the values of the authorised CT-e 000110.
inline cte::model::CTe cteComplemento() {
    using namespace cte::model;
    CTe cte;
    preencherIde57(cte.ide);
    // This code and the number below enter kChaveComplemento.
    cte.ide.cCT = 13572468;
    cte.ide.nCT = 104;
    cte.ide.tpCTe = TipoCTe::tcComplemento;
    cte.compl_.xObs = "Complemento de frete do CT-e 000110: diferença de pedágio.";
    preencherEmitente(cte.emit);
    preencherRemetenteDestinatario(cte);
    // One component makes up the whole amount, so it must equal both totals.
    cte.vPrest.vTPrest = reais(250.00);
    cte.vPrest.vRec = reais(250.00);
    cte.vPrest.Comp.Add() = {.xNome = "PEDAGIO", .vComp = reais(250.00)};
    preencherICMS00(cte.imp, 250.00);
    // Holds the key of the CT-e being complemented, number 110, not this document's own key,
    // number 104. The complement leaves infCTeNorm as constructed, with no cargo or carried
    // documents.
    cte.infCteComp.chave = std::string(kChaveComplementada);
    return cte;
}

// Model 67, CT-e OS (bill 000108): an occasional passenger charter from Campinas to Belo
// Horizonte, with federal retentions and the carrier's own bus.
inline cte::model::CTe cteOS() {
    using namespace cte::model;
    CTe cte;
    // Filled field by field, because preencherIde57 also sets road-cargo fields, such as retira
    // and the payer's role, that this document leaves at their defaults.
    Ide& ide = cte.ide;
    ide.cUF = 35;
    ide.cCT = 35792468;
    // Starts with 6 because the trip goes from SP to MG.
    ide.CFOP = 6357;
    ide.natOp = "PRESTACAO DE SERVICO DE TRANSPORTE DE PASSAGEIROS";
    ide.modelo = 67;
    ide.serie = 1;
    ide.nCT = 108;
    ide.dhEmi = dataHora(2026, 12, 11, 9, 15, 0);
    ide.tpImp = TipoImpressao::tiRetrato;
    ide.tpEmis = TipoEmissao::teNormal;
    ide.tpAmb = TipoAmbiente::taProducao;
    ide.tpCTe = TipoCTe::tcNormal;
    ide.procEmi = ProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = "QVCTe 1.0.0";
    ide.cMunEnv = 3509502;
    ide.xMunEnv = "Campinas";
    ide.UFEnv = "SP";
    ide.modal = Modal::mdRodoviario;
    ide.tpServ = TipoServico::tsTranspPessoas;
    ide.indIEToma = IndIEDest::inContribuinte;
    ide.cMunIni = 3509502;
    ide.xMunIni = "Campinas";
    ide.UFIni = "SP";
    ide.cMunFim = 3106200;
    ide.xMunFim = "Belo Horizonte";
    ide.UFFim = "MG";

    cte.compl_.xCaracAd = "FRETAMENTO";
    cte.compl_.xCaracSer = "FRETAMENTO EVENTUAL";
    cte.compl_.xObs = "Saída às 06h00 do pátio da contratante.";
    cte.compl_.ObsCont.Add() = {
        .xCampo = "Lei da Transparencia",
        .xTexto =
            "O valor aproximado de tributos incidentes sobre o preço deste serviço é de "
            "R$ 693,00"};

    preencherEmitente(cte.emit);

    // The customer is written out in full here, as no role among sender and consignee can stand
    // for it.
    cte.toma.CNPJCPF = "15224781000175";
    cte.toma.IE = "087451236";
    cte.toma.xNome = "CONSTRUTORA BAÍA DE TODOS OS SANTOS LTDA";
    cte.toma.fone = "7133216655";
    cte.toma.enderToma = endereco("AV SETE DE SETEMBRO", "1420", "DOIS DE JULHO", 2927408,
                                  "Salvador", 40010060, "BA");
    cte.toma.email = "suprimentos@construtorabts.com.br";

    cte.vPrest.vTPrest = reais(4200.00);
    cte.vPrest.vRec = reais(4200.00);
    preencherICMS00(cte.imp, 4200.00);
    cte.imp.vTotTrib = reais(693.00);
    cte.imp.infAdFisco = "Retenções federais conforme contrato de fretamento.";
    // Shares of the 4200.00 service: 0.65 per cent PIS, 3 COFINS, 1.5 IR, 11 INSS and 1 CSLL. A
    // new service value means working these out again.
    cte.imp.infTribFed = {.vPIS = reais(27.30),
                          .vCOFINS = reais(126.00),
                          .vIR = reais(63.00),
                          .vINSS = reais(462.00),
                          .vCSLL = reais(42.00)};

    InfCTeNorm& norm = cte.infCTeNorm;
    norm.infServico = {.xDescServ = "FRETAMENTO EVENTUAL", .qCarga = reais(44)};
    // The referenced document goes in infDocRef, where the model 57 builders use infDoc; its value
    // equals the service total.
    norm.infDocRef.Add() = {.nDoc = "2026118",
                            .serie = "1",
                            .subserie = "",
                            .dEmi = dataHora(2026, 12, 1),
                            .vDoc = reais(4200.00)};
    // Unlike the road CT-e's policy, this one has a blank nAver and a zero value, so both forms
    // reach the tests.
    norm.seg.Add() = {.respSeg = RspSeg::rsEmitenteCTe,
                      .xSeg = "PORTO SEGURO CIA SEGUROS",
                      .nApol = "0531549876543",
                      .nAver = "",
                      .vCarga = Currency()};
    norm.rodoOS.TAF = "350012345678";
    norm.rodoOS.NroRegEstadual = "3500000000000000000012345";
    norm.rodoOS.veic.placa = "BUS2A45";
    norm.rodoOS.veic.RENAVAM = "01122334455";
    norm.rodoOS.veic.UF = "SP";
    return cte;
}

// The text of the QR code of a homologation CT-e authorised in SP, as the 4.00 layout asks.
inline std::string qrCodeHomologacaoSP(std::string_view chave) {
    return "https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=" +
           std::string(chave) + "&tpAmb=2";
}

// The same document in layout 4.00 from a normal-regime carrier, with the IBS/CBS of 2026 on
// its value: CBS 0.9%, state IBS 0.1%. The QR code needs the key, which the writer sets.
inline void leiaute400(cte::model::CTe& cte) {
    using cte::model::Currency;
    cte.infCTe.versao = 4.00;
    cte.emit.CRT = 3;
    cte::model::IBSCBS& tributo = cte.imp.IBSCBS;
    const Currency base = cte.vPrest.vTPrest;
    const auto percentual = [&base](std::int64_t milesimos) {
        // Exact for the values of the examples: whole cents.
        return Currency::fromUnits(base.units() * milesimos / 1000 / 100 * 100);
    };
    tributo = {.CST = "000",
               .cClassTrib = "000001",
               .vBC = base,
               .pIBSUF = reais(0.10),
               .vIBSUF = percentual(1),
               .pIBSMun = Currency(),
               .vIBSMun = Currency(),
               .vIBS = percentual(1),
               .pCBS = reais(0.90),
               .vCBS = percentual(9)};
    cte.imp.vTotDFe = base;
}

}  // namespace cte_exemplos
