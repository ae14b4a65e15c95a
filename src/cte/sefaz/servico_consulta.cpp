// Consultation by access key: the request, and the answer with its protocol and events.
#include "cte/sefaz/servico_consulta.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "cte/sefaz/processo_cte.h"
#include "cte/sefaz/servico_comum.h"
#include "cte/xml/access_key.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_generator.h"
#include "cte/xml/xml_reader.h"

namespace cte::sefaz {

using xml::TipoCampo;

namespace {

bool um(int valor, std::initializer_list<int> codigos) {
    return std::find(codigos.begin(), codigos.end(), valor) != codigos.end();
}

bool cancelado(int cStat) {
    return um(cStat, {101, 151, 155});
}

bool semCaixaIgual(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

constexpr int kCancelamento = 110111;

}  // namespace

std::string ChaveParaConsulta(std::string_view chave) {
    if (!xml::ConferirChaveAcesso(chave)) {
        throw xml::CTeException(fmt::format("Chave \"{}\" inválida.", chave));
    }
    return xml::CaracteresDaChave(chave);
}

std::string GerarConsSitCTe(model::TipoAmbiente ambiente, std::string_view chave,
                            std::string_view versaoDados) {
    xml::Gerador gerador;
    gerador.wGrupo(
        fmt::format("consSitCTe xmlns=\"{}\" versao=\"{}\"", kNamespaceCTe, versaoDados));
    gerador.wCampo(TipoCampo::tcStr, "EP03", "tpAmb", 1, 1, 1, CodigoAmbiente(ambiente));
    gerador.wCampo(TipoCampo::tcStr, "EP04", "xServ", 9, 9, 1, "CONSULTAR");
    gerador.wCampo(TipoCampo::tcEsp, "EP05", "chCTe", 44, 44, 1, xml::CaracteresDaChave(chave));
    if (!xml::ConferirChaveAcesso(chave)) {
        gerador.wAlerta("EP05", "chCTe", "Chave do CTe inválida", "chCTe");
    }
    gerador.wGrupo("/consSitCTe");
    return gerador.ArquivoFormatoXML;
}

namespace {

bool lerSituacao(std::string_view xml, std::initializer_list<std::string_view> raizes,
                 RetConsSitCTe& retorno, bool protocoloComQualquerStatus = false) {
    try {
        retorno = {};
        retorno.XML = std::string(xml);
        xml::Leitor leitor;
        leitor.setArquivo(std::string(xml));
        bool achou = false;
        for (const std::string_view raiz : raizes) {
            if (!leitor.rExtrai(1, raiz).empty()) {
                achou = true;
                break;
            }
        }
        if (!achou) {
            return false;
        }
        LerCabecalhoRetorno(leitor, retorno);
        if (protocoloComQualquerStatus || um(retorno.cStat, {100, 101, 104, 110, 129, 301})) {
            retorno.XMLprotCTe = TrechoElemento(xml, "protCTe");
            if (!leitor.rExtrai(2, "infProt").empty()) {
                model::ProcCTe& prot = retorno.protCTe;
                prot.Id = leitor.rAtributo("Id=");
                prot.tpAmb = AmbienteDoCodigo(leitor.rCampo(TipoCampo::tcStr, "tpAmb").texto);
                prot.verAplic = leitor.rCampo(TipoCampo::tcStr, "verAplic").texto;
                prot.chCTe = leitor.rCampo(TipoCampo::tcStr, "chCTe").texto;
                prot.dhRecbto = leitor.rCampo(TipoCampo::tcDatHor, "dhRecbto").dataHora;
                prot.nProt = leitor.rCampo(TipoCampo::tcStr, "nProt").texto;
                prot.digVal = leitor.rCampo(TipoCampo::tcStr, "digVal").texto;
                prot.cStat = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "cStat").inteiro);
                prot.xMotivo = leitor.rCampo(TipoCampo::tcStr, "xMotivo").texto;
                retorno.chCTe = prot.chCTe;
            }
        }
        if (retorno.cStat == 101 && !leitor.rExtrai(2, "infCanc").empty()) {
            RetCancCTe& canc = retorno.retCancCTe;
            canc.Id = leitor.rAtributo("Id=");
            canc.tpAmb = AmbienteDoCodigo(leitor.rCampo(TipoCampo::tcStr, "tpAmb").texto);
            canc.verAplic = leitor.rCampo(TipoCampo::tcStr, "verAplic").texto;
            canc.cStat = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "cStat").inteiro);
            canc.xMotivo = leitor.rCampo(TipoCampo::tcStr, "xMotivo").texto;
            canc.cUF = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "cUF").inteiro);
            canc.chCTe = leitor.rCampo(TipoCampo::tcStr, "chCTe").texto;
            canc.dhRecbto = leitor.rCampo(TipoCampo::tcDatHor, "dhRecbto").dataHora;
            canc.nProt = leitor.rCampo(TipoCampo::tcStr, "nProt").texto;
            retorno.chCTe = canc.chCTe;
        }
        for (int i = 1;; ++i) {
            const std::string evento = TrechoElemento(xml, "procEventoCTe", i);
            if (evento.empty()) {
                break;
            }
            RetEventoCTe lido;
            LerRetEventoCTe(evento, lido);
            retorno.procEventoCTe.push_back(std::move(lido));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool LerRetConsSitCTe(std::string_view xml, RetConsSitCTe& retorno) {
    return lerSituacao(xml, {"retConsSitCTe"}, retorno);
}

bool LerRetornoCTeOS(std::string_view xml, RetConsSitCTe& retorno) {
    return lerSituacao(xml, {"retCTeOS", "retEnviOS", "retConsReciCTe"}, retorno);
}

bool LerRetornoRecepcaoSinc(std::string_view xml, RetConsSitCTe& retorno) {
    return lerSituacao(xml, {"retCTeOS", "retCTe"}, retorno, true);
}

bool ConsultaComSucesso(int cStat) {
    return um(cStat, {100, 110, 150, 301, 302}) || cancelado(cStat);
}

ProtocoloConsulta ProtocoloDaConsulta(const RetConsSitCTe& retorno) {
    ProtocoloConsulta resultado;
    resultado.Msg = retorno.xMotivo;
    if (retorno.retCancCTe.cStat >= 1) {
        resultado.Protocolo = retorno.retCancCTe.nProt;
        resultado.DhRecbto = retorno.retCancCTe.dhRecbto;
        resultado.cancelamento = true;
    }
    for (const RetEventoCTe& evento : retorno.procEventoCTe) {
        for (const RetInfEvento& resultadoEvento : evento.retEvento) {
            if (resultadoEvento.tpEvento == kCancelamento) {
                resultado.Protocolo = resultadoEvento.nProt;
                resultado.DhRecbto = resultadoEvento.dhRegEvento;
                resultado.Msg = resultadoEvento.xMotivo;
                resultado.cancelamento = true;
            }
        }
    }
    if (!resultado.cancelamento && !retorno.protCTe.nProt.empty()) {
        resultado.Protocolo = retorno.protCTe.nProt;
        resultado.DhRecbto = retorno.protCTe.dhRecbto;
        resultado.Msg = retorno.protCTe.xMotivo;
    }
    return resultado;
}

bool AtualizarConhecimentoConsultado(model::Conhecimento& conhecimento,
                                     const RetConsSitCTe& retorno,
                                     const ProtocoloConsulta& protocolo,
                                     std::string_view versaoDados, bool validarDigest) {
    const bool atualizar = (!retorno.XMLprotCTe.empty() && !cancelado(retorno.cStat)) ||
                           (retorno.cUF == 51 && retorno.cStat == 101);
    const std::string& digest = conhecimento.CTe.signature.DigestValue;
    if (validarDigest && !retorno.protCTe.digVal.empty() && !digest.empty() &&
        !semCaixaIgual(digest, retorno.protCTe.digVal)) {
        throw xml::CTeException(fmt::format("DigestValue do documento {} não confere.",
                                            xml::CaracteresDaChave(conhecimento.CTe.infCTe.Id)));
    }
    model::ProcCTe& proc = conhecimento.CTe.procCTe;
    proc.cStat = retorno.cStat;
    if (!atualizar) {
        return false;
    }
    proc.Id = retorno.protCTe.Id;
    proc.tpAmb = retorno.tpAmb;
    proc.verAplic = retorno.verAplic;
    proc.chCTe = retorno.chCTe;
    proc.dhRecbto = protocolo.DhRecbto;
    proc.nProt = protocolo.Protocolo;
    proc.digVal = retorno.protCTe.digVal;
    proc.xMotivo = retorno.xMotivo;
    const std::string& atual =
        conhecimento.XMLAssinado.empty() ? conhecimento.XMLOriginal : conhecimento.XMLAssinado;
    conhecimento.XMLOriginal = MontarProcCTe(SemDeclaracao(atual), retorno.XMLprotCTe, versaoDados);
    return true;
}

std::string MontarRetCTeDFe(std::string_view processado, const RetConsSitCTe& retorno) {
    const std::size_t inicio = retorno.XML.find("<procEventoCTe");
    if (retorno.procEventoCTe.empty() || inicio == std::string::npos) {
        return {};
    }
    const std::string raizProc = ModeloDoDocumento(processado) == 67 ? "cteOSProc" : "cteProc";
    const std::size_t fim = retorno.XML.find("</retConsSitCTe", inicio);
    return fmt::format(
        "<CTeDFe><procCTe versao=\"{0}\">{1}</procCTe><procEventoCTe versao=\"{0}\">{2}"
        "</procEventoCTe></CTeDFe>",
        retorno.versao, ConteudoElemento(processado, raizProc),
        std::string_view(retorno.XML)
            .substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
}

std::vector<ArquivoEvento> EventosDaConsulta(const RetConsSitCTe& retorno) {
    std::vector<ArquivoEvento> arquivos;
    for (const RetEventoCTe& evento : retorno.procEventoCTe) {
        arquivos.push_back(
            {xml::CaracteresDoIdentificador(evento.evento.Id) + "-procEventoCTe.xml",
             fmt::format("<procEventoCTe versao=\"{}\" xmlns=\"{}\">{}</procEventoCTe>",
                         retorno.versao, kNamespaceCTe,
                         ConteudoElemento(evento.XML, "procEventoCTe"))});
    }
    return arquivos;
}

std::string ResumoConsulta(const RetConsSitCTe& retorno, std::string_view chave,
                           const ProtocoloConsulta& protocolo) {
    return fmt::format(
        "Versão Layout: {} \r\nIdentificador: {} \r\nAmbiente: {} \r\nVersão Aplicativo: {} \r\n"
        "Status Código: {} \r\nStatus Descrição: {} \r\nUF: {} \r\nChave Acesso: {} \r\n"
        "Recebimento: {} \r\nProtocolo: {} \r\nDigest Value: {} \r\n",
        retorno.versao, chave, CodigoAmbiente(retorno.tpAmb), retorno.verAplic, retorno.cStat,
        retorno.xMotivo, xml::CodigoParaUF(retorno.cUF), chave,
        platform::formatDateTime("dd/mm/yyyy hh:nn:ss", protocolo.DhRecbto), protocolo.Protocolo,
        retorno.protCTe.digVal);
}

}  // namespace cte::sefaz
