// Writes a CT-e or CT-e OS as layout 3.00 or 4.00 XML, turning bad content into alerts.
#include "cte/xml/cte_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "cte/model/enum_codes.h"
#include "cte/xml/access_key.h"
#include "cte/xml/digits.h"
#include "cte/xml/qrcode_cte.h"
#include "cte/xml/xml_text.h"

// The document frame: key, root, the groups of infCte in layout order, the signature held by
// the document and the authority's protocol.

namespace cte::xml {

namespace {

// The algorithm names of the signature are appended straight to this text, so its final "#" has to
// stay: "sha1" becomes "...xmldsig#sha1". The same text is also the xmlns of the Signature group.
constexpr std::string_view kNamespaceAssinatura = "http://www.w3.org/2000/09/xmldsig#";
constexpr std::string_view kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

// An unset version (0) is written as "2.00"; others get two decimals, so 3 becomes "3.00". Only
// the versao attribute of infCte is made here, while root, wrapper and protocol take theirs from
// versaoLeiaute().
std::string versaoLayout(double versao) {
    return versao == 0 ? std::string("2.00") : fmt::format("{:.2f}", versao);
}

// Base64 carries no meaning in blanks or line breaks, which the text processing would turn
// into ";" and break the value.
std::string semEspacos(std::string_view base64) {
    std::string texto;
    std::copy_if(base64.begin(), base64.end(), std::back_inserter(texto),
                 [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; });
    return texto;
}

// Looks at the characters only: "=" passes at any place, the length is not checked, and an empty
// text counts as base64.
bool soBase64(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/' || c == '=';
    });
}

}  // namespace

// The version flags and fuso_ are set before anything is written, since the group methods branch
// on them. The key comes next because infCte, the QR code and the signature's Reference all use
// infCTe.Id, and ide carries the check digit taken from it.
bool CTeW::GerarXml() {
    gerador.ListaDeAlertas.clear();
    gerador.ArquivoFormatoXML.clear();
    gerador.Opcoes.NivelIdentacao = 0;
    gerador.IgnorarTagNivel = "|?xml version|CTe xmlns|infCTe versao|obsCont|obsFisco|";
    fuso_ = ConfiguracaoFusoHorario();
    // An unset version (0) falls under versao200_ as well, while 3.00 leaves both flags false;
    // methods that test neither flag serve every layout.
    versao200_ = cte_.infCTe.versao < 3.0;
    versao400_ = cte_.infCTe.versao >= 4.0;
    // Emptied first so that a table from an earlier call does not stay in use once
    // NormatizarMunicipios is switched off.
    municipios_.reset();
    if (Opcoes.NormatizarMunicipios) {
        municipios_.emplace(Opcoes.PathArquivoMunicipios);
    }

    gerarChave();
    // The protocol number alone decides whether the document is wrapped; one made of blanks counts
    // as missing. The wrapper opened here is closed by the text of gerarProtocolo, so both must
    // hang on this same flag.
    const bool processado = !Aparar(cte_.procCTe.nProt).empty();
    const std::string ns = fmt::format("xmlns=\"{}\"", kNamespaceCTe);
    if (processado) {
        gerador.wGrupo(fmt::format("{} versao=\"{}\" {}", modeloOS() ? "cteOSProc" : "cteProc",
                                   versaoLeiaute(), ns));
    }
    // The CT-e OS root carries its own versao, whereas the model 57 root has only the namespace
    // and leaves the version to infCte and the wrapper.
    gerador.wGrupo(modeloOS() ? fmt::format("CTeOS {} versao=\"{}\"", ns, versaoLeiaute())
                              : fmt::format("CTe {}", ns));
    gerarInfCte();
    gerarInfCTeSupl();
    gerarAssinatura();
    gerador.wGrupo(modeloOS() ? "/CTeOS" : "/CTe");
    if (processado) {
        gerarProtocolo();
    }
    return gerador.ListaDeAlertas.empty();
}

// Check digit and numeric code are read back from the finished key, so that cDV and cCT in ide
// agree with the Id. Both must be in place before gerarIde writes them.
void CTeW::gerarChave() {
    model::Ide& ide = cte_.ide;
    const std::string chave = MontarChaveAcesso({
        .cUF = ide.cUF,
        .dhEmi = ide.dhEmi,
        .CNPJ = cte_.emit.CNPJ,
        .modelo = ide.modelo,
        .serie = ide.serie,
        .nCT = ide.nCT,
        .tpEmis = std::stoi(std::string(model::enumToCode(ide.tpEmis))),
        .cCT = ide.cCT,
    });
    cte_.infCTe.Id = "CTe" + chave;
    ide.cDV = ChaveExtrairDigito(chave);
    ide.cCT = ChaveExtrairCodigo(chave);
}

void CTeW::gerarInfCte() {
    gerador.wGrupo(fmt::format("infCte versao=\"{}\" Id=\"{}\"", versaoLayout(cte_.infCTe.versao),
                               cte_.infCTe.Id));
    gerarIde();
    gerarCompl();
    gerarEmit();
    if (modeloOS()) {
        gerarToma();
    } else {
        gerarRem();
        gerarExped();
        gerarReceb();
        gerarDest();
    }
    gerarVPrest();
    gerarImp();
    if (modeloOS()) {
        gerarInfCTeNormOS();
    } else {
        gerarInfCTeNorm();
    }
    gerarInfCteComp();
    if (versao400_) {
        conferirTipoCTe400();
    } else {
        gerarInfCteAnu();
    }
    gerarAutXML();
    if (!versao200_) {
        gerarInfRespTec();
    }
    gerador.wGrupo("/infCte");
}

// A normal emission's QR code needs nothing but the key; a contingency one also needs the
// certificate's signature of the key, which the signing step adds.
void CTeW::gerarInfCTeSupl() {
    if (versao200_) {
        return;
    }
    std::string& qrCode = cte_.infCTeSupl.qrCodCTe;
    const std::string chave = CaracteresDaChave(cte_.infCTe.Id);
    // A QR code already in the document is kept only if it holds this very key, so changing, say,
    // the number of the CT-e drops the old one. This also lets a contingency code that was signed
    // earlier survive a new run, as it cannot be rebuilt here.
    if (qrCode.find("chCTe=" + chave + "&") == std::string::npos) {
        qrCode =
            QRCodeLevaAssinatura(cte_.ide.tpEmis) ? std::string() : MontarQRCodeCTe(cte_, chave);
    }
    // Left empty for a contingency emission not yet signed: the group is then omitted instead of
    // written without its signature.
    if (qrCode.empty()) {
        return;
    }
    gerador.wTexto(GrupoInfCTeSupl(qrCode));
}

bool CTeW::assinaturaCompleta() const {
    const model::Signature& assinatura = cte_.signature;
    return !Aparar(assinatura.DigestValue).empty() && !Aparar(assinatura.SignatureValue).empty() &&
           !Aparar(assinatura.X509Certificate).empty();
}

// Not the opposite of assinaturaCompleta(): with only DigestValue filled both return false, and
// neither taSomenteSeAssinada nor taSomenteParaNaoAssinada writes the group.
bool CTeW::assinaturaVazia() const {
    const model::Signature& assinatura = cte_.signature;
    return Aparar(assinatura.DigestValue).empty() && Aparar(assinatura.SignatureValue).empty() &&
           Aparar(assinatura.X509Certificate).empty();
}

// A certificate runs to thousands of characters that the text processing would leave as they
// are; it only goes through it when something else than base64 is there.
void CTeW::gerarBase64(std::string_view tag, std::string_view valor, std::string_view descricao) {
    const std::string texto = semEspacos(valor);
    // Blanks are already gone at this point, so a certificate broken into lines still passes as
    // plain base64 and skips the text processing; the last argument turns that processing on for
    // anything else.
    gerador.wCampo(TipoCampo::tcStr, fmt::format("#{}", tag), tag, 1, 999999, 1, texto, descricao,
                   !soBase64(texto));
}

// The option only decides whether the group appears; its structure is fixed, and the three values
// come from the document as they are, with nothing computed here. Under taSempre or
// taSomenteParaNaoAssinada those values may be empty.
void CTeW::gerarAssinatura() {
    switch (Opcoes.GerarTagAssinatura) {
        case TipoGerarTagAssinatura::taNunca:
            return;
        case TipoGerarTagAssinatura::taSomenteSeAssinada:
            if (!assinaturaCompleta()) {
                return;
            }
            break;
        case TipoGerarTagAssinatura::taSomenteParaNaoAssinada:
            if (!assinaturaVazia()) {
                return;
            }
            break;
        case TipoGerarTagAssinatura::taSempre:
            break;
    }
    const model::Signature& assinatura = cte_.signature;
    gerador.wGrupo(fmt::format("Signature xmlns=\"{}\"", kNamespaceAssinatura));
    gerador.wGrupo("SignedInfo");
    gerador.wTexto(fmt::format("<CanonicalizationMethod Algorithm=\"{}\"/>", kC14N));
    gerador.wTexto(
        fmt::format("<SignatureMethod Algorithm=\"{}rsa-sha1\"/>", kNamespaceAssinatura));
    // Must equal the Id attribute written by gerarInfCte, as this is how the signature names the
    // element it covers. Both read infCTe.Id, which gerarChave has set.
    gerador.wGrupo(fmt::format("Reference URI=\"#{}\"", cte_.infCTe.Id));
    gerador.wGrupo("Transforms");
    gerador.wTexto(
        fmt::format("<Transform Algorithm=\"{}enveloped-signature\"/>", kNamespaceAssinatura));
    gerador.wTexto(fmt::format("<Transform Algorithm=\"{}\"/>", kC14N));
    gerador.wGrupo("/Transforms");
    gerador.wTexto(fmt::format("<DigestMethod Algorithm=\"{}sha1\"/>", kNamespaceAssinatura));
    gerarBase64("DigestValue", assinatura.DigestValue, "Digest Value");
    gerador.wGrupo("/Reference");
    gerador.wGrupo("/SignedInfo");
    gerarBase64("SignatureValue", assinatura.SignatureValue, "Signature Value");
    gerador.wGrupo("KeyInfo");
    gerador.wGrupo("X509Data");
    gerarBase64("X509Certificate", assinatura.X509Certificate, "X509 Certificate");
    gerador.wGrupo("/X509Data");
    gerador.wGrupo("/KeyInfo");
    gerador.wGrupo("/Signature");
}

// Runs after the root is closed, and only for a processed document. Its text ends with the closing
// tag of the wrapper, so nothing may be written after it.
void CTeW::gerarProtocolo() {
    const model::ProcCTe& protocolo = cte_.procCTe;
    // The protocol values are written as received; only what would break the document is
    // escaped.
    std::string texto = fmt::format("<protCTe versao=\"{}\">", versaoLeiaute());
    // The Id attribute is left out altogether when blank, rather than written empty.
    texto += Aparar(protocolo.Id).empty()
                 ? std::string("<infProt>")
                 : fmt::format("<infProt Id=\"{}\">", EscaparMarcacao(protocolo.Id));
    // Writes the element even when its value is empty, unlike the optional fields that go through
    // the generator with zero occurrences.
    const auto elemento = [&texto](std::string_view tag, std::string_view valor) {
        texto += fmt::format("<{0}>{1}</{0}>", tag, EscaparMarcacao(valor));
    };
    elemento("tpAmb", model::enumToCode(protocolo.tpAmb));
    elemento("verAplic", protocolo.verAplic);
    elemento("chCTe", protocolo.chCTe);
    // The offset depends on the issuer's state and on the time-zone setting read at the start of
    // GerarXml, as the stored date is passed without one.
    elemento("dhRecbto", DataHoraComFuso(protocolo.dhRecbto, cte_.ide.cUF, fuso_));
    elemento("nProt", protocolo.nProt);
    elemento("digVal", protocolo.digVal);
    elemento("cStat", fmt::format("{}", protocolo.cStat));
    elemento("xMotivo", protocolo.xMotivo);
    texto += "</infProt></protCTe>";
    texto += modeloOS() ? "</cteOSProc>" : "</cteProc>";
    gerador.wTexto(texto);
}

}  // namespace cte::xml
