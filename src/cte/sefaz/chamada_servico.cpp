// One call to an authority service: envelope, kept request and answer, post, result.
#include "cte/sefaz/chamada_servico.h"

#include <fmt/format.h>

#include "cte/sefaz/arquivos_cte.h"
#include "cte/sefaz/envelope_soap.h"
#include "platform/date_time.h"

namespace cte::sefaz {
namespace {

void guardar(const PedidoServico& pedido, const ConfiguracoesCTe& conf, std::string_view sufixo,
             std::string_view conteudo) {
    const std::string prefixo = pedido.prefixoArquivos.empty()
                                    ? platform::formatDateTime("yyyymmddhhnnss", platform::now())
                                    : pedido.prefixoArquivos;
    GravarArquivo(fmt::format("{}-{}", prefixo, sufixo), conteudo,
                  pedido.pastaArquivos.empty() ? conf.PathSalvar() : pedido.pastaArquivos);
}

}  // namespace

RespostaServico ExecutarChamada(const DescricaoServico& descricao, const PedidoServico& pedido,
                                const ConfiguracoesCTe& conf, TransporteSoap& transporte,
                                const std::function<void()>& verificarValidade) {
    const CabecalhoSoap cabecalho{NamespaceServico(descricao.nomeServico), pedido.cUF,
                                  pedido.versaoDados};
    const std::string envelope =
        descricao.leiaute400    ? MontarEnvelopeSoap400(cabecalho.servico, pedido.dadosMsg)
        : pedido.envelopeEvento ? MontarEnvelopeSoapEvento(cabecalho, pedido.dadosMsg)
                                : MontarEnvelopeSoap(cabecalho, pedido.dadosMsg);
    if (conf.Geral.Salvar) {
        guardar(pedido, conf, fmt::format("{}.xml", descricao.arqEnv),
                pedido.dadosLegiveis.empty() ? pedido.dadosMsg : pedido.dadosLegiveis);
    }
    if (conf.WebServices.Salvar) {
        guardar(pedido, conf, fmt::format("{}-soap.xml", descricao.arqEnv), envelope);
    }
    if (verificarValidade) {
        verificarValidade();
    }
    PedidoSoap soap;
    soap.URL = pedido.URL;
    soap.SoapAction = SoapActionServico(descricao.nomeServico, descricao.sufixoAcao);
    if (descricao.leiaute400) {
        // SOAP 1.2 names the action in the content type.
        soap.MimeType = fmt::format("{}; action=\"{}\"", kMimeTypeSoap, soap.SoapAction);
    }
    soap.Envelope = EnvelopeParaEnvio(envelope, soap.MimeType);
    RespostaServico resposta;
    resposta.envelope = transporte.Enviar(soap);
    resposta.resultado = ResultadoDaResposta(resposta.envelope, descricao.elementoResultado);
    if (conf.Geral.Salvar) {
        guardar(pedido, conf, fmt::format("{}.xml", descricao.arqResp), resposta.resultado);
    }
    if (conf.WebServices.Salvar) {
        guardar(pedido, conf, fmt::format("{}-soap.xml", descricao.arqResp), resposta.envelope);
    }
    return resposta;
}

}  // namespace cte::sefaz
