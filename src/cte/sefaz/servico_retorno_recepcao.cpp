// Asks for a lot's result by receipt and reads the protocols the authority returns.
#include "cte/sefaz/servico_retorno_recepcao.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "cte/sefaz/processo_cte.h"
#include "cte/sefaz/servico_comum.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_generator.h"
#include "cte/xml/xml_reader.h"

namespace cte::sefaz {

using xml::TipoCampo;

namespace {

bool statusFinal(int cStat) {
    return cStat == 100 || cStat == 110 || cStat == 150 || cStat == 301;
}

model::ProcCTe lerInfProt(std::string_view protCTe) {
    xml::Leitor leitor;
    leitor.setArquivo(std::string(protCTe));
    model::ProcCTe dados;
    if (leitor.rExtrai(1, "infProt").empty()) {
        return dados;
    }
    dados.Id = leitor.rAtributo("Id=");
    dados.tpAmb = AmbienteDoCodigo(leitor.rCampo(TipoCampo::tcStr, "tpAmb").texto);
    dados.verAplic = leitor.rCampo(TipoCampo::tcStr, "verAplic").texto;
    dados.chCTe = leitor.rCampo(TipoCampo::tcStr, "chCTe").texto;
    dados.dhRecbto = leitor.rCampo(TipoCampo::tcDatHor, "dhRecbto").dataHora;
    dados.nProt = leitor.rCampo(TipoCampo::tcStr, "nProt").texto;
    dados.digVal = leitor.rCampo(TipoCampo::tcStr, "digVal").texto;
    dados.cStat = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "cStat").inteiro);
    dados.xMotivo = leitor.rCampo(TipoCampo::tcStr, "xMotivo").texto;
    return dados;
}

}  // namespace

std::string GerarConsReciCTe(model::TipoAmbiente ambiente, std::string_view nRec,
                             std::string_view versaoDados) {
    xml::Gerador gerador;
    gerador.wGrupo(
        fmt::format("consReciCTe xmlns=\"{}\" versao=\"{}\"", kNamespaceCTe, versaoDados));
    gerador.wCampo(TipoCampo::tcStr, "", "tpAmb", 1, 1, 1, CodigoAmbiente(ambiente));
    gerador.wCampo(TipoCampo::tcEsp, "", "nRec", 15, 15, 1, nRec);
    gerador.wGrupo("/consReciCTe");
    return gerador.ArquivoFormatoXML;
}

bool LerRetConsReciCTe(std::string_view xml, RetConsReciCTe& retorno) {
    try {
        xml::Leitor leitor;
        leitor.setArquivo(std::string(xml));
        if (leitor.rExtrai(1, "retConsReciCTe").empty()) {
            return false;
        }
        LerCabecalhoRetorno(leitor, retorno);
        retorno.nRec = leitor.rCampo(TipoCampo::tcStr, "nRec").texto;
        retorno.cMsg = retorno.cStat;
        retorno.xMsg = retorno.xMotivo;
        retorno.ProtCTe.clear();
        if (retorno.cStat == kLoteProcessado) {
            for (int i = 1;; ++i) {
                std::string protocolo = TrechoElemento(xml, "protCTe", i);
                if (protocolo.empty()) {
                    break;
                }
                model::ProcCTe dados = lerInfProt(protocolo);
                retorno.ProtCTe.push_back({std::move(protocolo), std::move(dados)});
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ResumoRetRecepcao(const RetConsReciCTe& retorno) {
    return fmt::format(
        "Versão Layout: {} \r\nAmbiente: {} \r\nVersão Aplicativo: {} \r\nRecibo: {} \r\n"
        "Status Código: {} \r\nStatus Descrição: {} \r\nUF: {} \r\ncMsg: {} \r\nxMsg: {} \r\n",
        retorno.versao, CodigoAmbiente(retorno.tpAmb), retorno.verAplic, retorno.nRec,
        retorno.cStat, retorno.xMotivo, xml::CodigoParaUF(retorno.cUF), retorno.cMsg, retorno.xMsg);
}

std::string ResumoRecibo(const RetConsReciCTe& retorno) {
    return fmt::format(
        "Versão Layout: {} \r\nAmbiente: {} \r\nVersão Aplicativo: {} \r\nRecibo: {} \r\n"
        "Status Código: {} \r\nStatus Descrição: {} \r\nUF: {} \r\n",
        retorno.versao, CodigoAmbiente(retorno.tpAmb), retorno.verAplic, retorno.nRec,
        retorno.cStat, retorno.xMotivo, xml::CodigoParaUF(retorno.cUF));
}

RetConsReciCTe AguardarProcessamentoLote(const std::function<RetConsReciCTe()>& consultar,
                                         const EsperaRecibo& espera, Pausa& pausa) {
    using std::chrono::milliseconds;
    pausa.esperar(milliseconds(espera.AguardarConsultaRet));
    const int intervalo = std::max(espera.IntervaloTentativas, 1000);
    const int tentativas = espera.Tentativas <= 0 ? 5 : espera.Tentativas;
    RetConsReciCTe retorno = consultar();
    for (int pausas = 0; retorno.cStat == kLoteEmProcessamento && pausas < tentativas; ++pausas) {
        pausa.esperar(milliseconds(intervalo));
        retorno = consultar();
    }
    return retorno;
}

ResultadoProtocolos AtribuirProtocolos(
    const RetConsReciCTe& retorno, model::Conhecimentos& conhecimentos,
    std::string_view versaoDados, bool validarDigest,
    const std::function<void(model::Conhecimento&)>& gravarProcessado) {
    ResultadoProtocolos resultado;
    if (!retorno.ProtCTe.empty()) {
        const model::ProcCTe& primeiro = retorno.ProtCTe.front().infProt;
        resultado.Msg = primeiro.xMotivo;
        resultado.ChaveCTe = primeiro.chCTe;
        resultado.Protocolo = primeiro.nProt;
        resultado.cStat = primeiro.cStat;
    }
    for (const ProtocoloRecebido& protocolo : retorno.ProtCTe) {
        const std::string chave = xml::CaracteresDaChave(protocolo.infProt.chCTe);
        for (model::Conhecimento& conhecimento : conhecimentos) {
            if (xml::CaracteresDaChave(conhecimento.CTe.infCTe.Id) != chave) {
                continue;
            }
            const model::ProcCTe& recebido = protocolo.infProt;
            if (validarDigest && !recebido.digVal.empty() &&
                recebido.digVal != conhecimento.CTe.signature.DigestValue) {
                throw xml::CTeException(
                    fmt::format("DigestValue do documento {} não confere.", chave));
            }
            model::ProcCTe& proc = conhecimento.CTe.procCTe;
            proc.tpAmb = recebido.tpAmb;
            proc.verAplic = recebido.verAplic;
            proc.chCTe = recebido.chCTe;
            proc.dhRecbto = recebido.dhRecbto;
            proc.nProt = recebido.nProt;
            proc.digVal = recebido.digVal;
            proc.cStat = recebido.cStat;
            proc.xMotivo = recebido.xMotivo;
            if (statusFinal(recebido.cStat)) {
                const std::string& assinado = conhecimento.XMLAssinado.empty()
                                                  ? conhecimento.XMLOriginal
                                                  : conhecimento.XMLAssinado;
                conhecimento.XMLOriginal =
                    MontarProcCTe(SemDeclaracao(assinado), protocolo.XML, versaoDados);
                if (gravarProcessado) {
                    gravarProcessado(conhecimento);
                }
            }
            break;
        }
    }
    std::string naoConfirmados;
    for (const model::Conhecimento& conhecimento : conhecimentos) {
        if (conhecimento.Confirmado()) {
            resultado.sucesso = true;
        } else {
            naoConfirmados += fmt::format("{}->{}-{}\r\n", conhecimento.CTe.ide.nCT,
                                          conhecimento.cStat(), conhecimento.Msg());
        }
    }
    if (!naoConfirmados.empty()) {
        resultado.Msg += "Conhecimento(s) não confirmados:\r\n" + naoConfirmados;
    }
    return resultado;
}

}  // namespace cte::sefaz
