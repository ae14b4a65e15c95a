// The local authority at its 4.00 addresses: each rule broken once, over HTTPS with the company
// certificate, must come back with the 4.00 manual's code, and its answers must validate.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "autoridade.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/test_certificate.h"
#include "documento_xml.h"
#include "support/temp_dir.h"
#include "tools/sefaz-simulador/simulador_em_teste.h"

namespace {

namespace fs = std::filesystem;
using namespace simulador_teste;

// The service's name is appended for its name space, and "/" with its method after that for its
// action.
constexpr const char* kWsdl = "http://www.portalfiscal.inf.br/cte/wsdl/";

// Compresses the whole text in one call, as the reception service expects its data before base64.
std::string gzip(const std::string& texto) {
    z_stream fluxo{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own.
    EXPECT_EQ(
        deflateInit2(&fluxo, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
        Z_OK);
    // deflateBound gives the worst case for this stream, so a single deflate with Z_FINISH has
    // room to end; with less it would not return Z_STREAM_END.
    std::string saida(deflateBound(&fluxo, static_cast<uLong>(texto.size())), '\0');
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.data()));
    fluxo.avail_in = static_cast<uInt>(texto.size());
    fluxo.next_out = reinterpret_cast<Bytef*>(saida.data());
    fluxo.avail_out = static_cast<uInt>(saida.size());
    EXPECT_EQ(deflate(&fluxo, Z_FINISH), Z_STREAM_END);
    saida.resize(fluxo.total_out);
    deflateEnd(&fluxo);
    return saida;
}

std::string base64(const std::string& bytes) {
    // Four characters for every three bytes, rounded up, and one more for the NUL that
    // EVP_EncodeBlock writes: 4 bytes need 4 * 2 + 1 = 9.
    std::string saida(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    // The returned length leaves out the NUL, so this drops it; the 9 above become 8.
    saida.resize(static_cast<std::size_t>(n));
    return saida;
}

// One request as a 4.00 client writes it, before any fault is put in.
struct Pedido {
    std::string servico;  // of the address: "CTeStatusServicoV4", ...
    std::string dados;    // the content of cteDadosMsg, as sent
    std::string tipoConteudo = "application/soap+xml; charset=utf-8";
    // An empty string is not the same as unset: the content type then carries no action at all.
    std::optional<std::string> acao{};  // the content type's action; the service's when unset
    std::string nsServico{};            // the service's when empty
    std::string cabecalho{};            // a SOAP Header, when a client still sends one
    // The first part of the address, as in "/H/CTeStatusServicoV4".
    char ambiente = 'H';
};

// The SOAP method of a service, used both for the action sent and for the Result element looked
// for in the answer. A name not listed is taken for the event service, so a new service needs its
// own line here.
std::string metodo(const std::string& servico) {
    if (servico == "CTeRecepcaoSincV4")
        return "cteRecepcao";
    if (servico == "CTeRecepcaoOSV4")
        return "cteRecepcaoOS";
    if (servico == "CTeConsultaV4")
        return "cteConsultaCT";
    if (servico == "CTeStatusServicoV4")
        return "cteStatusServicoCT";
    return "cteRecepcaoEvento";
}

// The data goes in as it is, without escaping, since it is either XML or base64.
std::string envelope(const Pedido& p) {
    const std::string ns = p.nsServico.empty() ? kWsdl + p.servico : p.nsServico;
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">" +
           p.cabecalho + "<soap12:Body><cteDadosMsg xmlns=\"" + ns + "\">" + p.dados +
           "</cteDadosMsg></soap12:Body></soap12:Envelope>";
}

// The answer document inside <method>Result.
std::string documentoDaResposta(const std::string& corpo, const std::string& servico) {
    // The tag is left open because the element may carry attributes; the search for ">" then finds
    // where its content starts. If the tag is absent, as in a SOAP fault, the position stays npos
    // and the result is empty.
    const std::string abertura = "<" + metodo(servico) + "Result";
    const auto inicio = corpo.find('>', corpo.find(abertura));
    const auto fim = corpo.find("</" + metodo(servico) + "Result>");
    if (inicio == std::string::npos || fim == std::string::npos)
        return "";
    return corpo.substr(inicio + 1, fim - inicio - 1);
}

// The HTTP status, the status code (the CT-e's protocol's when there is one) and its reason or
// the SOAP fault's text, and the answer document.
struct Resultado {
    // -1 when no HTTP answer came at all; texto then holds the client's error.
    int http = 0;
    std::string cStat;
    std::string texto;
    std::string documento;
};

// The defaults make a sound request for the 'H' address; another UF or tpAmb makes a faulty one.
Pedido status(int cUF = 35, const std::string& tpAmb = "2") {
    return {"CTeStatusServicoV4", std::string("<consStatServCTe xmlns=\"") + kNsCTe +
                                      "\" versao=\"4.00\"><tpAmb>" + tpAmb + "</tpAmb><cUF>" +
                                      std::to_string(cUF) +
                                      "</cUF><xServ>STATUS</xServ></consStatServCTe>"};
}

Pedido consulta(const std::string& chave) {
    return {"CTeConsultaV4",
            std::string("<consSitCTe xmlns=\"") + kNsCTe +
                "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>" + chave +
                "</chCTe></consSitCTe>"};
}

// Packs a CT-e the right way, gzip and then base64. Cases with a fault in the packing build their
// Pedido by hand instead.
Pedido recepcao(const std::string& cte) {
    return {"CTeRecepcaoSincV4", base64(gzip(cte))};
}

// Adds the 4.00 envelope, addresses and answers to the shared fixture, which supplies the client,
// the signing and the simulator's folder.
class Leiaute400 : public SimuladorEmTeste {
  public:
    // Sends one request and reduces the answer to a Resultado, whether it is a document, a SOAP
    // fault or no answer at all.
    Resultado enviar(const Pedido& p) {
        // Only an unset action is filled in here; a case that sets the wrong one has it sent
        // unchanged.
        const std::string acao = p.acao.value_or(kWsdl + p.servico + "/" + metodo(p.servico));
        const std::string tipo =
            acao.empty() ? p.tipoConteudo : p.tipoConteudo + "; action=\"" + acao + "\"";
        auto resposta =
            cliente_->Post(std::string("/") + p.ambiente + "/" + p.servico, {}, envelope(p), tipo);
        if (!resposta)
            return {-1, "", httplib::to_string(resposta.error()), ""};
        Resultado r{resposta->status, "", "", documentoDaResposta(resposta->body, p.servico)};
        // An answer to a reception has a code of its own and another inside the protocol. Cutting
        // the text at "<protCTe" makes the protocol's code and reason the first ones found.
        const auto prot = r.documento.find("<protCTe");
        const std::string fonte =
            prot == std::string::npos ? r.documento : r.documento.substr(prot);
        r.cStat = primeiro(fonte, "cStat");
        r.texto = primeiro(fonte, "xMotivo");
        std::smatch falha;
        // No status code means a SOAP fault or an unexpected body; the fault's text is taken
        // whatever attributes its element has.
        if (r.cStat.empty() &&
            std::regex_search(resposta->body, falha, std::regex("<soap:Text[^>]*>([^<]*)<")))
            r.texto = falha[1];
        return r;
    }

    // The 4.00 fixture CT-e with the key of `chave` and the fields of `ide`, changed by `mexer`
    // and signed.
    std::string conhecimento(const CamposChave& chave, const CamposChave& ide,
                             const std::function<void(std::string&)>& mexer = {}) const {
        std::ifstream entrada(fs::path(QV_SOURCE_DIR) /
                              "tests/tools/sefaz-simulador/data/cte_rodoviario_400.xml");
        // `chave` and `ide` are separate so that a test can make them disagree. The qualified name
        // is needed because this method hides the base class's one.
        return SimuladorEmTeste::conhecimento(
            std::string(std::istreambuf_iterator<char>(entrada), {}), chave, ide, mexer);
    }

    // The CT-e of these fields, authorised now; its protocol number.
    std::string autorizar(const CamposChave& campos) {
        // A refusal is recorded but does not stop the caller, which then goes on with whatever
        // nProt the answer held.
        const Resultado r = enviar(recepcao(conhecimento(campos, campos)));
        EXPECT_EQ(r.cStat, "100") << r.texto;
        return primeiro(r.documento, "nProt");
    }

    // Events travel as plain signed XML, not compressed like a CT-e.
    Resultado evento(const CamposEvento& e) {
        return enviar({"CTeRecepcaoEventoV4", assinar(e.xml(), "eventoCTe")});
    }
};

// One deliberately faulty request and what the authority must answer: a status code, or an
// HTTP status with a SOAP fault naming the fault; `motivo` is part of the answer's text.
struct Caso {
    // Also the test's name in GoogleTest, so it must be unique in the table and made of letters
    // and digits.
    const char* nome;
    // Built inside the running test, because some requests need an authorised CT-e first.
    std::function<Pedido(Leiaute400&, const CamposChave& base)> pedido;
    const char* cStat;  // empty for a SOAP fault
    int http = 200;
    const char* motivo = "";
};

// GoogleTest calls this to show the parameter of a failing test, instead of dumping its bytes.
void PrintTo(const Caso& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class Regras400 : public Leiaute400, public ::testing::WithParamInterface<Caso> {};

TEST_P(Regras400, RecusaComOCodigoDoManual400) {
    const Caso& caso = GetParam();
    // The same case name gives the base fields, from which the case's lambda builds its request.
    const Resultado r = enviar(caso.pedido(*this, camposDoCaso(caso.nome)));
    conferirRecusa(r.http, r.cStat, r.texto, caso.http, caso.cStat, caso.motivo);
}

// The fixture CT-e of the case's fields, changed by `mexer` after its fields, compressed.
auto cteCom(std::function<void(std::string&)> mexer) {
    // mexer is captured by value because the lambda is stored in kCasos and outlives this call.
    // Its change is made before signing, so the signature stays valid.
    return [mexer](Leiaute400& t, const CamposChave& base) {
        return recepcao(t.conhecimento(base, base, mexer));
    };
}

// The fixture CT-e whose key is built from the fields changed by `divergir`.
auto chaveDivergente(std::function<void(CamposChave&)> divergir) {
    return [divergir](Leiaute400& t, const CamposChave& base) {
        // Only the copy used for the key is changed, while the fields keep `base`. The document
        // therefore contradicts its own key but is properly signed.
        CamposChave chave = base;
        divergir(chave);
        return recepcao(t.conhecimento(chave, base));
    };
}

// `ajuste` gets the whole Pedido, so it can spoil the content type, the action, the name space or
// the header as well as the data.
template <typename Ajuste>
auto statusCom(Ajuste ajuste) {
    return [ajuste](Leiaute400&, const CamposChave&) {
        Pedido p = status();
        ajuste(p);
        return p;
    };
}

// An event of an authorised CT-e, changed by `mexer`.
auto eventoDeAutorizado(std::function<void(CamposEvento&)> mexer) {
    // Authorises the CT-e first and prepares a correct cancellation with its real protocol; mexer
    // then spoils it before it is signed, so the refusal comes from that change alone.
    return [mexer](Leiaute400& t, const CamposChave& base) {
        CamposEvento e{.versao = "4.00"};
        e.chave = base.chave();
        e.detalhe = cancelamento(t.autorizar(base));
        mexer(e);
        return Pedido{"CTeRecepcaoEventoV4", t.assinar(e.xml(), "eventoCTe")};
    };
}

// Apart from its one fault a request should be sound, or an earlier rule could answer with another
// code. The lambdas run only when their test does, not when this table is built.
const Caso kCasos[] = {
    // The binding: SOAP 1.2 without a header, the 4.00 service's action and name space.
    {"SOAP11TextXml", statusCom([](Pedido& p) { p.tipoConteudo = "text/xml; charset=utf-8"; }), "",
     415, "application/soap+xml"},
    {"AcaoDo300", statusCom([](Pedido& p) {
         // The address is the 4.00 one and only the action names the older service.
         p.acao = std::string(kWsdl) + "CteStatusServico/cteStatusServicoCT";
     }),
     "", 400, "desconhecida"},
    {"NamespaceDo300",
     statusCom([](Pedido& p) { p.nsServico = std::string(kWsdl) + "CteStatusServico"; }), "", 400,
     "Namespace"},
    {"CabecalhoQueDeveSerEntendido", statusCom([](Pedido& p) {
         // mustUnderstand is what makes this a fault. The same element without it is ignored, as
         // CabecalhoDo300EIgnorado checks.
         p.cabecalho =
             "<soap12:Header><cteCabecMsg soap12:mustUnderstand=\"true\" xmlns=\"" +
             std::string(kWsdl) +
             "CTeStatusServicoV4\"><cUF>35</cUF><versaoDados>4.00</versaoDados></cteCabecMsg>"
             "</soap12:Header>";
     }),
     "", 500, "cteCabecMsg"},
    // The message as a whole.
    {"VersaoDaConsulta",
     [](Leiaute400&, const CamposChave& base) {
         // The key is that of a CT-e not authorised, but the version is refused before any lookup,
         // so the answer is 239 and not 217.
         Pedido p = consulta(base.chave());
         p.dados = substituir(p.dados, "versao=\"4.00\"", "versao=\"3.00\"");
         return p;
     },
     "239"},
    {"StatusDeUFInexistente",
     statusCom([](Pedido& p) { p.dados = substituir(p.dados, "<cUF>35", "<cUF>99"); }), "215"},
    {"StatusDeOutroAmbiente", [](auto&, auto&) { return status(35, "1"); }, "252"},
    // The compressed data area of the reception.
    {"DocumentoSemCompactar",
     [](Leiaute400& t, const CamposChave& base) {
         // Signed XML placed directly where base64 is expected.
         return Pedido{"CTeRecepcaoSincV4", t.conhecimento(base, base)};
     },
     "244", 200, "Falha na descompactação da área de dados"},
    {"TextoQueNaoEBase64",
     [](auto&, auto&) {
         // "*" and "ã" are outside the base64 alphabet, so decoding itself fails.
         return Pedido{"CTeRecepcaoSincV4", "H4sI*não*"};
     },
     "244"},
    {"Base64DoDocumentoSemGzip",
     [](Leiaute400& t, const CamposChave& base) {
         // This decodes well, but the bytes are XML without a gzip header.
         return Pedido{"CTeRecepcaoSincV4", base64(t.conhecimento(base, base))};
     },
     "244"},
    {"GzipCortado",
     [](Leiaute400& t, const CamposChave& base) {
         // The gzip header is intact and the data stops halfway, so the fault shows only while
         // inflating.
         const std::string compactado = gzip(t.conhecimento(base, base));
         return Pedido{"CTeRecepcaoSincV4", base64(compactado.substr(0, compactado.size() / 2))};
     },
     "244"},
    {"DocumentoMalFormado",
     [](auto&, auto&) {
         // Packed correctly but cut inside a tag: unpacking succeeds and the XML parser refuses
         // it, hence 243 and not 244.
         return recepcao("<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte");
     },
     "243", 200, "Mal-formado"},
    {"DocumentoQueInflaAlemDe512KB", cteCom([](std::string& xml) {
         // 600 * 1024 equal letters shrink to very little under gzip, so the limit has to be
         // applied to the inflated text, 614400 bytes here and over 512 KB.
         xml = substituir(xml, "<infCte ", "<!--" + std::string(600 * 1024, 'x') + "--><infCte ");
     }),
     "214"},
    {"DocumentoEmISO88591",
     [](Leiaute400& t, const CamposChave& base) {
         // Only the declaration is put in front; the text after it is not converted.
         return recepcao("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                         t.conhecimento(base, base));
     },
     "402"},
    {"DocumentoComQuebraDeLinhaNoFim",
     [](Leiaute400& t, const CamposChave& base) {
         // The line break is added after signing and lies outside the root element, so the
         // signature still holds and only the whitespace rule is broken.
         return recepcao(t.conhecimento(base, base) + "\n");
     },
     "599"},
    {"DocumentoIndentado",
     [](Leiaute400& t, const CamposChave& base) {
         // Indenting after signing also spoils the digest of the signed content; the answer must
         // still be 599, so the whitespace rule comes before the signature's.
         return recepcao(
             std::regex_replace(t.conhecimento(base, base), std::regex("><"), ">\n  <"));
     },
     "599"},
    {"CTe300NoEndereco400",
     cteCom([](std::string& xml) { xml = substituir(xml, "versao=\"4.00\"", "versao=\"3.00\""); }),
     "239"},
    {"SemORegimeTributario",
     cteCom([](std::string& xml) { xml = substituir(xml, "<CRT>3</CRT>", ""); }), "215"},
    // The CT-e against its key, its signature, its emitter and its QR code.
    {"NumeroDiferenteDaChave", chaveDivergente([](CamposChave& c) { c.nCT += 1; }), "227"},
    {"UFDoCTeDiferenteDaChave", chaveDivergente([](CamposChave& c) { c.cUF = 31; }), "227"},
    {"ChaveDeUFInexistente", chaveDivergente([](CamposChave& c) { c.cUF = 99; }), "410"},
    {"EmitenteDeOutroCertificado",
     [](Leiaute400& t, CamposChave base) {
         // `base` is taken by value to be changed. Key and fields both get the new CNPJ and agree,
         // so only the certificate differs.
         base.CNPJ = "11444777000161";
         return recepcao(t.conhecimento(base, base));
     },
     "213"},
    {"AlteradoDepoisDeAssinado",
     [](Leiaute400& t, const CamposChave& base) {
         // Changed outside conhecimento on purpose: a change made by its mexer would be signed
         // along with the rest.
         return recepcao(substituir(t.conhecimento(base, base), "PRESTACAO DE SERVICO",
                                    "PRESTACAO DE SERVICOS"));
     },
     "297"},
    {"DigitoVerificadorDaChave",
     [](Leiaute400& t, const CamposChave& base) {
         const std::string chave = base.chave();
         // Always gives another digit: 4 becomes 5, and 9 goes round to 0.
         const char errado = chave.back() == '9' ? '0' : static_cast<char>(chave.back() + 1);
         return recepcao(t.conhecimento(base, base, [&](std::string& xml) {
             // The last of the key's 44 characters and cDV get the same wrong digit, so they agree
             // with each other and only the check digit's calculation fails. Being inside mexer,
             // the change is signed.
             xml = substituir(xml, chave, chave.substr(0, 43) + errado);
             xml = std::regex_replace(xml, std::regex("<cDV>.</cDV>"),
                                      std::string("<cDV>") + errado + "</cDV>");
         }));
     },
     "253", 200, "Dígito Verificador da chave de acesso composta inválido"},
    {"EmitidoDaquiAUmaHora",
     [](Leiaute400& t, CamposChave base) {
         // 3600 seconds ahead of now; the sound requests in these tests use an hour back.
         base.dhEmi = agora(3600);
         return recepcao(t.conhecimento(base, base));
     },
     "212"},
    {"SemQRCode", cteCom([](std::string& xml) {
         xml = std::regex_replace(xml, std::regex("<infCTeSupl>.*</infCTeSupl>"), "");
     }),
     "850"},
    {"QRCodeDeOutraChave", cteCom([](std::string& xml) {
         // Only the key in the QR code's address changes; the document's own key stays right.
         xml = std::regex_replace(xml, std::regex("chCTe=[0-9]{44}"),
                                  "chCTe=35261211222333000181570010000000011123456780");
     }),
     "852"},
    {"QRCodeDeOutroPortal", cteCom([](std::string& xml) {
         // Here the key in the address is right and only the host is that of another portal.
         xml = substituir(xml, "homologacao.nfe.fazenda.sp.gov.br", "dfe-portal.svrs.rs.gov.br");
     }),
     "851"},
    {"MesmaChaveDuasVezes",
     [](Leiaute400& t, const CamposChave& base) {
         // The first send must be authorised for the second, with the same fields and so the same
         // key, to be a duplicate.
         t.autorizar(base);
         return recepcao(t.conhecimento(base, base));
     },
     "204", 200, "Rejeição: Duplicidade de CTe [nProt:"},
    {"MesmoNumeroOutraChave",
     [](Leiaute400& t, const CamposChave& base) {
         t.autorizar(base);
         CamposChave outra = base;
         // cCT is part of the key but not of the CT-e's number, so the same number comes back
         // under a different key: 539 instead of 204.
         outra.cCT = "87654321";
         return recepcao(t.conhecimento(outra, outra));
     },
     "539", 200, "com diferença na Chave de Acesso [chCTe: "},
    {"CTeEPECSemEvento",
     [](Leiaute400& t, CamposChave base) {
         // This type of emission needs its EPEC event registered beforehand;
         // EPECNaContingenciaEDepoisOCTe shows the same kind of CT-e accepted after it.
         base.tpEmis = 4;
         return recepcao(t.conhecimento(base, base));
     },
     "641"},
    // Consultation.
    {"ConsultaDeChaveDesconhecida",
     [](auto&, const CamposChave& base) { return consulta(base.chave()); }, "217", 200,
     "Rejeição: CTe não consta na base de dados da SEFAZ"},
    {"ConsultaDeChaveComDigitoErrado",
     [](auto&, const CamposChave& base) {
         // The key is also unknown to the authority, so 236 instead of 217 shows that the digit is
         // checked before the lookup.
         std::string chave = base.chave();
         chave.back() = chave.back() == '9' ? '0' : static_cast<char>(chave.back() + 1);
         return consulta(chave);
     },
     "236"},
    // Events.
    {"IdComSequenciaDeDoisDigitos",
     eventoDeAutorizado([](CamposEvento& e) { e.id = "ID110111" + e.chave + "01"; }), "215"},
    {"IdDoEventoDiferenteDosCampos",
     eventoDeAutorizado([](CamposEvento& e) { e.id = "ID110110" + e.chave + "001"; }), "628"},
    {"CancelamentoComProtocoloInventado",
     eventoDeAutorizado([](CamposEvento& e) { e.detalhe = cancelamento("135269999999999"); }),
     "222"},
    {"OrgaoDeOutraUF", eventoDeAutorizado([](CamposEvento& e) { e.cOrgao = 31; }), "677"},
    {"CartaDeCorrecaoForaDoSeuSchema", eventoDeAutorizado([](CamposEvento& e) {
         // The event's type and envelope are right and only the fixed wording of its detail
         // changes, which gives 630 and not the 215 of a badly formed Id.
         e.tpEvento = "110110";
         e.detalhe = substituir(kCartaCorrecao, "A Carta de Correcao", "Esta Carta");
     }),
     "630"},
    {"CartaDeCorrecaoNaContingencia", eventoDeAutorizado([](CamposEvento& e) {
         e.tpEvento = "110110";
         // 43 is the organ of the contingency authority, which does not take correction letters.
         e.cOrgao = 43;
         e.detalhe = kCartaCorrecao;
     }),
     "530"},
    {"EventoDeCTeDesconhecido",
     [](Leiaute400& t, const CamposChave& base) {
         CamposEvento e{.versao = "4.00"};
         e.chave = base.chave();
         // The protocol is invented too, but with no CT-e to compare it with the answer is 217,
         // not the 222 of a wrong protocol.
         e.detalhe = cancelamento("135260000000001");
         return Pedido{"CTeRecepcaoEventoV4", t.assinar(e.xml(), "eventoCTe")};
     },
     "217", 200, "Rejeição: CTe não consta na base de dados da SEFAZ"},
    {"EPECComOrgaoDoEstado",
     [](Leiaute400& t, CamposChave base) {
         // Set before chave() is called, because the type of emission is part of the key. cOrgao
         // keeps its default, which is the fault here.
         base.tpEmis = 4;
         CamposEvento e{.versao = "4.00"};
         e.chave = base.chave();
         e.tpEvento = "110113";
         e.detalhe = epec(base.dhEmi);
         return Pedido{"CTeRecepcaoEventoV4", t.assinar(e.xml(), "eventoCTe")};
     },
     "653"},
    {"EPECDeChaveDeEmissaoNormal",
     [](Leiaute400& t, const CamposChave& base) {
         CamposEvento e{.versao = "4.00"};
         e.chave = base.chave();
         e.tpEvento = "110113";
         // The reverse of the case above: the organ is right for an EPEC, but the key says normal
         // emission.
         e.cOrgao = 43;
         e.detalhe = epec(base.dhEmi);
         return Pedido{"CTeRecepcaoEventoV4", t.assinar(e.xml(), "eventoCTe")};
     },
     "680"},
};

INSTANTIATE_TEST_SUITE_P(Regras, Regras400, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& caso) {
                             // Names each test after its case, so that a failure shows the fault
                             // instead of an index.
                             return std::string(caso.param.nome);
                         });

// Checks an answer against a 4.00 schema, kept in the V400 folder beside the one pastaSchemas()
// gives. A failure is recorded here with the reason and the document, and also returned.
bool valida(const std::string& documento, const std::string& schema) {
    std::string motivo;
    const bool ok = cte::sefaz::ValidarXml(
        documento, (sefaz_testing::pastaSchemas().parent_path() / "V400" / schema).string(),
        motivo);
    EXPECT_TRUE(ok) << schema << ": " << motivo << "\n" << documento;
    return ok;
}

// The sound requests are taken: status, a CT-e authorised at once with a 4.00 protocol, found
// by a consultation with its events, cancelled; every answer of its 4.00 schema.
TEST_F(Leiaute400, PedidosCorretosSaoAceitosERespondidosNosSchemas400) {
    // The steps below depend on one another: the cancellation needs the protocol of the
    // authorisation, and the last consultation needs the cancellation.
    const Resultado estado = enviar(status());
    EXPECT_EQ(estado.cStat, "107") << estado.texto;
    EXPECT_TRUE(valida(estado.documento, "retConsStatServCTe_v4.00.xsd"));

    CamposChave base;
    // An hour back keeps the emission clear of the rule against future dates, which answers 212.
    base.dhEmi = agora(-3600);
    base.nCT = 77;
    const Resultado autorizado = enviar(recepcao(conhecimento(base, base)));
    // Stops the test here, since everything after it needs this CT-e and its protocol.
    ASSERT_EQ(autorizado.cStat, "100") << autorizado.texto;
    EXPECT_EQ(autorizado.texto, "Autorizado o Uso do CTe");
    EXPECT_NE(autorizado.documento.find("<protCTe versao=\"4.00\">"), std::string::npos);
    const std::string nProt = primeiro(autorizado.documento, "nProt");
    EXPECT_EQ(nProt.size(), 15u);
    EXPECT_TRUE(valida(autorizado.documento, "retCTe_v4.00.xsd"));

    // The answer and the CT-e's protocol give the same reason, with the CT-e already kept.
    const Resultado rejeitado = enviar(recepcao(conhecimento(base, base)));
    EXPECT_EQ(rejeitado.cStat, "204");
    // primeiro reads the whole answer and finds the outer reason, while enviar took `texto` from
    // inside protCTe; the two must be equal.
    EXPECT_EQ(primeiro(rejeitado.documento, "xMotivo"), rejeitado.texto);
    // The duplicate must name the protocol of the first authorisation, not a new one.
    EXPECT_NE(rejeitado.texto.find("[nProt:" + nProt + "][dhAut: "), std::string::npos)
        << rejeitado.texto;
    EXPECT_TRUE(valida(rejeitado.documento, "retCTe_v4.00.xsd"));

    // Consulted before the cancellation, so that the plain authorised answer is validated too.
    const Resultado autorizadoNaBase = enviar(consulta(base.chave()));
    EXPECT_EQ(autorizadoNaBase.cStat, "100") << autorizadoNaBase.texto;
    EXPECT_TRUE(valida(autorizadoNaBase.documento, "retConsSitCTe_v4.00.xsd"));

    CamposEvento cancelar{.versao = "4.00"};
    cancelar.chave = base.chave();
    cancelar.detalhe = cancelamento(nProt);
    const Resultado cancelado = evento(cancelar);
    EXPECT_EQ(cancelado.cStat, "135") << cancelado.texto;
    EXPECT_TRUE(valida(cancelado.documento, "retEventoCTe_v4.00.xsd"));

    // The answer's schema takes one element of no declared type in procEventoCTe; the event
    // and its registration go there as in the event's own file, which validates.
    const Resultado situacao = enviar(consulta(base.chave()));
    EXPECT_EQ(situacao.cStat, "100") << situacao.texto;  // of its protocol
    // enviar reports the protocol's 100, so the 101 of the cancelled CT-e has to be looked for in
    // the whole document.
    EXPECT_NE(situacao.documento.find("<cStat>101</cStat>"), std::string::npos);
    const auto proc = situacao.documento.find("<procEventoCTe ");
    ASSERT_NE(proc, std::string::npos) << situacao.documento;
    const std::string fecho = "</procEventoCTe>";
    // The length runs from the opening tag to the end of the closing one: the position of `fecho`
    // plus its size, less `proc`.
    EXPECT_TRUE(valida(
        situacao.documento.substr(proc, situacao.documento.find(fecho, proc) + fecho.size() - proc),
        "procEventoCTe_v4.00.xsd"));
}

// A client still sending the 3.00 header is answered: 4.00 ignores a header it does not
// declare, unless told it must be understood.
TEST_F(Leiaute400, CabecalhoDo300EIgnorado) {
    Pedido p = status();
    // UF 99 and version 3.00 would both be wrong if they were read; getting 107 shows that they
    // are not.
    p.cabecalho = "<soap12:Header><cteCabecMsg xmlns=\"" + std::string(kWsdl) +
                  "CTeStatusServicoV4\"><cUF>99</cUF><versaoDados>3.00</versaoDados>"
                  "</cteCabecMsg></soap12:Header>";
    EXPECT_EQ(enviar(p).cStat, "107");
}

// The EPEC goes to the one 4.00 event address with the organ of the contingency authority;
// the CT-e issued in it is authorised after it.
TEST_F(Leiaute400, EPECNaContingenciaEDepoisOCTe) {
    CamposChave contingencia;
    contingencia.dhEmi = agora(-3600);
    contingencia.nCT = 78;
    // Must be set before chave() below, so that the event and the CT-e sent later carry the same
    // key.
    contingencia.tpEmis = 4;
    CamposEvento previo{.versao = "4.00"};
    previo.chave = contingencia.chave();
    previo.tpEvento = "110113";
    previo.cOrgao = 43;  // SVC-RS serves SP
    previo.detalhe = epec(contingencia.dhEmi);
    const Resultado registrado = evento(previo);
    // 136 and not the 135 of other events: the event is registered while its CT-e does not exist
    // yet.
    EXPECT_EQ(registrado.cStat, "136") << registrado.texto;
    EXPECT_TRUE(valida(registrado.documento, "retEventoCTe_v4.00.xsd"));
    // The same fields give the same key, which now has its event; without that the answer would be
    // the 641 of CTeEPECSemEvento.
    const Resultado emitido = enviar(recepcao(conhecimento(contingencia, contingencia)));
    EXPECT_EQ(emitido.cStat, "100") << emitido.texto;
}

// The CT-e OS of 4.00 has its own address and answer: authorised at once, refused by its
// schema like the CT-e.
TEST_F(Leiaute400, CTeOSNoSeuEndereco) {
    CamposChave os;
    os.dhEmi = agora(-3600);
    // Model 67 is the CT-e OS; it goes into the key, so it must be set before the document is
    // made.
    os.modelo = 67;
    os.nCT = 81;
    std::ifstream entrada(fs::path(QV_SOURCE_DIR) /
                          "tests/tools/sefaz-simulador/data/cte_os_400.xml");
    const std::string fixture{std::istreambuf_iterator<char>(entrada), {}};
    // Built by hand because recepcao() addresses the ordinary CT-e's service, and this class's
    // conhecimento() reads the ordinary fixture.
    const Resultado autorizado = enviar(
        {"CTeRecepcaoOSV4", base64(gzip(SimuladorEmTeste::conhecimento(fixture, os, os, {})))});
    EXPECT_EQ(autorizado.cStat, "100") << autorizado.texto;
    EXPECT_NE(autorizado.documento.find("<protCTe versao=\"4.00\">"), std::string::npos);
    EXPECT_TRUE(valida(autorizado.documento, "retCTeOS_v4.00.xsd"));
    // The ordinary consultation also finds a CT-e OS by its key.
    EXPECT_EQ(enviar(consulta(os.chave())).cStat, "100");

    // Well formed and well packed, but infCte is empty, so the schema is the first thing to fail.
    const Resultado recusado = enviar(
        {"CTeRecepcaoOSV4", base64(gzip(std::string("<CTeOS xmlns=\"") + kNsCTe +
                                        "\" versao=\"4.00\"><infCte versao=\"4.00\"/></CTeOS>"))});
    EXPECT_EQ(recusado.cStat, "215");
    EXPECT_TRUE(valida(recusado.documento, "retCTeOS_v4.00.xsd"));
}

// The 4.00 sequence of an event takes three digits: the hundredth correction letter is
// registered, and only once.
TEST_F(Leiaute400, CartaDeCorrecaoComSequenciaDeTresDigitos) {
    CamposChave base;
    base.dhEmi = agora(-3600);
    base.nCT = 83;
    // A correction letter needs an authorised CT-e; without this line the answer would be 217.
    autorizar(base);
    CamposEvento carta{.versao = "4.00"};
    carta.chave = base.chave();
    carta.tpEvento = "110110";
    // The first value that does not fit in two digits.
    carta.nSeq = 100;
    carta.detalhe = kCartaCorrecao;
    const Resultado registrada = evento(carta);
    EXPECT_EQ(registrada.cStat, "135") << registrada.texto;
    EXPECT_EQ(primeiro(registrada.documento, "nSeqEvento"), "100");
    EXPECT_TRUE(valida(registrada.documento, "retEventoCTe_v4.00.xsd"));
    // The very same event again, with the same sequence, is a duplicate.
    EXPECT_EQ(evento(carta).cStat, "631");
}

// The scenario file forces answers of the 4.00 services, named after their addresses.
TEST_F(Leiaute400, CenarioValeParaOsServicos400) {
    CamposChave base;
    base.dhEmi = agora(-3600);
    base.nCT = 82;
    // Written while the simulator runs: the next request must already follow it, without a
    // restart.
    testing_support::gravarArquivo(pastaSimulador_ / "cenario.ini",
                                   "[Cenario]\nCTeRecepcaoSincV4=http-500\n");
    EXPECT_EQ(enviar(recepcao(conhecimento(base, base))).http, 500);
    // Only the service named in the file is affected.
    EXPECT_EQ(enviar(status()).cStat, "107");

    // This replaces the whole file, so the forced 500 is gone. The codes are now tied to the
    // CT-e's key, in one section for receptions and another for events.
    testing_support::gravarArquivo(
        pastaSimulador_ / "cenario.ini",
        "[Rejeicoes]\n" + base.chave() + "=678\n[RejeicoesEvento]\n" + base.chave() + "=631\n");
    const Resultado rejeitado = enviar(recepcao(conhecimento(base, base)));
    EXPECT_EQ(rejeitado.cStat, "678");
    EXPECT_EQ(rejeitado.texto, "Rejeição: Código 678 simulado");
    CamposEvento e{.versao = "4.00"};
    e.chave = base.chave();
    e.detalhe = cancelamento("135260000000001");
    EXPECT_EQ(evento(e).cStat, "631");
}

// "processa-sem-resposta" authorises the CT-e and then gives no answer: the client times out,
// and the consultation finds the CT-e. With ":2" only the second send loses its answer.
TEST_F(Leiaute400, ProcessaSemRespostaAutorizaEPerdeAResposta) {
    // Without a short limit the lost answers below would keep the test waiting for the client's
    // normal timeout.
    cliente_->set_read_timeout(1, 0);
    testing_support::gravarArquivo(pastaSimulador_ / "cenario.ini",
                                   "[Cenario]\nCTeRecepcaoSincV4=processa-sem-resposta:2\n");
    std::vector<CamposChave> conhecimentos(3);
    for (std::size_t i = 0; i < conhecimentos.size(); ++i) {
        conhecimentos[i].dhEmi = agora(-3600);
        // Numbers 91, 92 and 93, so that each CT-e has its own key and none is a duplicate.
        conhecimentos[i].nCT = 91 + static_cast<long long>(i);
    }
    EXPECT_EQ(enviar(recepcao(conhecimento(conhecimentos[0], conhecimentos[0]))).cStat, "100");
    // The second reception since the scenario was written, the one that ":2" picks; it is
    // processed and the client sees only a timeout.
    const Resultado perdido = enviar(recepcao(conhecimento(conhecimentos[1], conhecimentos[1])));
    EXPECT_EQ(perdido.http, -1) << "sem resposta: " << perdido.texto;
    EXPECT_EQ(enviar(recepcao(conhecimento(conhecimentos[2], conhecimentos[2]))).cStat, "100");
    for (const CamposChave& campos : conhecimentos) {
        // Consultations are another service, so the scenario leaves them alone. All three CT-e
        // must be found, the one whose answer was lost included.
        const Resultado consultado = enviar(consulta(campos.chave()));
        EXPECT_EQ(consultado.cStat, "100") << campos.nCT << ": " << consultado.texto;
    }
    // The lost one was kept: sent again it is a duplicate.
    EXPECT_EQ(enviar(recepcao(conhecimento(conhecimentos[1], conhecimentos[1]))).cStat, "204");

    // Plain "sem-resposta" never takes the CT-e.
    CamposChave ignorado = conhecimentos[0];
    // A new number gives a new key, one the authority has not seen.
    ignorado.nCT = 95;
    testing_support::gravarArquivo(pastaSimulador_ / "cenario.ini",
                                   "[Cenario]\nCTeRecepcaoSincV4=sem-resposta\n");
    EXPECT_EQ(enviar(recepcao(conhecimento(ignorado, ignorado))).http, -1);
    // The same timeout for the client as above, but nothing was kept: 217 here, 100 there.
    EXPECT_EQ(enviar(consulta(ignorado.chave())).cStat, "217");
}

// An event registered whose answer is lost is there for the next request: the cancellation
// sent again meets the cancelled CT-e.
TEST_F(Leiaute400, ProcessaSemRespostaRegistraOEvento) {
    CamposChave base;
    base.dhEmi = agora(-3600);
    base.nCT = 96;
    // Authorised before the timeout is shortened and the scenario written, so this step gets its
    // answer normally.
    const std::string nProt = autorizar(base);
    cliente_->set_read_timeout(1, 0);
    testing_support::gravarArquivo(pastaSimulador_ / "cenario.ini",
                                   "[Cenario]\nCTeRecepcaoEventoV4=processa-sem-resposta\n");
    CamposEvento cancelar{.versao = "4.00"};
    cancelar.chave = base.chave();
    cancelar.detalhe = cancelamento(nProt);
    EXPECT_EQ(evento(cancelar).http, -1);
    // An empty scenario lets the repeated event be answered.
    testing_support::gravarArquivo(pastaSimulador_ / "cenario.ini", "");
    // 218 instead of the usual 135 shows that the first event took effect although the client saw
    // no answer.
    EXPECT_EQ(evento(cancelar).cStat, "218");
    EXPECT_NE(enviar(consulta(base.chave())).documento.find("<cStat>101</cStat>"),
              std::string::npos)
        << "cancelado";
}

// The rewritten table keeps every 3.00 key and adds the five 4.00 ones to every section.
TEST_F(Leiaute400, TabelaTemOsCincoServicos400EmCadaSecao) {
    // The port only goes into the addresses of the text; nothing connects to it.
    const std::string tabela = simulador::TabelaServicosDoSimulador(4443);
    std::size_t secoes = 0;
    // Counts the lines that start with "["; a section on the very first line has no newline before
    // it and is added below.
    for (auto pos = tabela.find("\n["); pos != std::string::npos; pos = tabela.find("\n[", pos + 1))
        ++secoes;
    if (tabela.starts_with("["))
        ++secoes;
    // Without sections both sides of the comparison below would be 0 and it would pass with
    // nothing checked.
    ASSERT_GT(secoes, 100u);
    // Each sample carries one environment, H or P, in its address and ends in "\r\n", so only a
    // complete line matches.
    for (const char* linha :
         {"CTeRecepcaoSinc_4.00=https://127.0.0.1:4443/H/CTeRecepcaoSincV4\r\n",
          "CTeRecepcaoOS_4.00=https://127.0.0.1:4443/P/CTeRecepcaoOSV4\r\n",
          "CTeConsultaProtocolo_4.00=https://127.0.0.1:4443/H/CTeConsultaV4\r\n",
          "CTeStatusServico_4.00=https://127.0.0.1:4443/P/CTeStatusServicoV4\r\n",
          "RecepcaoEvento_4.00=https://127.0.0.1:4443/H/CTeRecepcaoEventoV4\r\n"}) {
        std::size_t vezes = 0;
        for (auto pos = tabela.find(linha); pos != std::string::npos;
             pos = tabela.find(linha, pos + 1))
            ++vezes;
        // Half of the sections point to H and half to P, so a line of one environment must appear
        // in exactly half of them.
        EXPECT_EQ(vezes, secoes / 2) << linha;
    }
    // The 3.00 key is still there, with the address that has no "V4" at its end.
    EXPECT_NE(tabela.find("CTeStatusServico_3.00=https://127.0.0.1:4443/H/CTeStatusServico\r\n"),
              std::string::npos);
}

}  // namespace

namespace {

// The authority's rules for a CT-e of an alphanumeric CNPJ, asked directly: the transport's
// certificate reader keeps only a CNPJ's digits, so the emitter's certificate is named here.
TEST_F(Leiaute400, ChaveDeCNPJAlfanumericoPassaPelasRegras) {
    const std::string cnpj = "12ABC34501DE35";
    // A folder apart, so that this certificate and this authority's data do not mix with those of
    // the fixture.
    const fs::path pasta = pasta_.caminho() / "alfanumerico";
    fs::create_directories(pasta);
    const cte::sefaz::CertificadoTeste alfa = cte::sefaz::CriarCertificadoTeste(
        {.CNPJ = cnpj, .RazaoSocial = "TRANSPORTES ALFA LTDA", .pasta = pasta});
    // Takes the place of the fixture's certificate for the rest of this test, so that the
    // documents match the CNPJ in their key.
    certificado_ = cte::sefaz::RepositorioCertificados(pasta).Carregar(alfa.NumeroSerie);
    // A second authority inside the test's own process, which accepts the issuer of this
    // certificate. It is called directly, without HTTP, envelope or compression.
    simulador::Autoridade autoridade(pasta / "sefaz", sefaz_testing::pastaSchemas(),
                                     sefaz_testing::pastaSchemas().parent_path() / "V400",
                                     testing_support::lerArquivo(alfa.arquivoAC));

    CamposChave base;
    base.dhEmi = agora(-3600);
    base.CNPJ = cnpj;
    base.nCT = 80;
    const std::string chave = base.chave();
    // The CNPJ follows two digits of UF and four of year and month, so it starts at position 6 and
    // keeps its letters in the key.
    ASSERT_EQ(chave.substr(6, 14), cnpj);
    auto atender = [&](const std::string& servico, const std::string& xml) {
        // r.dados comes from `documento`, which therefore has to live until Atender returns.
        const simulador::DocumentoXml documento(xml);
        simulador::Requisicao r;
        r.servico = servico;
        r.versao = "4.00";
        r.dados = documento.raiz();
        r.cnpjCertificado = cnpj;
        return autoridade.Atender(r);
    };

    // The check digit is still a number even when the CNPJ has letters, so the next digit, or 0
    // after 9, is enough to make it wrong.
    const std::string errado =
        chave.substr(0, 43) + (chave.back() == '9' ? '0' : char(chave.back() + 1));
    const std::string digitoErrado =
        atender("CTeRecepcaoSincV4", conhecimento(base, base, [&](std::string& xml) {
                    // Key and cDV change together, so the only fault is the digit's calculation;
                    // the CT-e is refused and its real key stays free for the next step.
                    xml = substituir(xml, chave, errado);
                    xml = std::regex_replace(xml, std::regex("<cDV>.</cDV>"),
                                             "<cDV>" + errado.substr(43) + "</cDV>");
                }));
    EXPECT_EQ(primeiro(digitoErrado, "cStat"), "253") << digitoErrado;

    const std::string autorizado = atender("CTeRecepcaoSincV4", conhecimento(base, base));
    EXPECT_EQ(primeiro(autorizado, "cStat"), "100") << autorizado;
    EXPECT_EQ(primeiro(autorizado, "chCTe"), chave);
    EXPECT_TRUE(valida(autorizado, "retCTe_v4.00.xsd"));
    // Only the XML of the request is used here; the Pedido's address and envelope play no part.
    const std::string situacao = atender("CTeConsultaV4", consulta(chave).dados);
    EXPECT_EQ(primeiro(situacao, "cStat"), "100") << situacao;
}

}  // namespace
