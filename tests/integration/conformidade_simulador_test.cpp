// The local authority against requests a real one refuses: each rule it keeps, broken once,
// over HTTPS with the company certificate, must come back with the authority's code.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "cte/sefaz/sefaz_test_support.h"
#include "tools/sefaz-simulador/simulador_em_teste.h"

namespace {

using namespace simulador_teste;

constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
// The media type of the SOAP 1.2 binding. A case that sends text/xml instead must get HTTP 415, so
// this default has to hold for the faults that are meant to be found later, in the envelope or the
// message.
constexpr const char* kMime = "application/soap+xml; charset=utf-8";

// One request as the client writes it, before any fault is put in.
struct Pedido {
    // It also selects the default action and name space through descricao, so changing it alone
    // moves the address, the action and the name space together.
    std::string servico;  // of the address
    std::string dados;    // the message inside cteDadosMsg
    int cUF = 35;
    std::string versaoDados = "3.00";
    std::string tipoConteudo = kMime;
    // Unset and empty differ: unset sends the action derived from the service, an empty string
    // sends no header at all, and other text is sent as it stands.
    std::optional<std::string> acao;  // the SOAPAction header; the service's when unset
    std::string nsEnvelope = kSoap12;
    std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The size case puts a comment of 530 * 1024 = 542720 characters here, beyond 512 * 1024 =
    // 524288, so the request grows while the message in cteDadosMsg stays sound.
    std::string cabecalhoExtra;  // inside the SOAP Header, after cteCabecMsg
    // Used for both cteCabecMsg and cteDadosMsg. The action is not derived from it, so a case can
    // make the name space disagree with an otherwise correct action.
    std::string nsServico;       // the service name space; the service's when empty
    // Drops the whole SOAP Header, so cUF, versaoDados and cabecalhoExtra have no effect when this
    // is set.
    bool semCabecalho = false;
};

// The WSDL and method names are kept apart from the address because they do not follow from it:
// CTeConsultaProtocolo in the address goes with CteConsulta and cteConsultaCT.
struct Servico {
    const char* wsdl;
    const char* metodo;
};

// Takes the service name as written in the address. Names not compared here fall through to the
// event service, which covers RecepcaoEvento and RecepcaoEventoAN, and also an invented name, so
// that a request to an unknown address can still be built.
Servico descricao(const std::string& servico) {
    if (servico == "CTeStatusServico")
        return {"CteStatusServico", "cteStatusServicoCT"};
    if (servico == "CTeRecepcao")
        return {"CteRecepcao", "cteRecepcaoLote"};
    if (servico == "CTeRetRecepcao")
        return {"CteRetRecepcao", "cteRetRecepcao"};
    if (servico == "CTeConsultaProtocolo")
        return {"CteConsulta", "cteConsultaCT"};
    if (servico == "CTeInutilizacao")
        return {"CteInutilizacao", "cteInutilizacaoCT"};
    return {"CteRecepcaoEvento", "cteRecepcaoEvento"};
}

std::string nameSpace(const std::string& servico) {
    return std::string("http://www.portalfiscal.inf.br/cte/wsdl/") + descricao(servico).wsdl;
}

// The cUF given here goes to cteCabecMsg only and never into dados. Cases pass 31 to make the
// header disagree with a message that is otherwise left alone.
Pedido pedido(std::string servico, std::string dados, int cUF = 35) {
    Pedido p;
    p.servico = std::move(servico);
    p.dados = std::move(dados);
    p.cUF = cUF;
    return p;
}

// Joins the parts as raw text, with no escaping and no check, so that malformed XML, a wrong
// declaration or a foreign name space reach the authority exactly as the case wrote them. No white
// space is added around dados either, because the authority answers 599 to it.
std::string envelope(const Pedido& p) {
    const std::string ns = p.nsServico.empty() ? nameSpace(p.servico) : p.nsServico;
    const std::string cabecalho =
        p.semCabecalho ? ""
                       : "<soap12:Header><cteCabecMsg xmlns=\"" + ns + "\"><cUF>" +
                             std::to_string(p.cUF) + "</cUF><versaoDados>" + p.versaoDados +
                             "</versaoDados></cteCabecMsg>" + p.cabecalhoExtra + "</soap12:Header>";
    return p.declaracao + "<soap12:Envelope xmlns:soap12=\"" + p.nsEnvelope + "\">" + cabecalho +
           "<soap12:Body><cteDadosMsg xmlns=\"" + ns + "\">" + p.dados +
           "</cteDadosMsg></soap12:Body></soap12:Envelope>";
}

// What the authority answered: the HTTP status, the status code of the request (of the CT-e
// for a lot, once its receipt is queried) and its reason, or the SOAP fault's text.
struct Resultado {
    // Set to -1 by enviar when no HTTP answer came, which no case expects, so a failed connection
    // cannot pass as a refusal.
    int http = 0;
    std::string cStat;
    std::string texto;
};

class ConformidadeSimulador : public SimuladorEmTeste {
  public:
    // The HTTP answer to one request: its status and body.
    httplib::Result postar(const Pedido& p) {
        httplib::Headers cabecalhos;
        const std::string acao =
            p.acao.value_or(nameSpace(p.servico) + "/" + descricao(p.servico).metodo);
        // An empty action leaves the header out instead of sending a pair of empty quotes, which
        // is how the SemAcao case gets its request.
        if (!acao.empty())
            cabecalhos.emplace("SOAPAction", "\"" + acao + "\"");
        // The service name goes into the path unchecked, so an invented one asks for an address
        // the server must refuse with 404.
        return cliente_->Post("/H/" + p.servico, cabecalhos, envelope(p), p.tipoConteudo);
    }

    Resultado enviar(const Pedido& p) {
        auto resposta = postar(p);
        // Without a response there is no status or body to read, so the transport error becomes
        // the text and shows up in the failure message.
        if (!resposta)
            return {-1, "", httplib::to_string(resposta.error())};
        Resultado r{resposta->status, primeiro(resposta->body, "cStat"),
                    primeiro(resposta->body, "xMotivo")};
        std::smatch falha;
        // Only an answer without cStat is searched for a SOAP fault. The captured text ends at the
        // next tag, and it is what a case's falha is compared with.
        if (r.cStat.empty() &&
            std::regex_search(resposta->body, falha, std::regex("<soap:Text[^>]*>([^<]*)<")))
            r.texto = falha[1];
        // Only a lot answered with 103 needs the second request. A lot refused at once, for
        // example with 214 or 599, keeps its own code, and the HTTP status returned is that of the
        // first request in both situations.
        if (p.servico == "CTeRecepcao" && r.cStat == "103") {
            // The lot was received: the CT-e's own answer is in the protocol of its receipt.
            const auto protocolos = postar(pedido(
                "CTeRetRecepcao", std::string("<consReciCTe xmlns=\"") + kNsCTe +
                                      "\" versao=\"3.00\"><tpAmb>2</tpAmb><nRec>" +
                                      primeiro(resposta->body, "nRec") + "</nRec></consReciCTe>"));
            const std::string corpo = protocolos ? protocolos->body : "";
            // The search for cStat starts at protCTe because the receipt's answer may carry a
            // cStat for the lot before it, and taking that one would hide the result of the CT-e.
            const auto prot = corpo.find("<protCTe");
            // With no protocol the code is left empty and the whole body becomes the text, so the
            // failed expectation shows what the authority really answered.
            r.cStat = prot == std::string::npos ? "" : primeiro(corpo.substr(prot), "cStat");
            r.texto = prot == std::string::npos ? corpo : primeiro(corpo.substr(prot), "xMotivo");
        }
        return r;
    }

    // The 3.00 fixture CT-e with the key of `chave` and the fields of `ide`, changed by `mexer`
    // and signed.
    std::string conhecimento(const CamposChave& chave, const CamposChave& ide,
                             const std::function<void(std::string&)>& mexer = {}) const {
        // The qualified name is required: this three-argument overload hides the inherited one,
        // and an unqualified call with four arguments would not compile.
        return SimuladorEmTeste::conhecimento(sefaz_testing::fixture("cte_rodoviario.xml"), chave,
                                              ide, mexer);
    }

    // Wraps one signed CT-e without touching its text or adding white space, since a change after
    // signing would break the signature and a line break between tags is refused with 599.
    static std::string lote(const std::string& cte) {
        return std::string("<enviCTe xmlns=\"") + kNsCTe + "\" versao=\"3.00\"><idLote>1</idLote>" +
               cte + "</enviCTe>";
    }

    // The CT-e of these fields, authorised now; its protocol number.
    std::string autorizar(const CamposChave& campos) {
        // The same fields make both the key and the ide, so the two agree. The CT-e stays
        // registered with the authority, which the duplicate, cancellation and voided-number rules
        // build on.
        Pedido p = pedido("CTeRecepcao", lote(conhecimento(campos, campos)));
        const Resultado r = enviar(p);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string. A refusal is thus reported here and the caller still goes on.
        EXPECT_EQ(r.cStat, "100") << r.texto;
        // The protocol is read back by consulting the key.
        const auto resposta = postar(
            pedido("CTeConsultaProtocolo", std::string("<consSitCTe xmlns=\"") + kNsCTe +
                                               "\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR"
                                               "</xServ><chCTe>" +
                                               campos.chave() + "</chCTe></consSitCTe>"));
        return resposta ? primeiro(resposta->body, "nProt") : "";
    }
};

// Only the key and the cancellation detail are set; the type, body, date and sequence keep the
// defaults of CamposEvento until a case changes them.
CamposEvento eventoCancelamento(std::string chave, const std::string& nProt) {
    CamposEvento e;
    e.chave = std::move(chave);
    e.detalhe = cancelamento(nProt);
    return e;
}

// Registered by the contingency authority serving SP (SVC-RS).
CamposEvento eventoEPEC(std::string chave, const std::string& dhEmi) {
    CamposEvento e;
    e.chave = std::move(chave);
    e.tpEvento = "110113";
    e.cOrgao = 43;
    e.detalhe = epec(dhEmi);
    return e;
}

// The opening and closing tags are separate arguments so that a case can replace the name space
// alone. A replaced abertura must still open consStatServCte unless fecho is changed with it, or
// the message would be malformed.
std::string statusServico(const std::string& conteudo = "<tpAmb>2</tpAmb><xServ>STATUS</xServ>",
                          const std::string& abertura = std::string("<consStatServCte xmlns=\"") +
                                                        kNsCTe + "\" versao=\"3.00\">",
                          const std::string& fecho = "</consStatServCte>") {
    return abertura + conteudo + fecho;
}

// One deliberately faulty request and what the authority must answer: a status code, or an
// HTTP status with a SOAP fault naming the fault.
struct Caso {
    // Also the name of the generated test and the input of camposDoCaso, so it must be unique in
    // the table and use only letters, digits and underscores.
    const char* nome;
    // Runs when the test runs, not when the table is built. It may first send requests of its own,
    // such as an authorisation or an EPEC, and returns only the last one, whose answer is judged.
    std::function<Pedido(ConformidadeSimulador&, const CamposChave& base)> pedido;
    const char* cStat;  // empty for a SOAP fault
    // A refusal by status code still travels in a successful HTTP answer, so only the cases that
    // expect a SOAP fault give another value.
    int http = 200;
    const char* falha = "";  // part of the fault's text
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Caso.
// Without it a failure would print the raw bytes of the structure.
void PrintTo(const Caso& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class RegrasDoSimulador : public ConformidadeSimulador,
                          public ::testing::WithParamInterface<Caso> {};

TEST_P(RegrasDoSimulador, RecusaComOCodigoDaAutoridade) {
    const Caso& caso = GetParam();
    // The request is built first, with the setup steps it needs, and only then sent. The fixture
    // itself is passed so that the lambdas can sign and send on the same authority.
    const Resultado r = enviar(caso.pedido(*this, camposDoCaso(caso.nome)));
    conferirRecusa(r.http, r.cStat, r.texto, caso.http, caso.cStat, caso.falha);
}

Pedido status(std::string dados = statusServico()) {
    return pedido("CTeStatusServico", std::move(dados));
}

// A status request with one fault put in by `ajuste`.
template <typename Ajuste>
auto statusCom(Ajuste ajuste) {
    // The adjustment is captured by value because the returned lambda is stored in the table and
    // called long after this function has returned.
    return [ajuste](ConformidadeSimulador&, const CamposChave&) {
        // Starts from a sound request each time, so the adjustment is the only fault in it.
        Pedido p = status();
        ajuste(p);
        return p;
    };
}

// A lot with one CT-e whose ide says what `ajuste` changes while its key keeps the fields of
// `base`.
Caso ctEDivergente(const char* nome, std::function<void(CamposChave&)> ajuste, const char* cStat) {
    return {nome,
            [ajuste](ConformidadeSimulador& t, const CamposChave& base) {
                // The key is made from base and the ide from the changed copy, then the whole is
                // signed. With nCT + 1 in the ide, the signature is valid and the key still holds
                // the old number, so the answer is 227 and not 297.
                CamposChave ide = base;
                ajuste(ide);
                return pedido("CTeRecepcao", t.lote(t.conhecimento(base, ide)));
            },
            cStat};
}

// An event for a CT-e authorised first (issued two hours ago); with `registradoAntes` the same
// event is registered once before.
Caso eventoDeAutorizado(const char* nome,
                        std::function<void(CamposEvento&, const std::string&)> ajuste,
                        const char* cStat, const char* servico = "RecepcaoEvento",
                        bool registradoAntes = false) {
    return {nome,
            [ajuste, servico, registradoAntes](ConformidadeSimulador& t, CamposChave base) {
                // Two hours leave room on both sides for the date rules: an event three hours ago
                // precedes the emission (634), while one an hour ago follows the emission but
                // precedes the authorisation made just now (637).
                base.dhEmi = agora(-7200);
                const std::string nProt = t.autorizar(base);
                CamposEvento e = eventoCancelamento(base.chave(), nProt);
                ajuste(e, nProt);
                // Signed once and kept, so that with registradoAntes the second submission is the
                // very same text as the first.
                const Pedido p = pedido(servico, t.assinar(e.xml(), "eventoCTe"));
                if (registradoAntes) {
                    EXPECT_EQ(t.enviar(p).cStat, "135");
                }
                return p;
            },
            cStat};
}

// An EPEC of the fixture's emitter (key of form 4 unless `ajuste` says otherwise), sent to
// the contingency authority.
Caso epecCaso(const char* nome, std::function<void(CamposChave&, CamposEvento&)> ajuste,
              const char* cStat, const char* servico = "RecepcaoEventoAN") {
    return {nome,
            [ajuste, servico](ConformidadeSimulador& t, CamposChave base) {
                // Set before ajuste runs, so that a case can put another form of emission in its
                // place, as the one expecting 680 does with 1.
                base.tpEmis = 4;
                // The key is left empty because ajuste may still change its fields. The detail,
                // however, takes the emission date now, so a later change to the date in the key's
                // fields would not reach it.
                CamposEvento e = eventoEPEC("", base.dhEmi);
                ajuste(base, e);
                // Computed last, and therefore overwrites a key that ajuste may have written into
                // the event.
                e.chave = base.chave();
                return pedido(servico, t.assinar(e.xml(), "eventoCTe"));
            },
            cStat};
}

// An EPEC whose detail `mexerEPEC` changes is registered, then the CT-e it declares (changed
// by `mexerCTe` before signing) is sent.
Caso epecEDepoisCTe(const char* nome, std::function<void(std::string&)> mexerEPEC,
                    const char* cStat, std::function<void(std::string&)> mexerCTe = {}) {
    return {nome,
            [mexerEPEC, mexerCTe](ConformidadeSimulador& t, CamposChave base) {
                base.tpEmis = 4;
                CamposEvento e = eventoEPEC(base.chave(), base.dhEmi);
                // An empty function means an unchanged EPEC; calling it would throw. The
                // replacement case uses this because its difference lies in the CT-e.
                if (mexerEPEC)
                    mexerEPEC(e.detalhe);
                // The altered EPEC must be accepted here, since the authority has no CT-e to
                // compare it with yet. The disagreement can only be found when the CT-e arrives.
                EXPECT_EQ(
                    t.enviar(pedido("RecepcaoEventoAN", t.assinar(e.xml(), "eventoCTe"))).cStat,
                    "136");
                return pedido("CTeRecepcao", t.lote(t.conhecimento(base, base, mexerCTe)));
            },
            cStat};
}

// Each row breaks one rule and otherwise stays sound, because an earlier check would answer with
// its own code. The optional last two values are the HTTP status and a part of the fault's text,
// left out when a status code is expected.
const Caso kCasos[] = {
    // The SOAP 1.2 binding of each service.
    {"SOAP11TextXml", statusCom([](Pedido& p) { p.tipoConteudo = "text/xml; charset=utf-8"; }), "",
     415, "application/soap+xml"},
    {"EnvelopeSOAP11",
     statusCom([](Pedido& p) { p.nsEnvelope = "http://schemas.xmlsoap.org/soap/envelope/"; }), "",
     500, "SOAP 1.2"},
    {"AcaoDeOutroServico",
     statusCom([](Pedido& p) { p.acao = nameSpace("CTeRecepcao") + "/cteRecepcaoLote"; }), "", 400,
     "desconhecida"},
    {"SemAcao", statusCom([](Pedido& p) { p.acao = ""; }), "", 400, "não informada"},
    {"NamespaceDeOutroServico",
     statusCom([](Pedido& p) { p.nsServico = nameSpace("CTeConsultaProtocolo"); }), "", 400,
     "Namespace"},
    {"SemCabecalho", statusCom([](Pedido& p) { p.semCabecalho = true; }), "", 400, "cteCabecMsg"},
    {"EnvelopeMalFormado", [](auto&, auto&) { return status("<consStatServCte><tpAmb>2"); }, "",
     400, "Mal-formado"},
    {"ServicoInexistente", statusCom([](Pedido& p) { p.servico = "CTeInexistente"; }), "", 404,
     "Serviço desconhecido"},
    // The message as a whole.
    {"MensagemAcimaDe512KB",
     statusCom([](Pedido& p) { p.cabecalhoExtra = "<!--" + std::string(530 * 1024, 'x') + "-->"; }),
     "214"},
    {"VersaoDosDados", statusCom([](Pedido& p) { p.versaoDados = "2.00"; }), "239"},
    {"UFDoCabecalhoInexistente", statusCom([](Pedido& p) { p.cUF = 99; }), "410"},
    {"CodificacaoISO88591",
     statusCom([](Pedido& p) { p.declaracao = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"; }),
     "402"},
    {"NamespaceEstranho",
     [](auto&, auto&) {
         return status(statusServico(
             "<tpAmb>2</tpAmb><xServ>STATUS</xServ>",
             "<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.00\">"));
     },
     "598"},
    {"PrefixoDeNamespace",
     [](auto&, auto&) {
         // The name space is the right one and only the prefix is at fault. The 404 expected here
         // is the authority's status code; the HTTP status stays 200, unlike in
         // ServicoInexistente.
         return status(
             std::string("<c:consStatServCte xmlns:c=\"") + kNsCTe +
             "\" "
             "versao=\"3.00\"><c:tpAmb>2</c:tpAmb><c:xServ>STATUS</c:xServ></c:consStatServCte>");
     },
     "404"},
    {"EspacosEntreTags",
     [](auto&, auto&) {
         return status(statusServico("\n  <tpAmb>2</tpAmb>\n  <xServ>STATUS</xServ>\n"));
     },
     "599"},
    {"QuebraDeLinhaNoFimDaMensagem", [](auto&, auto&) { return status(statusServico() + "\r\n"); },
     "599"},
    {"SchemaDoPedido", [](auto&, auto&) { return status(statusServico("<tpAmb>2</tpAmb>")); },
     "215"},
    {"AmbienteDoPedido",
     [](auto&, auto&) { return status(statusServico("<tpAmb>1</tpAmb><xServ>STATUS</xServ>")); },
     "252"},
    {"CTeIndentado",
     [](ConformidadeSimulador& t, const CamposChave& base) {
         const std::string lote = t.lote(t.conhecimento(base, base));
         // The breaks are put in after signing, so the signature no longer matches either.
         // Expecting 599 also fixes the order: the layout is judged before the signature.
         return pedido("CTeRecepcao", std::regex_replace(lote, std::regex("><"), ">\n  <"));
     },
     "599"},
    // The CT-e against its key.
    ctEDivergente(
        "NumeroDiferenteDaChave", [](CamposChave& c) { c.nCT += 1; }, "227"),
    ctEDivergente(
        "CodigoNumericoDiferenteDaChave", [](CamposChave& c) { c.cCT = "87654321"; }, "227"),
    ctEDivergente(
        "MesDeEmissaoDiferenteDaChave", [](CamposChave& c) { c.dhEmi = agora(-40 * 86400); },
        "227"),
    ctEDivergente(
        "SerieDiferenteDaChave", [](CamposChave& c) { c.serie = 2; }, "227"),
    ctEDivergente(
        "FormaDeEmissaoDiferenteDaChave", [](CamposChave& c) { c.tpEmis = 7; }, "227"),
    ctEDivergente(
        "CNPJDiferenteDaChave", [](CamposChave& c) { c.CNPJ = "11222333000262"; }, "227"),
    ctEDivergente(
        "EmitenteDeOutroCertificado", [](CamposChave& c) { c.CNPJ = "11444777000161"; }, "213"),
    {"AlteradoDepoisDeAssinado",
     [](ConformidadeSimulador& t, const CamposChave& base) {
         // One letter is added after signing, which keeps the document well formed and its key
         // intact, leaving the signature as the only thing that can fail.
         return pedido("CTeRecepcao", substituir(t.lote(t.conhecimento(base, base)),
                                                 "PRESTACAO DE SERVICO", "PRESTACAO DE SERVICOS"));
     },
     "297"},
    {"MesmaChaveDuasVezes",
     [](ConformidadeSimulador& t, const CamposChave& base) {
         t.autorizar(base);
         return pedido("CTeRecepcao", t.lote(t.conhecimento(base, base)));
     },
     "204"},
    {"MesmoNumeroOutraChave",
     [](ConformidadeSimulador& t, const CamposChave& base) {
         t.autorizar(base);
         CamposChave outra = base;
         // The numeric code is part of the key, so this gives a second key for the same number and
         // series: 539 instead of the 204 of a repeated key.
         outra.cCT = "87654321";
         return pedido("CTeRecepcao", t.lote(t.conhecimento(outra, outra)));
     },
     "539", 200, "[chCTe:"},
    {"ReciboDesconhecido",
     [](auto&, auto&) {
         return pedido(
             "CTeRetRecepcao",
             std::string("<consReciCTe xmlns=\"") + kNsCTe +
                 "\" versao=\"3.00\"><tpAmb>2</tpAmb><nRec>351000000009999</nRec></consReciCTe>");
     },
     "106"},
    ctEDivergente(
        "UFDiferenteDoCabecalho", [](CamposChave& c) { c.cUF = 31; }, "226"),
    {"UFDoCTeDiferenteDaChave",
     [](ConformidadeSimulador& t, const CamposChave& base) {
         CamposChave ide = base;
         // The header below is also 31, so header and ide agree and the check that gives 226 is
         // passed. Only the key still holds the old state, which gives 227.
         ide.cUF = 31;
         return pedido("CTeRecepcao", t.lote(t.conhecimento(base, ide)), 31);
     },
     "227"},
    {"DigitoVerificadorDaChave",
     [](ConformidadeSimulador& t, const CamposChave& base) {
         // Key and cDV agree with each other, but not with the digit the other fields give.
         const std::string chave = base.chave();
         // Moves to the next digit and wraps at the end, 4 to 5 and 9 to 0, so the result is a
         // single digit that always differs from the right one.
         const char errado = chave.back() == '9' ? '0' : static_cast<char>(chave.back() + 1);
         auto mexer = [&](std::string& xml) {
             // Keeps the first 43 digits and replaces the 44th. The next step changes cDV to
             // match, as a difference between the two would be another fault than the one tested.
             xml = substituir(xml, chave, chave.substr(0, 43) + errado);
             xml = std::regex_replace(xml, std::regex("<cDV>.</cDV>"),
                                      std::string("<cDV>") + errado + "</cDV>");
         };
         return pedido("CTeRecepcao", t.lote(t.conhecimento(base, base, mexer)));
     },
     "253"},
    {"EmitidoDaquiAUmaHora",
     [](ConformidadeSimulador& t, CamposChave base) {
         // Changed before the key is computed, so key and ide agree even when the hour crosses
         // into another month, and 212 is the only possible complaint.
         base.dhEmi = agora(3600);
         return pedido("CTeRecepcao", t.lote(t.conhecimento(base, base)));
     },
     "212"},
    {"CTeEPECSemEvento",
     [](ConformidadeSimulador& t, CamposChave base) {
         base.tpEmis = 4;
         return pedido("CTeRecepcao", t.lote(t.conhecimento(base, base)));
     },
     "641"},
    {"CTeNormalComEPECRegistrado",
     [](ConformidadeSimulador& t, CamposChave base) {
         CamposChave formaEPEC = base;
         // The form of emission is part of the key, so the EPEC and the normal CT-e have different
         // keys but share the number, which is what the authority must notice.
         formaEPEC.tpEmis = 4;
         CamposEvento e = eventoEPEC(formaEPEC.chave(), base.dhEmi);
         EXPECT_EQ(t.enviar(pedido("RecepcaoEventoAN", t.assinar(e.xml(), "eventoCTe"))).cStat,
                   "136");
         return pedido("CTeRecepcao", t.lote(t.conhecimento(base, base)));
     },
     "640"},
    // Events.
    eventoDeAutorizado(
        "CancelamentoComProtocoloInventado",
        [](CamposEvento& e, const std::string&) { e.detalhe = cancelamento("135269999999999"); },
        "222"),
    eventoDeAutorizado(
        "EventoSeisMesesAFrente",
        [](CamposEvento& e, const std::string&) { e.dhEvento = agora(180 * 86400); }, "635"),
    eventoDeAutorizado(
        "EventoAntesDaEmissao",
        [](CamposEvento& e, const std::string&) { e.dhEvento = agora(-3 * 3600); }, "634"),
    eventoDeAutorizado(
        "EventoAntesDaAutorizacao",
        [](CamposEvento& e, const std::string&) { e.dhEvento = agora(-3600); }, "637"),
    eventoDeAutorizado(
        "OrgaoDiferenteDaChave", [](CamposEvento& e, const std::string&) { e.cOrgao = 31; }, "677"),
    eventoDeAutorizado(
        "IdDoEventoDiferenteDosCampos",
        [](CamposEvento& e, const std::string&) { e.id = "ID110110" + e.chave + "01"; }, "628"),
    eventoDeAutorizado(
        "CartaDeCorrecaoNaContingencia",
        [](CamposEvento& e, const std::string&) {
            e.tpEvento = "110110";
            // The contingency authority refuses 35 here with 677, as EPECComOrgaoDoEstado shows,
            // so the body must be right for the event type to be the reason.
            e.cOrgao = 43;
            e.detalhe = kCartaCorrecao;
        },
        "530", "RecepcaoEventoAN"),
    {"EventoDeCTeDesconhecido",
     [](ConformidadeSimulador& t, const CamposChave& base) {
         // The key was never authorised, so the missing CT-e must be reported before the made-up
         // protocol is looked at: 217 and not 222.
         return pedido(
             "RecepcaoEvento",
             t.assinar(eventoCancelamento(base.chave(), "135260000000001").xml(), "eventoCTe"));
     },
     "217"},
    eventoDeAutorizado(
        "CancelamentoDeCTeCancelado", [](CamposEvento&, const std::string&) {}, "218",
        "RecepcaoEvento", true),
    eventoDeAutorizado(
        "MesmaCartaDeCorrecaoDuasVezes",
        [](CamposEvento& e, const std::string&) {
            e.tpEvento = "110110";
            e.detalhe = kCartaCorrecao;
        },
        "631", "RecepcaoEvento", true),
    {"UFDoEventoDiferenteDoCabecalho",
     [](ConformidadeSimulador& t, CamposChave base) {
         const std::string nProt = t.autorizar(base);
         CamposEvento e = eventoCancelamento(base.chave(), nProt);
         return pedido("RecepcaoEvento", t.assinar(e.xml(), "eventoCTe"), 31);
     },
     "226"},
    epecCaso(
        "EPECDeChaveDeEmissaoNormal", [](CamposChave& c, CamposEvento&) { c.tpEmis = 1; }, "680"),
    epecCaso(
        "EPECNoServicoNormal", [](CamposChave&, CamposEvento& e) { e.cOrgao = 35; }, "653",
        "RecepcaoEvento"),
    epecCaso(
        "EPECComOrgaoDoEstado", [](CamposChave&, CamposEvento& e) { e.cOrgao = 35; }, "677"),
    epecCaso(
        "EPECComSequencia2", [](CamposChave&, CamposEvento& e) { e.nSeq = 2; }, "636"),
    epecCaso(
        "EPECEmitidoNoFuturo", [](CamposChave&, CamposEvento& e) { e.detalhe = epec(agora(3600)); },
        "212"),
    {"EPECDeNumeroJaAutorizado",
     [](ConformidadeSimulador& t, CamposChave base) {
         t.autorizar(base);
         // Changed only after the authorisation: the number is taken under the normal key, and the
         // EPEC then claims it under a key of form 4.
         base.tpEmis = 4;
         CamposEvento e = eventoEPEC(base.chave(), base.dhEmi);
         return pedido("RecepcaoEventoAN", t.assinar(e.xml(), "eventoCTe"));
     },
     "638"},
    // The CT-e issued in EPEC against what its EPEC declared.
    epecEDepoisCTe(
        "ValorDaPrestacaoDiferenteDoEPEC",
        [](std::string& d) { d = substituir(d, "<vTPrest>1500.00", "<vTPrest>1400.00"); }, "642"),
    epecEDepoisCTe(
        "TomadorDiferenteDoEPEC",
        [](std::string& d) { d = substituir(d, "<toma>0</toma>", "<toma>3</toma>"); }, "643"),
    epecEDepoisCTe(
        "ModalDiferenteDoEPEC",
        [](std::string& d) { d = substituir(d, "<modal>01</modal>", "<modal>02</modal>"); }, "644"),
    epecEDepoisCTe(
        "UFDeFimDiferenteDoEPEC",
        [](std::string& d) { d = substituir(d, "<UFFim>RJ</UFFim>", "<UFFim>MG</UFFim>"); }, "645"),
    epecEDepoisCTe(
        "EmissaoDiferenteDoEPEC",
        [](std::string& d) {
            // A regular expression because this date is computed at run time, while the other EPEC
            // cases replace fixed text.
            d = std::regex_replace(d, std::regex("<dhEmi>[^<]*</dhEmi>"),
                                   "<dhEmi>" + agora(-7200) + "</dhEmi>");
        },
        "756"),
    epecEDepoisCTe(
        "CTeEPECDeSubstituicao", {}, "720",
        [](std::string& cte) { cte = substituir(cte, "<tpCTe>0</tpCTe>", "<tpCTe>3</tpCTe>"); }),
    {"CTeEmitidoDepoisDoEPEC",
     [](ConformidadeSimulador& t, CamposChave base) {
         // Issued a minute after its EPEC was registered: within the clock's tolerance.
         base.dhEmi = agora(60);
         base.tpEmis = 4;
         // The event and the CT-e carry the same emission date, so 756 does not apply; what is
         // wrong is that this date lies after the moment the event was registered.
         EXPECT_EQ(
             t.enviar(pedido("RecepcaoEventoAN",
                             t.assinar(eventoEPEC(base.chave(), base.dhEmi).xml(), "eventoCTe")))
                 .cStat,
             "136");
         return pedido("CTeRecepcao", t.lote(t.conhecimento(base, base)));
     },
     "697"},
    // Consultation and voiding.
    {"ConsultaDeChaveDesconhecida",
     [](ConformidadeSimulador&, const CamposChave& base) {
         return pedido("CTeConsultaProtocolo",
                       std::string("<consSitCTe xmlns=\"") + kNsCTe +
                           "\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>" +
                           base.chave() + "</chCTe></consSitCTe>");
     },
     "217"},
    {"ConsultaDeOutraUF",
     [](ConformidadeSimulador&, const CamposChave& base) {
         return pedido("CTeConsultaProtocolo",
                       std::string("<consSitCTe xmlns=\"") + kNsCTe +
                           "\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>" +
                           base.chave() + "</chCTe></consSitCTe>",
                       31);
     },
     "226"},
    {"ConsultaDeChaveComDigitoErrado",
     [](ConformidadeSimulador&, const CamposChave& base) {
         std::string chave = base.chave();
         // The same digit change as in DigitoVerificadorDaChave, but a consultation is not signed
         // and has no cDV, so altering the last character is enough. Here the code is 236.
         chave.back() = chave.back() == '9' ? '0' : static_cast<char>(chave.back() + 1);
         return pedido("CTeConsultaProtocolo",
                       std::string("<consSitCTe xmlns=\"") + kNsCTe +
                           "\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>" +
                           chave + "</chCTe></consSitCTe>");
     },
     "236"},
    {"MesmaFaixaInutilizadaDuasVezes",
     [](ConformidadeSimulador& t, const CamposChave&) {
         // The fixture's XML declaration is removed because it may stand only at the start of a
         // document, and the message is placed inside the envelope.
         const Pedido p = pedido(
             "CTeInutilizacao",
             t.assinar(semDeclaracao(sefaz_testing::fixture("inutilizacao.xml")), "inutCTe"));
         // The first voiding must succeed, otherwise the second answer would say nothing about
         // repetition.
         EXPECT_EQ(t.enviar(p).cStat, "102");
         return p;
     },
     "682"},
    {"InutilizacaoDeOutraUF",
     [](ConformidadeSimulador& t, const CamposChave&) {
         const std::string inut = semDeclaracao(sefaz_testing::fixture("inutilizacao.xml"));
         return pedido("CTeInutilizacao", t.assinar(inut, "inutCTe"), 31);
     },
     "226"},
};

INSTANTIATE_TEST_SUITE_P(Regras, RegrasDoSimulador, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& caso) {
                             // Names each test after its case, so one rule can be run alone with a
                             // filter.
                             return std::string(caso.param.nome);
                         });

// What the rules let through: the same requests, sound, are authorised and registered, so a
// rule above cannot pass by refusing everything.
TEST_F(ConformidadeSimulador, PedidosCorretosSaoAceitos) {
    EXPECT_EQ(enviar(status()).cStat, "107");
    CamposChave base;
    base.dhEmi = agora(-7200);
    base.nCT = 77;
    const std::string nProt = autorizar(base);
    // ASSERT stops the test here, since the cancellation below needs a real protocol and would
    // otherwise fail for a misleading reason.
    ASSERT_EQ(nProt.size(), 15u);
    CamposEvento cancelar = eventoCancelamento(base.chave(), nProt);
    EXPECT_EQ(enviar(pedido("RecepcaoEvento", assinar(cancelar.xml(), "eventoCTe"))).cStat, "135");

    CamposChave contingencia = base;
    // A new number is needed because 77 is already authorised, and an EPEC for a used number is
    // refused with 638. The copy keeps the emission date, so the EPEC and its CT-e agree.
    contingencia.nCT = 78;
    contingencia.tpEmis = 4;
    CamposEvento previo = eventoEPEC(contingencia.chave(), contingencia.dhEmi);
    EXPECT_EQ(enviar(pedido("RecepcaoEventoAN", assinar(previo.xml(), "eventoCTe"))).cStat, "136");
    // Must follow the registration of the EPEC: the same CT-e sent without it is refused with 641.
    const Resultado emitido =
        enviar(pedido("CTeRecepcao", lote(conhecimento(contingencia, contingencia))));
    EXPECT_EQ(emitido.cStat, "100")
        << "o CT-e emitido em EPEC depois do seu evento: " << emitido.texto;
}

}  // namespace
