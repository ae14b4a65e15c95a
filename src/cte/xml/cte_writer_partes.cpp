// Writes the complementary information, the emitter and the parties of a CT-e.
#include <fmt/format.h>

#include "cte/model/enum_codes.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_text.h"

// Complementary information, the emitter and the parties.

namespace cte::xml {

namespace {

using model::TipoDataPeriodo;
using model::TipoHorarioIntervalo;

// Writes the compl group, the emitter and the party groups rem, exped, receb, dest and toma.
// gerarCompl first works out which blocks hold data, so that compl is not opened for nothing, and
// then calls gerarFluxo, gerarEntrega and gerarObservacoes in the order of the XML. The party
// writers share one shape: parteInformada decides whether the party exists, then come document,
// state registration, name, phone and address. parteInformada also fills in a missing country, so
// these writers hold their party by a reference that is not const, and cte_ may change while it is
// written.
template <typename Enum>
std::string codigo(Enum membro) {
    return std::string(model::enumToCode(membro));
}

bool preenchido(std::string_view texto) {
    return !Aparar(texto).empty();
}

// In this pattern nn stands for the minutes. The result has eight characters, such as 13:05:00,
// which fits the bounds 8 and 8 at the calls.
std::string hora(platform::TDateTime valor) {
    return platform::formatDateTime("hh:nn:ss", valor);
}

// A party is written when it has a document or a name; one without a country is Brazilian.
bool parteInformada(std::string_view documento, std::string_view nome, model::Endereco& endereco) {
    // An absent party is turned away before its address is touched, so its country stays at 0.
    if (!preenchido(documento) && !preenchido(nome)) {
        return false;
    }
    // The default is stored in the document itself. The callers read cPais for gerarDocumentoParte
    // right after this call, so it has to be set by then; a code other than 0 is kept.
    if (endereco.cPais == 0) {
        endereco.cPais = 1058;
    }
    return true;
}

}  // namespace

void CTeW::gerarCompl() {
    const model::Compl& compl_ = cte_.compl_;
    const model::Entrega& entrega = compl_.Entrega;
    // Both halves are needed: a date type without a time type, or the reverse, leaves out the
    // whole Entrega group.
    const bool entregaInformada = entrega.TipoData != TipoDataPeriodo::tdNaoInformado &&
                                  entrega.TipoHora != TipoHorarioIntervalo::thNaoInformado;
    // One branch, one passage or a route code is enough to open fluxo.
    const bool fluxoInformado = preenchido(compl_.fluxo.xOrig) || compl_.fluxo.pass.Count() > 0 ||
                                preenchido(compl_.fluxo.xDest) || preenchido(compl_.fluxo.xRota);
    const bool observacoes =
        preenchido(compl_.xObs) || compl_.ObsCont.Count() > 0 || compl_.ObsFisco.Count() > 0;
    const bool caracteristicas =
        preenchido(compl_.xCaracAd) || preenchido(compl_.xCaracSer) || preenchido(compl_.xEmi);
    // The CT-e OS has no route, delivery or calculation places.
    const bool proprios57 =
        !modeloOS() && (fluxoInformado || entregaInformada || preenchido(compl_.origCalc) ||
                        preenchido(compl_.destCalc));
    // For a CT-e OS, proprios57 is false whatever the document holds, so an OS with nothing but a
    // route gets no compl at all. Without that, the group would be opened and stay empty, because
    // the block below skips the route.
    if (!caracteristicas && !observacoes && !proprios57) {
        return;
    }
    gerador.wGrupo("compl");
    campo(TipoCampo::tcStr, "xCaracAd", 1, 15, 0, compl_.xCaracAd,
          "Característica adicional do transporte");
    campo(TipoCampo::tcStr, "xCaracSer", 1, 30, 0, compl_.xCaracSer,
          "Característica adicional do serviço");
    campo(TipoCampo::tcStr, "xEmi", 1, 20, 0, compl_.xEmi, "Funcionário emissor");
    if (!modeloOS()) {
        if (fluxoInformado) {
            gerarFluxo();
        }
        if (entregaInformada) {
            gerarEntrega();
        }
        campo(TipoCampo::tcStr, "origCalc", 2, 40, 0, compl_.origCalc,
              "Município de origem para cálculo do frete");
        campo(TipoCampo::tcStr, "destCalc", 2, 40, 0, compl_.destCalc,
              "Município de destino para cálculo do frete");
    }
    campo(TipoCampo::tcStr, "xObs", 1, 2000, 0, compl_.xObs, "Observações gerais");
    // The two kinds of remark differ only in the tag and in the longest text allowed: 160
    // characters for ObsCont and 60 for ObsFisco.
    gerarObservacoes("ObsCont", compl_.ObsCont, 160);
    gerarObservacoes("ObsFisco", compl_.ObsFisco, 60);
    gerador.wGrupo("/compl");
}

void CTeW::gerarFluxo() {
    const model::Fluxo& fluxo = cte_.compl_.fluxo;
    gerador.wGrupo("fluxo");
    campo(TipoCampo::tcStr, "xOrig", 1, 15, 0, fluxo.xOrig, "Sigla da filial de origem");
    // The passages stand between origin and destination in the XML, in the order in which the
    // collection holds them.
    for (const model::PassCollectionItem& passagem : fluxo.pass) {
        gerador.wGrupo("pass");
        campo(TipoCampo::tcStr, "xPass", 1, 15, 1, passagem.xPass, "Sigla da filial de passagem");
        gerador.wGrupo("/pass");
    }
    alertarOcorrencias("pass", fluxo.pass.Count(), 990);
    campo(TipoCampo::tcStr, "xDest", 1, 15, 0, fluxo.xDest, "Sigla da filial de destino");
    campo(TipoCampo::tcStr, "xRota", 1, 10, 0, fluxo.xRota, "Código da rota");
    gerador.wGrupo("/fluxo");
}

void CTeW::gerarEntrega() {
    const model::Entrega& entrega = cte_.compl_.Entrega;
    gerador.wGrupo("Entrega");
    // TipoData only selects the block; the code written comes from the tpPer of that block. For
    // tdAteData the group is comData and the code is comData.tpPer, so whoever fills the document
    // must keep the two in agreement.
    switch (entrega.TipoData) {
        case TipoDataPeriodo::tdSemData:
            gerador.wGrupo("semData");
            campo(TipoCampo::tcStr, "tpPer", 1, 1, 1, codigo(entrega.semData.tpPer),
                  "Tipo de data/período programado");
            gerador.wGrupo("/semData");
            break;
        case TipoDataPeriodo::tdNaData:
        case TipoDataPeriodo::tdAteData:
        case TipoDataPeriodo::tdApartirData:
            gerador.wGrupo("comData");
            campo(TipoCampo::tcStr, "tpPer", 1, 1, 1, codigo(entrega.comData.tpPer),
                  "Tipo de data/período programado");
            campo(TipoCampo::tcDat, "dProg", 10, 10, 1, entrega.comData.dProg, "Data programada");
            gerador.wGrupo("/comData");
            break;
        case TipoDataPeriodo::tdNoPeriodo:
            gerador.wGrupo("noPeriodo");
            campo(TipoCampo::tcStr, "tpPer", 1, 1, 1, codigo(entrega.noPeriodo.tpPer),
                  "Tipo de data/período programado");
            campo(TipoCampo::tcDat, "dIni", 10, 10, 1, entrega.noPeriodo.dIni,
                  "Data inicial programada");
            campo(TipoCampo::tcDat, "dFim", 10, 10, 1, entrega.noPeriodo.dFim,
                  "Data final programada");
            gerador.wGrupo("/noPeriodo");
            break;
        // gerarCompl does not call this method when the date or the time type is not informed; the
        // case completes the switch, as thNaoInformado does in the one below.
        case TipoDataPeriodo::tdNaoInformado:
            break;
    }
    // The time is chosen independently of the date, so each date form can be combined with each
    // time form. As above, TipoHora selects the block and the block's own tpHor supplies the code.
    switch (entrega.TipoHora) {
        case TipoHorarioIntervalo::thSemHorario:
            gerador.wGrupo("semHora");
            campo(TipoCampo::tcStr, "tpHor", 1, 1, 1, codigo(entrega.semHora.tpHor),
                  "Tipo de hora");
            gerador.wGrupo("/semHora");
            break;
        case TipoHorarioIntervalo::thNoHorario:
        case TipoHorarioIntervalo::thAteHorario:
        case TipoHorarioIntervalo::thApartirHorario:
            gerador.wGrupo("comHora");
            campo(TipoCampo::tcStr, "tpHor", 1, 1, 1, codigo(entrega.comHora.tpHor),
                  "Tipo de hora");
            campo(TipoCampo::tcStr, "hProg", 8, 8, 1, hora(entrega.comHora.hProg),
                  "Hora programada");
            gerador.wGrupo("/comHora");
            break;
        case TipoHorarioIntervalo::thNoIntervalo:
            gerador.wGrupo("noInter");
            campo(TipoCampo::tcStr, "tpHor", 1, 1, 1, codigo(entrega.noInter.tpHor),
                  "Tipo de hora");
            campo(TipoCampo::tcStr, "hIni", 8, 8, 1, hora(entrega.noInter.hIni), "Hora inicial");
            campo(TipoCampo::tcStr, "hFim", 8, 8, 1, hora(entrega.noInter.hFim), "Hora final");
            gerador.wGrupo("/noInter");
            break;
        case TipoHorarioIntervalo::thNaoInformado:
            break;
    }
    gerador.wGrupo("/Entrega");
}

void CTeW::gerarObservacoes(std::string_view grupo,
                            const model::Collection<model::ObsCollectionItem>& itens,
                            int maximoTexto) {
    for (const model::ObsCollectionItem& item : itens) {
        // The field name goes through the same text processing as a value: a quote or an
        // ampersand in it must not break the attribute.
        const std::string nomeCampo = ProcessarTextoXML(item.xCampo, gerador.Opcoes.RetirarAcentos,
                                                        gerador.Opcoes.RetirarEspacos);
        // The attribute is part of the opening string, so the closing call below has to use grupo
        // alone.
        gerador.wGrupo(fmt::format("{} xCampo=\"{}\"", grupo, nomeCampo));
        campo(TipoCampo::tcStr, "xTexto", 1, maximoTexto, 1, item.xTexto, "Conteúdo do campo");
        gerador.wGrupo(fmt::format("/{}", grupo));
    }
    // grupo is also the name reported, so ObsCont and ObsFisco each have their own limit of ten.
    alertarOcorrencias(grupo, itens.Count(), 10);
}

// The emitter is written without a presence test, unlike the parties, which are skipped when they
// have neither document nor name.
void CTeW::gerarEmit() {
    const model::Emit& emit = cte_.emit;
    const model::EnderEmit& endereco = emit.enderEmit;
    gerador.wGrupo("emit");
    gerador.wCampoCNPJ("#CNPJ", emit.CNPJ, true, 1058);
    campo(TipoCampo::tcStr, "IE", 2, 14, 1, SomenteDigitos(emit.IE), "Inscrição Estadual");
    if (!modeloOS()) {
        campo(TipoCampo::tcStr, "IEST", 2, 14, 0, SomenteDigitos(emit.IEST),
              "Inscrição Estadual do substituto tributário");
    }
    campo(TipoCampo::tcStr, "xNome", 2, 60, 1, emit.xNome, "Razão Social ou Nome");
    campo(TipoCampo::tcStr, "xFant", 2, 60, 0, emit.xFant, "Nome Fantasia");
    // The emitter's address has a type of its own, so it is copied into the common one to reuse
    // the shared address code. The country is fixed to Brazil. Designated initialisers must follow
    // the declaration order of model::Endereco, so a new field has to be placed accordingly.
    model::Endereco comoEndereco{.xLgr = endereco.xLgr,
                                 .nro = endereco.nro,
                                 .xCpl = endereco.xCpl,
                                 .xBairro = endereco.xBairro,
                                 .cMun = endereco.cMun,
                                 .xMun = endereco.xMun,
                                 .CEP = endereco.CEP,
                                 .UF = endereco.UF,
                                 .cPais = 1058,
                                 .xPais = ""};
    // Works on the local copy, so whatever it adjusts reaches the XML but not cte_.emit. It has to
    // run before the fields are written.
    normatizarMunicipio(comoEndereco);
    // The group is opened and closed here so that the phone can go inside it. For the parties, the
    // phone comes before the address group and outside it.
    gerador.wGrupo("enderEmit");
    gerarCamposEndereco(comoEndereco, 60);
    gerarFone(endereco.fone);
    gerador.wGrupo("/enderEmit");
    if (versao400_) {
        campo(TipoCampo::tcInt, "CRT", 1, 1, 1, emit.CRT, "Código do Regime Tributário");
        // The field has already been written when the range is tested, so a value such as 0 or 5
        // raises the alert and is still sent to the XML.
        if (emit.CRT < 1 || emit.CRT > 4) {
            gerador.wAlerta("#CRT", "CRT", kMsgConteudoInvalido, "Código do Regime Tributário");
        }
    }
    gerador.wGrupo("/emit");
}

void CTeW::gerarRem() {
    model::Rem& rem = cte_.rem;
    if (!parteInformada(rem.CNPJCPF, rem.xNome, rem.enderReme)) {
        return;
    }
    gerador.wGrupo("rem");
    // Takes the country along with the document, which is why parteInformada has to run first: a
    // country of 0 has become 1058 by now.
    gerarDocumentoParte(rem.CNPJCPF, rem.enderReme.cPais);
    gerarIE(rem.IE);
    gerarNomeParte(rem.xNome);
    campo(TipoCampo::tcStr, "xFant", 2, 60, 0, rem.xFant, "Nome Fantasia");
    gerarFone(rem.fone);
    gerarEndereco("enderReme", rem.enderReme);
    campo(TipoCampo::tcStr, "email", 1, 60, 0, rem.email, "E-mail");
    gerador.wGrupo("/rem");
}

// Follows the steps of gerarRem without the trade name, which among the parties only the sender
// and the taker have.
void CTeW::gerarExped() {
    model::Exped& exped = cte_.exped;
    if (!parteInformada(exped.CNPJCPF, exped.xNome, exped.enderExped)) {
        return;
    }
    gerador.wGrupo("exped");
    gerarDocumentoParte(exped.CNPJCPF, exped.enderExped.cPais);
    gerarIE(exped.IE);
    gerarNomeParte(exped.xNome);
    gerarFone(exped.fone);
    gerarEndereco("enderExped", exped.enderExped);
    campo(TipoCampo::tcStr, "email", 1, 60, 0, exped.email, "E-mail");
    gerador.wGrupo("/exped");
}

// Mirrors gerarExped field for field, so a change to one usually belongs in the other as well.
void CTeW::gerarReceb() {
    model::Receb& receb = cte_.receb;
    if (!parteInformada(receb.CNPJCPF, receb.xNome, receb.enderReceb)) {
        return;
    }
    gerador.wGrupo("receb");
    gerarDocumentoParte(receb.CNPJCPF, receb.enderReceb.cPais);
    gerarIE(receb.IE);
    gerarNomeParte(receb.xNome);
    gerarFone(receb.fone);
    gerarEndereco("enderReceb", receb.enderReceb);
    campo(TipoCampo::tcStr, "email", 1, 60, 0, receb.email, "E-mail");
    gerador.wGrupo("/receb");
}

void CTeW::gerarDest() {
    model::Dest& dest = cte_.dest;
    if (!parteInformada(dest.CNPJCPF, dest.xNome, dest.enderDest)) {
        return;
    }
    gerador.wGrupo("dest");
    gerarDocumentoParte(dest.CNPJCPF, dest.enderDest.cPais);
    gerarIE(dest.IE);
    gerarNomeParte(dest.xNome);
    gerarFone(dest.fone);
    // The SUFRAMA registration exists for the recipient only and must stay between the phone and
    // the address.
    campo(TipoCampo::tcStr, "ISUF", 8, 9, 0, dest.ISUF, "Inscrição na SUFRAMA");
    gerarEndereco("enderDest", dest.enderDest);
    campo(TipoCampo::tcStr, "email", 1, 60, 0, dest.email, "E-mail");
    gerador.wGrupo("/dest");
}

// The taker written here is cte_.toma, a separate member from ide.toma4. gerarAutXML collects the
// documents of both.
void CTeW::gerarToma() {
    model::Toma& toma = cte_.toma;
    if (!parteInformada(toma.CNPJCPF, toma.xNome, toma.enderToma)) {
        return;
    }
    gerador.wGrupo("toma");
    gerarDocumentoParte(toma.CNPJCPF, toma.enderToma.cPais);
    gerarIE(toma.IE);
    gerarNomeParte(toma.xNome);
    campo(TipoCampo::tcStr, "xFant", 2, 60, 0, toma.xFant, "Nome Fantasia");
    gerarFone(toma.fone);
    gerarEndereco("enderToma", toma.enderToma);
    campo(TipoCampo::tcStr, "email", 1, 60, 0, toma.email, "E-mail");
    gerador.wGrupo("/toma");
}

}  // namespace cte::xml
