// Reads the event service's answer and builds the processed event from it.
#include "cte/sefaz/retorno_evento_cte.h"

#include <fmt/format.h>

#include <exception>

#include "cte/sefaz/servico_comum.h"
#include "cte/xml/xml_documents.h"
#include "cte/xml/xml_reader.h"

namespace cte::sefaz {

using xml::TipoCampo;

namespace {

model::Currency moeda(const xml::Leitor& leitor, std::string_view tag) {
    return leitor.rCampo(TipoCampo::tcDe2, tag).moeda;
}

// The event of a request or of a stored processed event.
void lerEvento(std::string_view texto, RetEventoCTe& retorno) {
    const std::string raiz = !TrechoElemento(texto, "eventoCTe").empty()
                                 ? TrechoElemento(texto, "eventoCTe")
                                 : TrechoElemento(texto, "evento");
    if (raiz.empty()) {
        return;
    }
    retorno.temEvento = true;
    xml::Leitor leitor;
    leitor.setArquivo(raiz);
    InfEvento& evento = retorno.evento;
    if (!leitor.rExtrai(1, "infEvento").empty()) {
        evento.Id = leitor.rAtributo("Id=");
        evento.cOrgao = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "cOrgao").inteiro);
        evento.tpAmb = AmbienteDoCodigo(leitor.rCampo(TipoCampo::tcStr, "tpAmb").texto);
        evento.CNPJ = leitor.rCampoCNPJCPF();
        evento.chCTe = leitor.rCampo(TipoCampo::tcStr, "chCTe").texto;
        evento.dhEvento = leitor.rCampo(TipoCampo::tcDatHor, "dhEvento").dataHora;
        TipoEventoDoCodigo(static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "tpEvento").inteiro),
                           evento.tpEvento);
        evento.nSeqEvento = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "nSeqEvento").inteiro);
        if (!leitor.rExtrai(2, "detEvento").empty()) {
            DetEvento& det = evento.detEvento;
            det.versaoEvento = leitor.rAtributo("versaoEvento");
            evento.versaoEvento = det.versaoEvento;
            det.descEvento = leitor.rCampo(TipoCampo::tcStr, "descEvento").texto;
            det.nProt = leitor.rCampo(TipoCampo::tcStr, "nProt").texto;
            det.xJust = leitor.rCampo(TipoCampo::tcStr, "xJust").texto;
            det.vICMS = moeda(leitor, "vICMS");
            det.vTPrest = moeda(leitor, "vTPrest");
            det.vCarga = moeda(leitor, "vCarga");
            det.toma = leitor.rCampo(TipoCampo::tcStr, "toma").texto;
            det.UF = leitor.rCampo(TipoCampo::tcStr, "UF").texto;
            det.CNPJCPF = leitor.rCampoCNPJCPF();
            det.IE = leitor.rCampo(TipoCampo::tcStr, "IE").texto;
            det.modal = leitor.rCampo(TipoCampo::tcStr, "modal").texto;
            det.UFIni = leitor.rCampo(TipoCampo::tcStr, "UFIni").texto;
            det.UFFim = leitor.rCampo(TipoCampo::tcStr, "UFFim").texto;
            det.dhEmi = leitor.rCampo(TipoCampo::tcDatHor, "dhEmi").dataHora;
            det.xOBS = leitor.rCampo(TipoCampo::tcStr, "xOBS").texto;
            det.infCorrecao.clear();
            for (int i = 1; !leitor.rExtrai(3, "infCorrecao", {}, i).empty(); ++i) {
                InfCorrecao correcao;
                correcao.grupoAlterado = leitor.rCampo(TipoCampo::tcStr, "grupoAlterado").texto;
                correcao.campoAlterado = leitor.rCampo(TipoCampo::tcStr, "campoAlterado").texto;
                correcao.valorAlterado = leitor.rCampo(TipoCampo::tcStr, "valorAlterado").texto;
                correcao.nroItemAlterado =
                    static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "nroItemAlterado").inteiro);
                det.infCorrecao.push_back(std::move(correcao));
            }
        }
    }
    leitor.Grupo = raiz;
    if (!leitor.rExtrai(1, "Signature").empty()) {
        retorno.signature.URI = leitor.rAtributo("URI=", "Reference");
        retorno.signature.DigestValue = leitor.rCampo(TipoCampo::tcStr, "DigestValue").texto;
        retorno.signature.SignatureValue = leitor.rCampo(TipoCampo::tcStr, "SignatureValue").texto;
        retorno.signature.X509Certificate =
            leitor.rCampo(TipoCampo::tcStr, "X509Certificate").texto;
    }
}

RetInfEvento lerResultado(const std::string& infEvento) {
    xml::Leitor leitor;
    leitor.setArquivo(infEvento);
    leitor.rExtrai(1, "infEvento");
    RetInfEvento resultado;
    resultado.textoOriginal = infEvento;
    resultado.Id = leitor.rAtributo("Id=");
    resultado.tpAmb = AmbienteDoCodigo(leitor.rCampo(TipoCampo::tcStr, "tpAmb").texto);
    resultado.verAplic = leitor.rCampo(TipoCampo::tcStr, "verAplic").texto;
    resultado.cOrgao = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "cOrgao").inteiro);
    resultado.cStat = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "cStat").inteiro);
    resultado.xMotivo = leitor.rCampo(TipoCampo::tcStr, "xMotivo").texto;
    resultado.chCTe = leitor.rCampo(TipoCampo::tcStr, "chCTe").texto;
    resultado.tpEvento = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "tpEvento").inteiro);
    resultado.xEvento = leitor.rCampo(TipoCampo::tcStr, "xEvento").texto;
    resultado.nSeqEvento = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "nSeqEvento").inteiro);
    resultado.dhRegEvento = leitor.rCampo(TipoCampo::tcDatHor, "dhRegEvento").dataHora;
    resultado.nProt = leitor.rCampo(TipoCampo::tcStr, "nProt").texto;
    resultado.CNPJDest = leitor.rCampo(TipoCampo::tcStr, "CNPJDest").texto;
    resultado.emailDest = leitor.rCampo(TipoCampo::tcStr, "emailDest").texto;
    return resultado;
}

}  // namespace

bool LerRetEventoCTe(std::string_view xml, RetEventoCTe& retorno) {
    try {
        retorno = {};
        retorno.XML = std::string(xml);
        lerEvento(xml, retorno);
        std::string raiz;
        for (const std::string_view nome : {"retEventoCTe", "retEnvEvento", "retEvento"}) {
            raiz = TrechoElemento(xml, nome);
            if (!raiz.empty()) {
                break;
            }
        }
        if (raiz.empty() && !retorno.temEvento) {
            return false;
        }
        xml::Leitor leitor;
        leitor.setArquivo(raiz);
        leitor.Grupo = raiz;
        retorno.versao = leitor.rAtributo("versao");
        for (int i = 1;; ++i) {
            const std::string infEvento = TrechoElemento(raiz, "infEvento", i);
            if (infEvento.empty()) {
                break;
            }
            retorno.retEvento.push_back(lerResultado(infEvento));
        }
        if (retorno.retEvento.empty()) {
            retorno.retEvento.emplace_back();
        } else {
            const RetInfEvento& ultimo = retorno.retEvento.back();
            retorno.tpAmb = ultimo.tpAmb;
            retorno.cStat = ultimo.cStat;
            retorno.xMotivo = ultimo.xMotivo;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string MontarProcEventoCTe(std::string_view pedidoAssinado, int n,
                                std::string_view infEventoResposta, std::string_view versaoDados) {
    return fmt::format(
        "<procEventoCTe versao=\"{0}\" xmlns=\"{1}\"><eventoCTe versao=\"{0}\">{2}"
        "<Signature xmlns=\"{3}\">{4}{5}{6}</Signature></eventoCTe>"
        "<retEventoCTe versao=\"{0}\">{7}</retEventoCTe></procEventoCTe>",
        versaoDados, kNamespaceCTe, TrechoElemento(pedidoAssinado, "infEvento", n),
        kNamespaceAssinatura, TrechoElemento(pedidoAssinado, "SignedInfo", n),
        TrechoElemento(pedidoAssinado, "SignatureValue", n),
        TrechoElemento(pedidoAssinado, "KeyInfo", n), infEventoResposta);
}

std::string DetalheDoEvento(std::string_view evento) {
    std::string detalhe = ConteudoElemento(evento, "detEvento");
    const std::size_t fimNome = detalhe.find_first_of(" />");
    if (fimNome != std::string::npos && detalhe.find("xmlns=") > detalhe.find('>')) {
        detalhe.insert(fimNome, fmt::format(" xmlns=\"{}\"", kNamespaceCTe));
    }
    return std::string(xml::kDeclaracaoUtf8) + detalhe;
}

std::string ResumoEvento(const RetEventoCTe& retorno) {
    std::string resumo = fmt::format(
        "Versão Layout: {} \r\nAmbiente: {} \r\nVersão Aplicativo: {} \r\nStatus Código: {} \r\n"
        "Status Descrição: {} \r\n",
        retorno.versao, CodigoAmbiente(retorno.tpAmb),
        retorno.retEvento.empty() ? std::string() : retorno.retEvento.back().verAplic,
        retorno.cStat, retorno.xMotivo);
    if (!retorno.retEvento.empty()) {
        resumo += fmt::format("Recebimento: {} \r\n",
                              DataHoraResumo(retorno.retEvento.front().dhRegEvento));
    }
    return resumo;
}

}  // namespace cte::sefaz
