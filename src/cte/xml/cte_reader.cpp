// Reads a CT-e or CT-e OS text back into the model, tolerating missing groups.
#include "cte/xml/cte_reader.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cte/xml/cte_reader_campos.h"
#include "cte/xml/digits.h"
#include "cte/xml/tipo_campo.h"

namespace cte::xml {

namespace {

using leitura::Campos;
using leitura::lerEndereco;
using namespace model;

constexpr auto npos = std::string_view::npos;

double versaoDoTexto(const std::string& texto) {
    double versao = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), versao);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
        throw std::runtime_error("Não encontrei o atributo: versao");
    }
    return versao;
}

void lerIde(Campos& c, Ide& ide) {
    if (!c.grupo(1, "ide")) {
        return;
    }
    c.voltar(1, {"toma03", "toma3", "toma4", "infPercurso"});
    ide.cUF = c.inteiro("cUF");
    ide.cCT = c.inteiroDoTexto("cCT");
    ide.CFOP = c.inteiroDoTexto("CFOP");
    ide.natOp = c.texto("natOp");
    if (c.versao() < 3) {
        ide.forPag = c.codigo<FormaPagamento>("forPag");
    }
    ide.modelo = c.inteiroDoTexto("mod");
    ide.serie = c.inteiro("serie");
    ide.nCT = c.inteiro("nCT");
    ide.dhEmi = c.dataHora("dhEmi");
    ide.tpImp = c.codigo<TipoImpressao>("tpImp");
    ide.tpEmis = c.codigo<TipoEmissao>("tpEmis");
    ide.cDV = c.inteiro("cDV");
    ide.tpAmb = c.codigo<TipoAmbiente>("tpAmb");
    ide.tpCTe = c.codigo<TipoCTe>("tpCTe");
    ide.procEmi = c.codigo<ProcessoEmissao>("procEmi");
    ide.verProc = c.texto("verProc");
    ide.refCTe = c.texto("refCTE");
    if (c.versao() >= 3) {
        ide.indGlobalizado = c.texto("indGlobalizado") == "1" ? Indicador::tiSim : Indicador::tiNao;
    }
    ide.cMunEnv = c.inteiro("cMunEnv");
    ide.xMunEnv = c.texto("xMunEnv");
    ide.UFEnv = c.texto("UFEnv");
    ide.modal = c.codigo<Modal>("modal");
    ide.tpServ = c.codigo<TipoServico>("tpServ");
    ide.cMunIni = c.inteiro("cMunIni");
    ide.xMunIni = c.texto("xMunIni");
    ide.UFIni = c.texto("UFIni");
    ide.cMunFim = c.inteiro("cMunFim");
    ide.xMunFim = c.texto("xMunFim");
    ide.UFFim = c.texto("UFFim");
    ide.retira = c.codigo<Retira>("retira");
    ide.xDetRetira = c.texto("xDetRetira");
    if (c.versao() >= 3) {
        ide.indIEToma = c.codigo<IndIEDest>("indIEToma");
    }
    ide.dhCont = c.dataHora("dhCont");
    ide.xJust = c.texto("xJust");
    c.cadaGrupo(2, "infPercurso", [&] { ide.infPercurso.Add().UFPer = c.texto("UFPer"); });
}

// The fields the parties share; the group is the current one.
template <typename Parte>
void lerCamposDaParte(Campos& c, Parte& parte) {
    parte.CNPJCPF = c.documentoDaParte();
    parte.IE = c.texto("IE");
    parte.xNome = c.texto("xNome");
    if constexpr (requires { parte.xFant; }) {
        parte.xFant = c.texto("xFant");
    }
    parte.fone = c.texto("fone");
    if constexpr (requires { parte.ISUF; }) {
        parte.ISUF = c.texto("ISUF");
    }
    parte.email = c.texto("email");
}

void lerLocal(Campos& c, int nivel, std::string_view tag, Local& local) {
    if (!c.grupo(nivel, tag)) {
        return;
    }
    local.CNPJCPF = c.documentoDaParte();
    local.xNome = c.texto("xNome");
    local.xLgr = c.texto("xLgr");
    local.nro = c.texto("nro");
    local.xCpl = c.texto("xCpl");
    local.xBairro = c.texto("xBairro");
    local.cMun = c.inteiro("cMun");
    local.xMun = c.texto("xMun");
    local.UF = c.texto("UF");
}

void lerTomador57(Campos& c, Ide& ide) {
    if (!c.grupo(1, "ide")) {
        return;
    }
    if (c.grupo(2, "toma03") || c.grupo(2, "toma3")) {
        ide.toma03.Toma = c.codigo<Tomador>("toma");
    }
    if (c.grupo(2, "toma4")) {
        Toma4& toma4 = ide.toma4;
        c.voltar(2, {"enderToma"});
        toma4.toma = c.codigo<Tomador>("toma");
        toma4.CNPJCPF = c.documentoDaParte();
        toma4.IE = c.texto("IE");
        toma4.xNome = c.texto("xNome");
        toma4.xFant = c.texto("xFant");
        toma4.fone = c.texto("fone");
        toma4.email = c.texto("email");
        lerEndereco(c, 3, "enderToma", toma4.enderToma);
    }
}

// xCampo of each ObsCont (or ObsFisco), in order, as it stands between its quotes.
std::string nomeDoCampo(std::string_view documento, std::string_view marca, int ocorrencia) {
    const char aspa = documento.find("versao=\"") != npos ? '"' : '\'';
    std::size_t pos = npos;
    for (int i = 0; i < ocorrencia; ++i) {
        pos = documento.find(marca, pos == npos ? 0 : pos + marca.size());
        if (pos == npos) {
            return {};
        }
    }
    const std::size_t abre = documento.find(aspa, pos + marca.size());
    const std::size_t fecha = abre == npos ? npos : documento.find(aspa, abre + 1);
    return fecha == npos ? std::string()
                         : std::string(documento.substr(abre + 1, fecha - abre - 1));
}

void lerObservacoes(Campos& c, std::string_view tag, Collection<ObsCollectionItem>& lista) {
    const std::string marca = std::string(tag) + " xCampo=";
    int ocorrencia = 0;
    c.cadaGrupo(2, tag, [&] {
        ObsCollectionItem& obs = lista.Add();
        obs.xTexto = c.texto("xTexto");
        obs.xCampo = nomeDoCampo(c.documento(), marca, ++ocorrencia);
    });
}

void lerEntrega(Campos& c, Entrega& entrega) {
    if (!c.grupo(2, "Entrega")) {
        return;
    }
    if (c.grupo(3, "semData")) {
        entrega.semData.tpPer = c.codigo<TipoDataPeriodo>("tpPer");
        entrega.TipoData = entrega.semData.tpPer;
    } else if (c.grupo(3, "comData")) {
        entrega.comData.tpPer = c.codigo<TipoDataPeriodo>("tpPer");
        entrega.comData.dProg = c.data("dProg");
        entrega.TipoData = entrega.comData.tpPer;
    } else if (c.grupo(3, "noPeriodo")) {
        entrega.noPeriodo.tpPer = c.codigo<TipoDataPeriodo>("tpPer");
        entrega.noPeriodo.dIni = c.data("dIni");
        entrega.noPeriodo.dFim = c.data("dFim");
        entrega.TipoData = entrega.noPeriodo.tpPer;
    }
    if (c.grupo(3, "semHora")) {
        entrega.semHora.tpHor = c.codigo<TipoHorarioIntervalo>("tpHor");
        entrega.TipoHora = entrega.semHora.tpHor;
    } else if (c.grupo(3, "comHora")) {
        entrega.comHora.tpHor = c.codigo<TipoHorarioIntervalo>("tpHor");
        entrega.comHora.hProg = c.hora("hProg");
        entrega.TipoHora = entrega.comHora.tpHor;
    } else if (c.grupo(3, "noInter")) {
        entrega.noInter.tpHor = c.codigo<TipoHorarioIntervalo>("tpHor");
        entrega.noInter.hIni = c.hora("hIni");
        entrega.noInter.hFim = c.hora("hFim");
        entrega.TipoHora = entrega.noInter.tpHor;
    }
}

void lerCompl(Campos& c, Compl& compl_) {
    if (!c.grupo(1, "compl")) {
        return;
    }
    c.voltar(1, {"fluxo", "Entrega", "ObsCont", "ObsFisco"});
    compl_.xCaracAd = c.texto("xCaracAd");
    compl_.xCaracSer = c.texto("xCaracSer");
    compl_.xEmi = c.texto("xEmi");
    compl_.origCalc = c.texto("origCalc");
    compl_.destCalc = c.texto("destCalc");
    compl_.xObs = c.texto("xObs");
    if (c.grupo(2, "fluxo")) {
        compl_.fluxo.xOrig = c.texto("xOrig");
        compl_.fluxo.xDest = c.texto("xDest");
        compl_.fluxo.xRota = c.texto("xRota");
        c.cadaGrupo(3, "pass", [&] { compl_.fluxo.pass.Add().xPass = c.texto("xPass"); });
    }
    lerEntrega(c, compl_.Entrega);
    lerObservacoes(c, "ObsCont", compl_.ObsCont);
    lerObservacoes(c, "ObsFisco", compl_.ObsFisco);
}

void lerEmit(Campos& c, Emit& emit) {
    if (!c.grupo(1, "emit")) {
        return;
    }
    c.voltar(1, {"enderEmit"});
    emit.CNPJ = c.texto("CNPJ");
    emit.IE = c.texto("IE");
    emit.IEST = c.texto("IEST");
    emit.xNome = c.texto("xNome");
    emit.xFant = c.texto("xFant");
    lerEndereco(c, 2, "enderEmit", emit.enderEmit);
    if (c.versao() >= 4) {
        c.voltar(1, {"enderEmit"});
        emit.CRT = c.inteiro("CRT");
    }
}

template <typename Parte>
void lerParte(Campos& c, std::string_view tag, Parte& parte, std::string_view tagEndereco,
              auto& endereco) {
    if (!c.grupo(1, tag)) {
        return;
    }
    c.voltar(1, {tagEndereco, "locColeta", "locEnt", "infNF", "infNFe", "infOutros"});
    lerCamposDaParte(c, parte);
    lerEndereco(c, 2, tagEndereco, endereco);
}

void lerPartes(Campos& c, CTe& cte, InfDoc& documentosAntigos) {
    if (c.versao() >= 3) {
        lerParte(c, "toma", cte.toma, "enderToma", cte.toma.enderToma);
    }
    lerParte(c, "rem", cte.rem, "enderReme", cte.rem.enderReme);
    lerLocal(c, 2, "locColeta", cte.rem.locColeta);
    if (c.versao() < 2 && c.grupo(1, "rem")) {
        leitura::LerDocumentos(c, 2, documentosAntigos);
    }
    lerParte(c, "exped", cte.exped, "enderExped", cte.exped.enderExped);
    lerParte(c, "receb", cte.receb, "enderReceb", cte.receb.enderReceb);
    lerParte(c, "dest", cte.dest, "enderDest", cte.dest.enderDest);
    lerLocal(c, 2, "locEnt", cte.dest.locEnt);
}

void lerVPrest(Campos& c, VPrest& vPrest) {
    if (!c.grupo(1, "vPrest")) {
        return;
    }
    vPrest.vTPrest = c.moeda("vTPrest");
    vPrest.vRec = c.moeda("vRec");
    c.cadaGrupo(2, "Comp", [&] {
        CompCollectionItem& comp = vPrest.Comp.Add();
        comp.xNome = c.texto("xNome");
        comp.vComp = c.moeda("vComp");
    });
}

// A situation group counts only when its CST holds a code that belongs to it.
bool situacao(Campos& c, std::string_view tag, std::initializer_list<std::string_view> csts,
              CSTIcms& cst) {
    if (!c.grupo(3, tag)) {
        return false;
    }
    const std::string codigo = c.texto("CST");
    for (const std::string_view aceito : csts) {
        if (codigo == aceito) {
            cst = enumFromCode<CSTIcms>(codigo);
            return true;
        }
    }
    return false;
}

void lerICMS(Campos& c, ICMS& icms) {
    if (!c.grupo(2, "ICMS")) {
        return;
    }
    if (situacao(c, "ICMS00", {"00"}, icms.ICMS00.CST)) {
        icms.SituTrib = icms.ICMS00.CST;
        icms.ICMS00.vBC = c.moeda("vBC");
        icms.ICMS00.pICMS = c.moeda("pICMS");
        icms.ICMS00.vICMS = c.moeda("vICMS");
    }
    if (situacao(c, "ICMS20", {"20"}, icms.ICMS20.CST)) {
        icms.SituTrib = icms.ICMS20.CST;
        icms.ICMS20.pRedBC = c.moeda("pRedBC");
        icms.ICMS20.vBC = c.moeda("vBC");
        icms.ICMS20.pICMS = c.moeda("pICMS");
        icms.ICMS20.vICMS = c.moeda("vICMS");
    }
    if (situacao(c, "ICMS45", {"40", "41", "51"}, icms.ICMS45.CST)) {
        icms.SituTrib = icms.ICMS45.CST;
    }
    if (situacao(c, "ICMS60", {"60"}, icms.ICMS60.CST)) {
        icms.SituTrib = icms.ICMS60.CST;
        icms.ICMS60.vBCSTRet = c.moeda("vBCSTRet");
        icms.ICMS60.vICMSSTRet = c.moeda("vICMSSTRet");
        icms.ICMS60.pICMSSTRet = c.moeda("pICMSSTRet");
        icms.ICMS60.vCred = c.moeda("vCred");
    }
    if (situacao(c, "ICMS90", {"90"}, icms.ICMS90.CST)) {
        icms.SituTrib = icms.ICMS90.CST;
        icms.ICMS90.pRedBC = c.moeda("pRedBC");
        icms.ICMS90.vBC = c.moeda("vBC");
        icms.ICMS90.pICMS = c.moeda("pICMS");
        icms.ICMS90.vICMS = c.moeda("vICMS");
        icms.ICMS90.vCred = c.moeda("vCred");
    }
    if (situacao(c, "ICMSOutraUF", {"90"}, icms.ICMSOutraUF.CST)) {
        icms.SituTrib = CSTIcms::cstICMSOutraUF;
        icms.ICMSOutraUF.pRedBCOutraUF = c.moeda("pRedBCOutraUF");
        icms.ICMSOutraUF.vBCOutraUF = c.moeda("vBCOutraUF");
        icms.ICMSOutraUF.pICMSOutraUF = c.moeda("pICMSOutraUF");
        icms.ICMSOutraUF.vICMSOutraUF = c.moeda("vICMSOutraUF");
    }
    if (c.grupo(3, "ICMSSN")) {
        icms.SituTrib = CSTIcms::cstICMSSN;
        icms.ICMSSN.indSN = c.inteiro("indSN");
    }
}

// Each share's rate and value sit in a group of their own (gIBSUF, gIBSMun, gCBS).
void lerParcela(Campos& c, std::string_view nome, Currency& taxa, Currency& valor) {
    const std::string tag(nome);
    if (c.grupo(4, "g" + tag)) {
        taxa = c.moeda("p" + tag);
        valor = c.moeda("v" + tag);
    }
}

void lerIBSCBS(Campos& c, IBSCBS& tributo) {
    if (!c.grupo(2, "IBSCBS")) {
        return;
    }
    c.voltar(2, {"gIBSCBS"});
    tributo.CST = c.texto("CST");
    tributo.cClassTrib = c.texto("cClassTrib");
    if (!c.grupo(3, "gIBSCBS")) {
        return;
    }
    c.voltar(3, {"gIBSUF", "gIBSMun", "gCBS"});
    tributo.vBC = c.moeda("vBC");
    tributo.vIBS = c.moeda("vIBS");
    lerParcela(c, "IBSUF", tributo.pIBSUF, tributo.vIBSUF);
    lerParcela(c, "IBSMun", tributo.pIBSMun, tributo.vIBSMun);
    lerParcela(c, "CBS", tributo.pCBS, tributo.vCBS);
}

void lerImp(Campos& c, Imp& imp) {
    if (!c.grupo(1, "imp")) {
        return;
    }
    c.voltar(1, {"ICMS", "ICMSUFFim", "infTribFed", "IBSCBS"});
    imp.vTotTrib = c.moeda("vTotTrib");
    imp.infAdFisco = c.texto("infAdFisco");
    if (c.versao() >= 4) {
        imp.vTotDFe = c.moeda("vTotDFe");
        lerIBSCBS(c, imp.IBSCBS);
    }
    lerICMS(c, imp.ICMS);
    if (c.grupo(2, "ICMSUFFim")) {
        ICMSUFFim& fim = imp.ICMSUFFim;
        fim.vBCUFFim = c.moeda("vBCUFFim");
        fim.pFCPUFFim = c.moeda("pFCPUFFim");
        fim.pICMSUFFim = c.moeda("pICMSUFFim");
        fim.pICMSInter = c.moeda("pICMSInter");
        fim.pICMSInterPart = c.moeda("pICMSInterPart");
        fim.vFCPUFFim = c.moeda("vFCPUFFim");
        fim.vICMSUFFim = c.moeda("vICMSUFFim");
        fim.vICMSUFIni = c.moeda("vICMSUFIni");
    }
    if (c.grupo(2, "infTribFed")) {
        InfTribFed& fed = imp.infTribFed;
        fed.vPIS = c.moeda("vPIS");
        fed.vCOFINS = c.moeda("vCOFINS");
        fed.vIR = c.moeda("vIR");
        fed.vINSS = c.moeda("vINSS");
        fed.vCSLL = c.moeda("vCSLL");
    }
}

void lerComplementoEAnulacao(Campos& c, CTe& cte) {
    if (c.grupo(1, "infCteComp")) {
        cte.infCteComp.chave = c.texto(c.versao() >= 3 ? "chCTe" : "chave");
    }
    if (c.grupo(1, "infCteAnu")) {
        cte.infCteAnu.chCTe = c.texto("chCte");
        cte.infCteAnu.dEmi = c.data("dEmi");
    }
}

void lerResponsavelTecnico(Campos& c, InfRespTec& resp) {
    if (!c.grupo(1, "infRespTec")) {
        return;
    }
    resp.CNPJ = c.texto("CNPJ");
    resp.xContato = c.texto("xContato");
    resp.email = c.texto("email");
    resp.fone = c.texto("fone");
    resp.idCSRT = c.inteiro("idCSRT");
    resp.hashCSRT = c.texto("hashCSRT");
}

void lerAssinatura(Campos& c, Signature& assinatura) {
    if (!c.grupo(1, "Signature")) {
        return;
    }
    assinatura.URI = c.atributo("URI=", "Reference");
    assinatura.DigestValue = c.texto("DigestValue");
    assinatura.SignatureValue = c.texto("SignatureValue");
    assinatura.X509Certificate = c.texto("X509Certificate");
}

void lerProtocolo(Campos& c, ProcCTe& protocolo) {
    if (!c.grupo(1, "protCTe")) {
        return;
    }
    protocolo.Id = c.atributo("Id=", "infProt");
    protocolo.tpAmb = c.codigo<TipoAmbiente>("tpAmb");
    protocolo.verAplic = c.texto("verAplic");
    protocolo.chCTe = c.texto("chCTe");
    protocolo.dhRecbto = c.dataHora("dhRecbto");
    protocolo.nProt = c.texto("nProt");
    protocolo.digVal = c.texto("digVal");
    protocolo.cStat = c.inteiro("cStat");
    protocolo.xMotivo = c.texto("xMotivo");
}

}  // namespace

bool CTeR::LerXml() {
    leitor.Grupo = leitor.Arquivo();
    // Everything before infCte (a processed wrapper, the CTeOS root) has a versao of its own.
    const std::string id = leitor.rAtributo("Id=", "infCte");
    if (SomenteDigitos(id).empty()) {
        throw std::runtime_error("Não encontrei o atributo: Id");
    }
    cte_.infCTe.Id = id;
    cte_.infCTe.versao = versaoDoTexto(leitor.rAtributo("versao", "infCte"));

    Campos c(leitor, leitor.Arquivo(), cte_.infCTe.versao);
    lerIde(c, cte_.ide);
    lerTomador57(c, cte_.ide);
    lerCompl(c, cte_.compl_);
    lerEmit(c, cte_.emit);
    lerPartes(c, cte_, cte_.infCTeNorm.infDoc);
    lerVPrest(c, cte_.vPrest);
    lerImp(c, cte_.imp);
    leitura::LerInfCTeNorm(c, cte_.infCTeNorm);
    lerComplementoEAnulacao(c, cte_);
    c.cadaGrupo(1, "autXML", [&] { cte_.autXML.Add().CNPJCPF = c.documentoDaParte(); });
    lerResponsavelTecnico(c, cte_.infRespTec);
    if (c.grupo(1, "infCTeSupl")) {
        cte_.infCTeSupl.qrCodCTe = c.texto("qrCodCTe");
    }
    lerAssinatura(c, cte_.signature);
    lerProtocolo(c, cte_.procCTe);
    return true;
}

}  // namespace cte::xml
