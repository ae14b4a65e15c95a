// The CT-e component: settings, documents, events, certificate and every authority call.
#include "cte/sefaz/componente_cte.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "cte/sefaz/arquivos_cte.h"
#include "cte/sefaz/document_signing.h"
#include "cte/sefaz/gerador_evento_cte.h"
#include "cte/sefaz/mensagem_compactada.h"
#include "cte/sefaz/processo_cte.h"
#include "cte/sefaz/resposta_ilegivel.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/servico_comum.h"
#include "cte/sefaz/transporte_curl.h"
#include "cte/xml/access_key.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_text.h"
#include "platform/paths.h"

namespace cte::sefaz {
namespace {

constexpr DescricaoServico kStatus{
    "CTeStatusServico",         "CteStatusServico", "/cteStatusServicoCT",
    "cteStatusServicoCTResult", "ped-sta",          "sta"};
constexpr DescricaoServico kRecepcao{"CTeRecepcao",           "CteRecepcao", "/cteRecepcaoLote",
                                     "cteRecepcaoLoteResult", "env-lot",     "rec"};
// The synchronous CT-e OS answer carries no receipt: its files go under the lot number.
constexpr DescricaoServico kRecepcaoOS{"CTeRecepcaoOS",       "CteRecepcaoOS", "/cteOSRecepcao",
                                       "cteRecepcaoOSResult", "env-lot",       "pro-lot"};
constexpr DescricaoServico kRetRecepcao{"CTeRetRecepcao",       "CteRetRecepcao", "/cteRetRecepcao",
                                        "cteRetRecepcaoResult", "ped-rec",        "pro-rec"};
constexpr DescricaoServico kRecibo{
    "CTeRecibo", "CteRetRecepcao", "/cteRetRecepcao", "cteRetRecepcaoResult", "ped-rec", "pro-rec"};
constexpr DescricaoServico kConsulta{"CTeConsulta",         "CteConsulta", "/cteConsultaCT",
                                     "cteConsultaCTResult", "ped-sit",     "sit"};
constexpr DescricaoServico kInutilizacao{
    "CTeInutilizacao",         "CteInutilizacao", "/cteInutilizacaoCT",
    "cteInutilizacaoCTResult", "ped-inu",         "inu"};
constexpr DescricaoServico kEvento{
    "CTeEnvEvento", "CteRecepcaoEvento", "/cteRecepcaoEvento", "cteRecepcaoEventoResult", "ped-eve",
    "eve"};

// Layout 4.00: one synchronous reception per model, the same envelope for every service.
// The files of a reception go under the lot number as in 3.00: the CT-e as sent, before
// compression, and the authority's answer.
constexpr DescricaoServico kRecepcaoSinc{"CTeRecepcaoSinc",
                                         "CTeRecepcaoSincV4",
                                         "/cteRecepcao",
                                         "cteRecepcaoResult",
                                         "env-cte",
                                         "ret-cte",
                                         true};
constexpr DescricaoServico kRecepcaoOS400{"CTeRecepcaoOS",
                                          "CTeRecepcaoOSV4",
                                          "/cteRecepcaoOS",
                                          "cteRecepcaoOSResult",
                                          "env-cte",
                                          "ret-cte",
                                          true};
constexpr DescricaoServico kStatus400{"CTeStatusServico",
                                      "CTeStatusServicoV4",
                                      "/cteStatusServicoCT",
                                      "cteStatusServicoCTResult",
                                      "ped-sta",
                                      "sta",
                                      true};
constexpr DescricaoServico kConsulta400{
    "CTeConsulta", "CTeConsultaV4", "/cteConsultaCT", "cteConsultaCTResult", "ped-sit", "sit",
    true};
constexpr DescricaoServico kEvento400{"CTeEnvEvento",
                                      "CTeRecepcaoEventoV4",
                                      "/cteRecepcaoEvento",
                                      "cteRecepcaoEventoResult",
                                      "ped-eve",
                                      "eve",
                                      true};

// The reception answers of the authorisers: the first element present holds the result.
constexpr std::string_view kResultadosRecepcao[] = {"cteRecepcaoLoteResult", "cteRecepcaoOSResult",
                                                    "cteOSRecepcaoResult", "cteRecepcaoOSCTResult"};

std::string resultadoRecepcao(const RespostaServico& resposta) {
    for (const std::string_view elemento : kResultadosRecepcao) {
        std::string resultado = ResultadoDaResposta(resposta.envelope, elemento);
        if (!resultado.empty()) {
            return resultado;
        }
    }
    return {};
}

// The configuration as seen by a service that serves a given state, model and environment:
// the contingency authorisers keep their own sections, every other form goes to the state.
ConfiguracoesCTe confDoAutorizador(const ConfiguracoesCTe& conf, int cUF, ModeloCTe modelo,
                                   model::TipoAmbiente ambiente) {
    ConfiguracoesCTe copia = conf;
    copia.WebServices.setUF(xml::CodigoParaUF(cUF));
    copia.Geral.ModeloDF = modelo;
    copia.WebServices.Ambiente = ambiente;
    const model::TipoEmissao forma = conf.Geral.FormaEmissao;
    if (forma != model::TipoEmissao::teSVCRS && forma != model::TipoEmissao::teSVCSP) {
        copia.Geral.FormaEmissao = model::TipoEmissao::teNormal;
    }
    return copia;
}

ModeloCTe modeloDaChave(std::string_view chave) {
    const std::string digitos = xml::CaracteresDaChave(chave);
    return digitos.size() >= 22 && digitos.substr(20, 2) == "67" ? ModeloCTe::moCTeOS
                                                                 : ModeloCTe::moCTe;
}

xml::GeradorOpcoes opcoesGerador(const GeralConfCTe& geral) {
    xml::GeradorOpcoes opcoes;
    if (!geral.FormatoAlerta.empty()) {
        opcoes.FormatoAlerta = geral.FormatoAlerta;
    }
    opcoes.RetirarAcentos = geral.RetirarAcentos;
    opcoes.RetirarEspacos = geral.RetirarEspacos;
    opcoes.IdentarXML = geral.IdentarXML;
    return opcoes;
}

// A well-formed answer that lacks the service's answer (another service's, an error page in
// XML): told with what it held, never as an empty failure.
[[noreturn]] void respostaSemRetorno(const DescricaoServico& descricao,
                                     const RespostaServico& resposta) {
    throw xml::DFeException(MensagemRespostaIlegivel(
        0, fmt::format("não traz o retorno esperado do serviço {}", descricao.classe),
        resposta.envelope));
}

// The fields every answer opens with, from one answer's form into another's.
template <typename Destino, typename Origem>
void copiarCabecalho(const Origem& origem, Destino& destino) {
    destino.versao = origem.versao;
    destino.tpAmb = origem.tpAmb;
    destino.cUF = origem.cUF;
    destino.verAplic = origem.verAplic;
    destino.cStat = origem.cStat;
    destino.xMotivo = origem.xMotivo;
}

bool eventoAceito(int cStat) {
    return cStat == 134 || cStat == 135 || cStat == 136;
}

// Runs one service that fills its result as the answer is read; a failure leaves with the
// result as far as it got (a step's own failure of the same service goes on as it is).
template <typename Resultado, typename Servico>
Resultado responder(Servico servico) {
    Resultado resultado;
    try {
        servico(resultado);
    } catch (const FalhaServico<Resultado>&) {
        throw;
    } catch (const std::exception& falha) {
        throw FalhaServico<Resultado>(falha.what(), std::move(resultado));
    }
    return resultado;
}

}  // namespace

ComponenteCTe::ComponenteCTe(RepositorioCertificados repositorio)
    : SSL(std::move(repositorio)), pausa_(std::make_unique<PausaReal>()) {}

ComponenteCTe::~ComponenteCTe() = default;

void ComponenteCTe::DefinirTransporte(std::unique_ptr<TransporteSoap> transporte) {
    transporte_ = std::move(transporte);
}

void ComponenteCTe::DefinirPausa(std::unique_ptr<Pausa> pausa) {
    pausa_ = std::move(pausa);
}

TransporteSoap& ComponenteCTe::transporte() {
    if (!transporte_) {
        transporte_ = std::make_unique<TransporteCurl>(
            Configuracoes.WebServices, [this]() -> std::shared_ptr<const Certificado> {
                if (Configuracoes.Certificados.NumeroSerie.empty()) {
                    return nullptr;
                }
                SSL.NumeroSerie = Configuracoes.Certificados.NumeroSerie;
                return SSL.certificado();
            });
    }
    return *transporte_;
}

const TabelaServicos& ComponenteCTe::Tabela() {
    if (!tabela_) {
        tabela_.emplace(TabelaServicos::Carregar(Configuracoes));
    }
    return *tabela_;
}

NomesSchema& ComponenteCTe::Schemas() {
    if (!schemas_) {
        schemas_ = std::make_unique<NomesSchema>(Configuracoes.Arquivos.PathSchemas);
    } else if (schemas_->pasta() != Configuracoes.Arquivos.PathSchemas) {
        schemas_->mudarPasta(Configuracoes.Arquivos.PathSchemas);
    }
    return *schemas_;
}

bool ComponenteCTe::leiaute400() const {
    return Configuracoes.Geral.VersaoDF == VersaoCTe::ve400;
}

void ComponenteCTe::log(std::string_view linha) const {
    if (OnGerarLog) {
        OnGerarLog(linha);
    }
}

void ComponenteCTe::GerarException(const std::string& mensagem) {
    log("ERRO: " + mensagem);
    throw xml::DFeException(mensagem);
}

RespostaServico ComponenteCTe::chamar(const DescricaoServico& descricao, PedidoServico pedido,
                                      StatusCTe status) {
    log(fmt::format("Inicio {}", descricao.classe));
    if (pedido.URL.empty()) {
        GerarException(fmt::format("URL não definida para: {}", descricao.classe));
    }
    status_ = status;
    try {
        RespostaServico resposta =
            ExecutarChamada(descricao, pedido, Configuracoes, transporte(), [this] {
                if (Configuracoes.Certificados.VerificarValidade &&
                    !Configuracoes.Certificados.NumeroSerie.empty()) {
                    SSL.NumeroSerie = Configuracoes.Certificados.NumeroSerie;
                    SSL.VerificarValidade(platform::now());
                }
            });
        status_ = StatusCTe::stCTeIdle;
        return resposta;
    } catch (...) {
        status_ = StatusCTe::stCTeIdle;
        throw;
    }
}

void ComponenteCTe::chamarELer(const DescricaoServico& descricao, PedidoServico pedido,
                               StatusCTe status,
                               const std::function<bool(const RespostaServico&)>& ler,
                               std::string_view prefixoErro) {
    try {
        const RespostaServico resposta = chamar(descricao, std::move(pedido), status);
        if (!ler(resposta)) {
            respostaSemRetorno(descricao, resposta);
        }
    } catch (const std::exception& falha) {
        GerarException(fmt::format("{}\r\n{}", prefixoErro, falha.what()));
    }
}

std::string ComponenteCTe::pastaCTe(const model::Conhecimento& conhecimento) const {
    DestinoArquivo destino;
    destino.tipo = TipoArquivo::CTe;
    destino.CNPJ = conhecimento.CTe.emit.CNPJ;
    destino.modelo = conhecimento.CTe.ide.modelo == 67 ? ModeloCTe::moCTeOS : ModeloCTe::moCTe;
    destino.data =
        Configuracoes.Arquivos.EmissaoPathCTe ? conhecimento.CTe.ide.dhEmi : platform::now();
    return PastaArquivo(Configuracoes, destino);
}

void ComponenteCTe::gravarProcessado(model::Conhecimento& conhecimento) {
    const ArquivosConfCTe& arquivos = Configuracoes.Arquivos;
    if (!arquivos.Salvar || (arquivos.SalvarApenasCTeProcessados && !conhecimento.Processado())) {
        return;
    }
    if (!conhecimento.NomeArq.empty() && platform::fileExists(conhecimento.NomeArq)) {
        GravarArquivo(conhecimento.NomeArq, conhecimento.XMLOriginal, {});
    }
    const std::string padrao =
        pastaCTe(conhecimento) + xml::CaracteresDaChave(conhecimento.CTe.infCTe.Id) + "-cte.xml";
    if (padrao != conhecimento.NomeArq) {
        GravarArquivo(padrao, conhecimento.XMLOriginal, {});
    }
}

// ---- status ----

ResultadoStatusServico ComponenteCTe::ConsultarStatusServico() {
    return responder<ResultadoStatusServico>(
        [this](ResultadoStatusServico& resultado) { consultarStatusServico(resultado); });
}

void ComponenteCTe::consultarStatusServico(ResultadoStatusServico& resultado) {
    const bool v400 = leiaute400();
    const ServicoLocalizado servico =
        v400 ? Tabela().LerServicoDeParams(Configuracoes, servico::CTeStatusServico)
             : Tabela().LerServicoDeParams(Configuracoes, servico::CTeStatusServico, Schemas(),
                                           LayOutCTe::LayCTeStatusServico);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = servico.VersaoDados();
    pedido.cUF = Configuracoes.WebServices.UFCodigo();
    pedido.dadosMsg =
        v400 ? GerarConsStatServ400(Configuracoes.WebServices.Ambiente, pedido.cUF)
             : GerarConsStatServ(Configuracoes.WebServices.Ambiente, pedido.versaoDados);
    chamarELer(
        v400 ? kStatus400 : kStatus, std::move(pedido), StatusCTe::stCTeStatusServico,
        [&](const RespostaServico& resposta) {
            return LerRetConsStatServ(resposta.resultado, resultado.retorno);
        },
        kErroStatusInoperante);
    const RetConsStatServ& retorno = resultado.retorno;
    resultado.Msg = MensagemStatus(retorno);
    WebServicesConf& web = Configuracoes.WebServices;
    web.AguardarConsultaRet =
        AguardarConsultaRetAjustado(retorno, web.AjustaAguardaConsultaRet, web.AguardarConsultaRet);
    log(ResumoStatus(retorno));
}

// ---- lot ----

void ComponenteCTe::assinarEValidar() {
    SSL.NumeroSerie = Configuracoes.Certificados.NumeroSerie;
    for (model::Conhecimento& conhecimento : Conhecimentos) {
        if (conhecimento.XMLAssinado.empty()) {
            AssinarConhecimento(conhecimento, conhecimento.XMLOriginal, SSL);
        }
        ValidarConhecimento(conhecimento, Schemas(), Configuracoes.Geral.ExibirErroSchema);
    }
}

ResultadoEnvio ComponenteCTe::Enviar(std::string_view lote, bool imprimir) {
    for (model::Conhecimento& conhecimento : Conhecimentos) {
        // What the previous answer gave is not this send's outcome.
        if (std::ranges::find(chavesDoUltimoLote_,
                              xml::CaracteresDaChave(conhecimento.CTe.infCTe.Id)) !=
            chavesDoUltimoLote_.end()) {
            conhecimento.CTe.procCTe.dhRecbto = 0;
            conhecimento.CTe.procCTe.cStat = 0;
        }
    }
    chavesDoUltimoLote_.clear();
    return responder<ResultadoEnvio>(
        [&](ResultadoEnvio& resultado) { enviar(lote, imprimir, resultado); });
}

void ComponenteCTe::enviar(std::string_view lote, bool imprimir, ResultadoEnvio& resultado) {
    const std::size_t quantidade = Conhecimentos.Count();
    const bool os = Configuracoes.Geral.ModeloDF == ModeloCTe::moCTeOS;
    if (quantidade == 0) {
        GerarException("ERRO: Nenhum CT-e adicionado ao Lote");
    }
    if (os && quantidade > 1) {
        GerarException(
            fmt::format("ERRO: Conjunto de CT-e OS transmitidos (máximo de 1 CT-e OS) "
                        "excedido. Quantidade atual: {}",
                        quantidade));
    }
    if (quantidade > 50) {
        GerarException(
            fmt::format("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) "
                        "excedido. Quantidade atual: {}",
                        quantidade));
    }
    if (leiaute400() && quantidade > 1) {
        GerarException(
            fmt::format("ERRO: No leiaute 4.00 cada CT-e é enviado sozinho (não há lote). "
                        "Quantidade atual: {}",
                        quantidade));
    }
    assinarEValidar();
    if (leiaute400()) {
        enviarSincrono(lote, resultado);
    } else if (os) {
        enviarCTeOS(lote, resultado.recepcao);
    } else {
        enviarLote(lote, resultado);
    }
    if (imprimir && ImprimirDACTE) {
        for (const model::Conhecimento& conhecimento : Conhecimentos) {
            if (conhecimento.Confirmado()) {
                ImprimirDACTE(conhecimento);
            }
        }
    }
}

void ComponenteCTe::enviarLote(std::string_view lote, ResultadoEnvio& resultado) {
    const model::CTe& primeiro = Conhecimentos[0].CTe;
    if (primeiro.ide.tpAmb != Configuracoes.WebServices.Ambiente) {
        GerarException(
            "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
            "(Configuracoes.WebServices.Ambiente)");
    }
    ConfiguracoesCTe conf = confDoAutorizador(Configuracoes, primeiro.ide.cUF, ModeloCTe::moCTe,
                                              Configuracoes.WebServices.Ambiente);
    conf.Geral.VersaoDF = primeiro.infCTe.versao >= 3 ? VersaoCTe::ve300 : VersaoCTe::ve200;
    const ServicoLocalizado servico = Tabela().LerServicoDeParams(
        conf, servico::CTeRecepcao, Schemas(), LayOutCTe::LayCTeRecepcao);
    std::vector<std::string> assinados;
    for (const model::Conhecimento& conhecimento : Conhecimentos) {
        assinados.push_back(conhecimento.XMLAssinado);
    }
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = servico.VersaoDados();
    pedido.cUF = Configuracoes.WebServices.UFCodigo();
    pedido.dadosMsg = MontarEnviCTe(lote, pedido.versaoDados, assinados);
    pedido.prefixoArquivos = std::string(lote);
    try {
        ConferirTamanhoDadosMsg(pedido.dadosMsg);
    } catch (const xml::DFeException& falha) {
        GerarException(falha.what());
    }
    ResultadoRecepcao& recepcao = resultado.recepcao;
    recepcao.Lote = std::string(lote);
    chamarELer(kRecepcao, std::move(pedido), StatusCTe::stCTeRecepcao,
               [&](const RespostaServico& resposta) {
                   return LerRetEnvCTe(resultadoRecepcao(resposta), recepcao.retorno);
               });
    recepcao.Msg = recepcao.retorno.xMotivo;
    log(ResumoRecepcao(recepcao.retorno));
    if (recepcao.retorno.cStat != kLoteRecebido) {
        GerarException(recepcao.Msg);
    }

    ResultadoRetRecepcao& retRecepcao = resultado.retRecepcao;
    retRecepcao.Recibo = recepcao.retorno.nRec;
    const ServicoLocalizado retorno = Tabela().LerServicoDeParams(
        conf, servico::CTeRetRecepcao, Schemas(), LayOutCTe::LayCTeRetRecepcao);
    const WebServicesConf& web = Configuracoes.WebServices;
    // The reception's own estimate of this lot's processing time is the freshest there is.
    const int aguardar =
        web.AjustaAguardaConsultaRet ? recepcao.retorno.tMed * 1000 : web.AguardarConsultaRet;
    const EsperaRecibo espera{aguardar, web.IntervaloTentativas(), web.Tentativas};
    status_ = StatusCTe::stCTeRetRecepcao;
    try {
        retRecepcao.retorno = AguardarProcessamentoLote(
            [&] {
                return consultarReciboDoLote(retRecepcao.Recibo, retorno.VersaoDados(), retorno.URL,
                                             web.UFCodigo());
            },
            espera, *pausa_);
    } catch (const std::exception& falha) {
        status_ = StatusCTe::stCTeIdle;
        GerarException(fmt::format("\r\n{}", falha.what()));
    }
    status_ = StatusCTe::stCTeIdle;
    for (const ProtocoloRecebido& recebido : retRecepcao.retorno.ProtCTe) {
        chavesDoUltimoLote_.push_back(xml::CaracteresDaChave(recebido.infProt.chCTe));
    }
    retRecepcao.Msg = retRecepcao.retorno.xMotivo;
    log(ResumoRetRecepcao(retRecepcao.retorno));
    if (retRecepcao.retorno.cStat != kLoteProcessado) {
        GerarException(retRecepcao.Msg);
    }
    retRecepcao.protocolos = AtribuirProtocolos(
        retRecepcao.retorno, Conhecimentos, retorno.VersaoDados(),
        Configuracoes.Geral.ValidarDigest,
        [this](model::Conhecimento& conhecimento) { gravarProcessado(conhecimento); });
    retRecepcao.Msg = retRecepcao.protocolos.Msg;
    if (!retRecepcao.protocolos.sucesso) {
        GerarException(retRecepcao.Msg);
    }
}

// Layout 4.00: the one CT-e (or CT-e OS) compressed, answered in the same connection with its
// protocol. The answer fills what a processed lot's receipt query fills in 3.00.
void ComponenteCTe::enviarSincrono(std::string_view lote, ResultadoEnvio& resultado) {
    model::Conhecimento& conhecimento = Conhecimentos[0];
    if (conhecimento.CTe.ide.tpAmb != Configuracoes.WebServices.Ambiente) {
        GerarException(
            "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
            "(Configuracoes.WebServices.Ambiente)");
    }
    const bool os = Configuracoes.Geral.ModeloDF == ModeloCTe::moCTeOS;
    const ConfiguracoesCTe conf = confDoAutorizador(Configuracoes, conhecimento.CTe.ide.cUF,
                                                    os ? ModeloCTe::moCTeOS : ModeloCTe::moCTe,
                                                    Configuracoes.WebServices.Ambiente);
    const ServicoLocalizado servico =
        Tabela().LerServicoDeParams(conf, os ? servico::CTeRecepcaoOS : servico::CTeRecepcaoSinc);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = servico.VersaoDados();
    pedido.cUF = conhecimento.CTe.ide.cUF;
    pedido.dadosLegiveis = TrechoElemento(conhecimento.XMLAssinado, os ? "CTeOS" : "CTe");
    pedido.prefixoArquivos = std::string(lote);
    try {
        // The authority measures the document it decompresses.
        ConferirTamanhoDadosMsg(pedido.dadosLegiveis);
        pedido.dadosMsg = CompactarMensagem(pedido.dadosLegiveis);
    } catch (const xml::DFeException& falha) {
        GerarException(falha.what());
    }
    ResultadoRecepcao& recepcao = resultado.recepcao;
    recepcao.Lote = std::string(lote);
    RetConsSitCTe retorno;
    chamarELer(os ? kRecepcaoOS400 : kRecepcaoSinc, std::move(pedido), StatusCTe::stCTeRecepcao,
               [&](const RespostaServico& resposta) {
                   return LerRetornoRecepcaoSinc(resposta.resultado, retorno);
               });
    copiarCabecalho(retorno, recepcao.retorno);
    recepcao.retorno.dhRecbto = retorno.protCTe.dhRecbto;
    recepcao.Msg = retorno.xMotivo;
    log(ResumoRecepcao(recepcao.retorno));

    ResultadoRetRecepcao& retRecepcao = resultado.retRecepcao;
    RetConsReciCTe& processado = retRecepcao.retorno;
    copiarCabecalho(retorno, processado);
    retRecepcao.Msg = retorno.xMotivo;
    if (retorno.XMLprotCTe.empty()) {
        GerarException(recepcao.Msg);  // rejected before the CT-e itself was processed
    }
    processado.ProtCTe.push_back({retorno.XMLprotCTe, retorno.protCTe});
    chavesDoUltimoLote_.push_back(xml::CaracteresDaChave(retorno.protCTe.chCTe));
    retRecepcao.protocolos = AtribuirProtocolos(
        processado, Conhecimentos, servico.VersaoDados(), Configuracoes.Geral.ValidarDigest,
        [this](model::Conhecimento& documento) { gravarProcessado(documento); });
    retRecepcao.Msg = retRecepcao.protocolos.Msg;
    if (!retRecepcao.protocolos.sucesso) {
        GerarException(retRecepcao.Msg);
    }
}

RetConsReciCTe ComponenteCTe::consultarReciboDoLote(const std::string& recibo,
                                                    const std::string& versao,
                                                    const std::string& url, int cUF) {
    PedidoServico pedido;
    pedido.URL = url;
    pedido.versaoDados = versao;
    pedido.cUF = cUF;
    pedido.dadosMsg = GerarConsReciCTe(Configuracoes.WebServices.Ambiente, recibo, versao);
    pedido.prefixoArquivos = recibo;
    const RespostaServico resposta =
        chamar(kRetRecepcao, std::move(pedido), StatusCTe::stCTeRetRecepcao);
    RetConsReciCTe lido;
    if (!LerRetConsReciCTe(resposta.resultado, lido)) {
        respostaSemRetorno(kRetRecepcao, resposta);
    }
    return lido;
}

void ComponenteCTe::enviarCTeOS(std::string_view lote, ResultadoRecepcao& recepcao) {
    model::Conhecimento& conhecimento = Conhecimentos[0];
    if (conhecimento.CTe.ide.tpAmb != Configuracoes.WebServices.Ambiente) {
        GerarException(
            "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
            "(Configuracoes.WebServices.Ambiente)");
    }
    ConfiguracoesCTe conf =
        confDoAutorizador(Configuracoes, conhecimento.CTe.ide.cUF, ModeloCTe::moCTeOS,
                          Configuracoes.WebServices.Ambiente);
    conf.Geral.VersaoDF = VersaoCTe::ve300;
    const ServicoLocalizado servico = Tabela().LerServicoDeParams(
        conf, servico::CTeRecepcaoOS, Schemas(), LayOutCTe::LayCTeRecepcaoOS);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = servico.VersaoDados();
    pedido.cUF = Configuracoes.WebServices.UFCodigo();
    pedido.dadosMsg = MontarEnvioCTeOS(conhecimento.XMLAssinado);
    pedido.prefixoArquivos = std::string(lote);
    try {
        ConferirTamanhoDadosMsg(pedido.dadosMsg);
    } catch (const xml::DFeException& falha) {
        GerarException(falha.what());
    }
    recepcao.Lote = std::string(lote);
    RetConsSitCTe retorno;
    chamarELer(kRecepcaoOS, std::move(pedido), StatusCTe::stCTeRecepcao,
               [&](const RespostaServico& resposta) {
                   return LerRetornoCTeOS(resultadoRecepcao(resposta), retorno);
               });
    copiarCabecalho(retorno, recepcao.retorno);
    recepcao.Msg = retorno.xMotivo;
    log(ResumoRecepcao(recepcao.retorno));
    const model::ProcCTe& prot = retorno.protCTe;
    if (!(prot.cStat == 100 || prot.cStat == 110 || prot.cStat == 150 || prot.cStat == 301 ||
          prot.cStat == 302)) {
        GerarException(prot.xMotivo.empty() ? recepcao.Msg : prot.xMotivo);
    }
    if (Configuracoes.Geral.ValidarDigest && !prot.digVal.empty() &&
        prot.digVal != conhecimento.CTe.signature.DigestValue) {
        throw xml::CTeException(fmt::format("DigestValue do documento {} não confere.",
                                            xml::CaracteresDaChave(conhecimento.CTe.infCTe.Id)));
    }
    conhecimento.CTe.procCTe = prot;
    if (prot.cStat != 302) {
        conhecimento.XMLOriginal = MontarProcCTe(SemDeclaracao(conhecimento.XMLAssinado),
                                                 retorno.XMLprotCTe, servico.VersaoDados());
        gravarProcessado(conhecimento);
    }
    if (!conhecimento.Confirmado()) {
        GerarException(
            fmt::format("{}->{}-{}", conhecimento.CTe.ide.nCT, prot.cStat, prot.xMotivo));
    }
}

ResultadoRecibo ComponenteCTe::ConsultarRecibo(std::string_view recibo) {
    return responder<ResultadoRecibo>(
        [&](ResultadoRecibo& resultado) { consultarRecibo(recibo, resultado); });
}

void ComponenteCTe::consultarRecibo(std::string_view recibo, ResultadoRecibo& resultado) {
    if (leiaute400()) {
        GerarException(
            "O leiaute 4.00 não tem o serviço de consulta de recibo: o CT-e é autorizado na "
            "mesma conexão em que é enviado.");
    }
    resultado.Recibo = std::string(recibo);
    const ServicoLocalizado servico = Tabela().LerServicoDeParams(
        Configuracoes, servico::CTeRetRecepcao, Schemas(), LayOutCTe::LayCTeRetRecepcao);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = servico.VersaoDados();
    pedido.cUF = Configuracoes.WebServices.UFCodigo();
    pedido.dadosMsg =
        GerarConsReciCTe(Configuracoes.WebServices.Ambiente, recibo, pedido.versaoDados);
    pedido.prefixoArquivos = std::string(recibo);
    chamarELer(kRecibo, std::move(pedido), StatusCTe::stCTeRecibo,
               [&](const RespostaServico& resposta) {
                   return LerRetConsReciCTe(resposta.resultado, resultado.retorno);
               });
    resultado.Msg = resultado.retorno.xMotivo;
    log(ResumoRecibo(resultado.retorno));
}

// ---- consultation ----

ResultadoConsulta ComponenteCTe::Consultar(std::string_view chave) {
    return responder<ResultadoConsulta>([&](ResultadoConsulta& resultado) {
        if (Conhecimentos.Count() == 0 && xml::Aparar(chave).empty()) {
            GerarException("ERRO: Nenhum CT-e ou Chave Informada!");
        }
        if (!xml::Aparar(chave).empty()) {
            Conhecimentos.Clear();
            executarConsulta(ChaveParaConsulta(chave), resultado);
            return;
        }
        for (std::size_t i = 0; i < Conhecimentos.Count(); ++i) {
            resultado = {};
            executarConsulta(ChaveParaConsulta(Conhecimentos[i].CTe.infCTe.Id), resultado);
        }
    });
}

// Fills an empty `resultado`.
void ComponenteCTe::executarConsulta(const std::string& chave, ResultadoConsulta& resultado) {
    resultado.CTeChave = chave;
    const model::TipoAmbiente ambiente = Conhecimentos.Count() > 0
                                             ? Conhecimentos[0].CTe.ide.tpAmb
                                             : Configuracoes.WebServices.Ambiente;
    const int cUF = xml::ChaveExtrairUF(chave);
    const ConfiguracoesCTe conf =
        confDoAutorizador(Configuracoes, cUF, modeloDaChave(chave), ambiente);
    const bool v400 = leiaute400();
    const ServicoLocalizado servico =
        v400 ? Tabela().LerServicoDeParams(conf, servico::CTeConsultaProtocolo)
             : Tabela().LerServicoDeParams(conf, servico::CTeConsultaProtocolo, Schemas(),
                                           LayOutCTe::LayCTeConsulta);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = servico.VersaoDados();
    pedido.cUF = cUF;
    pedido.dadosMsg = GerarConsSitCTe(ambiente, chave, pedido.versaoDados);
    pedido.prefixoArquivos = chave;
    RetConsSitCTe& retorno = resultado.retorno;
    chamarELer(v400 ? kConsulta400 : kConsulta, std::move(pedido), StatusCTe::stCTeConsulta,
               [&](const RespostaServico& resposta) {
                   return LerRetConsSitCTe(resposta.resultado, retorno);
               });
    resultado.protocolo = ProtocoloDaConsulta(retorno);
    resultado.Msg = resultado.protocolo.Msg;
    log(ResumoConsulta(retorno, chave, resultado.protocolo));
    if (!ConsultaComSucesso(retorno.cStat)) {
        return;
    }
    for (model::Conhecimento& conhecimento : Conhecimentos) {
        if (xml::CaracteresDaChave(conhecimento.CTe.infCTe.Id) != chave) {
            continue;
        }
        if (!AtualizarConhecimentoConsultado(conhecimento, retorno, resultado.protocolo,
                                             servico.VersaoDados(),
                                             Configuracoes.Geral.ValidarDigest)) {
            break;
        }
        resultado.RetCTeDFe = MontarRetCTeDFe(conhecimento.XMLOriginal, retorno);
        const ArquivosConfCTe& arquivos = Configuracoes.Arquivos;
        if (arquivos.Salvar &&
            (!arquivos.SalvarApenasCTeProcessados || conhecimento.Processado())) {
            const std::string pasta = pastaCTe(conhecimento);
            if (!resultado.RetCTeDFe.empty()) {
                GravarArquivo(pasta + chave + "-CTeDFe.xml", resultado.RetCTeDFe, {});
            }
            gravarProcessado(conhecimento);
            for (const ArquivoEvento& evento : EventosDaConsulta(retorno)) {
                GravarArquivo(pasta + evento.nome, evento.conteudo, {});
            }
        }
        break;
    }
}

// ---- voiding ----

ResultadoInutilizacao ComponenteCTe::Inutilizar(std::string_view cnpj,
                                                std::string_view justificativa, int ano, int serie,
                                                int numeroInicial, int numeroFinal) {
    return responder<ResultadoInutilizacao>([&](ResultadoInutilizacao& resultado) {
        inutilizar(cnpj, justificativa, ano, serie, numeroInicial, numeroFinal, resultado);
    });
}

void ComponenteCTe::inutilizar(std::string_view cnpj, std::string_view justificativa, int ano,
                               int serie, int numeroInicial, int numeroFinal,
                               ResultadoInutilizacao& resultado) {
    if (leiaute400()) {
        GerarException("O leiaute 4.00 não tem o serviço de inutilização de numeração.");
    }
    PedidoInutilizacao& dados = resultado.pedido;
    dados.CNPJ = CNPJInutilizacao(cnpj);
    dados.modelo = Configuracoes.Geral.ModeloDF == ModeloCTe::moCTeOS ? 67 : 57;
    ConferirModeloInutilizacao(dados.modelo);
    dados.serie = serie;
    dados.ano = ano;
    dados.nCTIni = numeroInicial;
    dados.nCTFin = numeroFinal;
    try {
        dados.xJust = JustificativaInutilizacao(justificativa);
    } catch (const xml::DFeException& falha) {
        GerarException(falha.what());
    }
    dados.tpAmb = Configuracoes.WebServices.Ambiente;
    dados.cUF = Configuracoes.WebServices.UFCodigo();
    const ConfiguracoesCTe conf =
        confDoAutorizador(Configuracoes, dados.cUF, Configuracoes.Geral.ModeloDF, dados.tpAmb);
    const ServicoLocalizado servico = Tabela().LerServicoDeParams(
        conf, servico::CTeInutilizacao, Schemas(), LayOutCTe::LayCTeInutilizacao);
    const std::string versao = servico.VersaoDados();
    const InutilizacaoEscrita escrita =
        GerarInutCTe(dados, versao, opcoesGerador(Configuracoes.Geral));
    std::string assinado;
    try {
        SSL.NumeroSerie = Configuracoes.Certificados.NumeroSerie;
        assinado = AssinarInutilizacao(escrita.XML, SSL);
    } catch (const std::exception& falha) {
        GerarException(
            fmt::format("Falha ao assinar Inutilização de numeração.\r\n{}", falha.what()));
    }
    resultado.ID = escrita.Id;
    DestinoArquivo destino;
    destino.tipo = TipoArquivo::Inutilizacao;
    destino.CNPJ = dados.CNPJ;
    destino.modelo = Configuracoes.Geral.ModeloDF;
    destino.data = platform::now();
    const std::string pasta = PastaArquivo(Configuracoes, destino);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = versao;
    pedido.cUF = dados.cUF;
    pedido.dadosMsg = std::string(SemDeclaracao(assinado));
    pedido.prefixoArquivos = xml::CaracteresDoIdentificador(escrita.Id);
    pedido.pastaArquivos = pasta;
    RetInutCTe& retorno = resultado.retorno;
    chamarELer(kInutilizacao, std::move(pedido), StatusCTe::stCTeInutilizacao,
               [&](const RespostaServico& resposta) {
                   return LerRetInutCTe(resposta.resultado, retorno);
               });
    resultado.Msg = retorno.xMotivo;
    if (retorno.cStat == kInutilizacaoHomologada || retorno.cStat == kInutilizacaoJaHomologada) {
        resultado.XML_procInutCTe = MontarProcInutCTe(assinado, retorno.XML, versao);
        resultado.NomeArquivo =
            pasta + xml::CaracteresDoIdentificador(escrita.Id) + "-procInutCTe.xml";
        if (Configuracoes.Arquivos.Salvar) {
            GravarArquivo(resultado.NomeArquivo, resultado.XML_procInutCTe, {});
        }
    }
    log(ResumoInutilizacao(retorno));
    if (retorno.cStat != kInutilizacaoHomologada) {
        GerarException(resultado.Msg);
    }
}

// ---- events ----

ResultadoEvento ComponenteCTe::EnviarEvento(std::int64_t idLote) {
    return responder<ResultadoEvento>([&](ResultadoEvento& resultado) {
        EventoPreparado evento = PrepararEvento(idLote);
        AssinarEvento(evento);
        ValidarEvento(evento);
        resultado = TransmitirEvento(evento);
        AplicarRetornoEvento(evento, resultado);
    });
}

EventoPreparado ComponenteCTe::PrepararEvento(std::int64_t idLote) {
    const std::size_t quantidade = Eventos.Evento.size();
    if (quantidade == 0) {
        GerarException("ERRO: Nenhum Evento adicionado ao Lote");
    }
    if (quantidade > 20) {
        GerarException(
            fmt::format("ERRO: Conjunto de Eventos transmitidos (máximo de 20) "
                        "excedido. Quantidade atual: {}",
                        quantidade));
    }
    Eventos.idLote = std::to_string(idLote);
    for (EventoItem& item : Eventos.Evento) {
        InfEvento& evento = item.infEvento;
        if (evento.nSeqEvento == 0) {
            evento.nSeqEvento = 1;
        }
        evento.tpAmb = Configuracoes.WebServices.Ambiente;
        if (Conhecimentos.Count() == 0) {
            continue;
        }
        model::Conhecimento* conhecimento = nullptr;
        if (xml::Aparar(evento.chCTe).empty()) {
            conhecimento = &Conhecimentos[0];
            evento.chCTe = xml::CaracteresDaChave(conhecimento->CTe.infCTe.Id);
        } else {
            const std::string chave = xml::CaracteresDaChave(evento.chCTe);
            for (model::Conhecimento& candidato : Conhecimentos) {
                if (xml::CaracteresDaChave(candidato.CTe.infCTe.Id) == chave) {
                    conhecimento = &candidato;
                    break;
                }
            }
            if (conhecimento == nullptr) {
                GerarException(fmt::format("Não existe CTe com a chave [{}] carregado", chave));
            }
        }
        if (evento.CNPJ.empty()) {
            evento.CNPJ = conhecimento->CTe.emit.CNPJ;
        }
        if (evento.tpEvento == TipoEvento::teCancelamento && evento.detEvento.nProt.empty()) {
            evento.detEvento.nProt = conhecimento->CTe.procCTe.nProt;
            if (evento.detEvento.nProt.empty()) {
                // Consulted alone, so the held list stays as it is.
                ResultadoConsulta consulta;
                executarConsulta(ChaveParaConsulta(evento.chCTe), consulta);
                if (!ConsultaComSucesso(consulta.retorno.cStat)) {
                    GerarException(consulta.Msg);
                }
                evento.detEvento.nProt = consulta.protocolo.Protocolo;
            }
        }
    }

    const InfEvento& primeiro = Eventos.Evento[0].infEvento;
    const std::string chave = xml::CaracteresDaChave(primeiro.chCTe);
    const bool epec = primeiro.tpEvento == TipoEvento::teEPEC;
    ConfiguracoesCTe conf = confDoAutorizador(Configuracoes, xml::ChaveExtrairUF(chave),
                                              modeloDaChave(chave), primeiro.tpAmb);
    EventoPreparado preparado;
    if (leiaute400()) {
        // EPEC goes to the event service of the contingency authoriser.
        if (epec) {
            conf.Geral.FormaEmissao = model::TipoEmissao::teDPEC;
        }
        preparado.servico = Tabela().LerServicoDeParams(conf, servico::RecepcaoEvento);
    } else {
        preparado.servico = Tabela().LerServicoDeParams(
            conf, epec ? servico::RecepcaoEventoAN : servico::RecepcaoEvento, Schemas(),
            LayOutCTe::LayCTeEvento);
    }
    preparado.versao = preparado.servico.VersaoDados();
    InfEvento copia = primeiro;
    copia.versaoEvento = preparado.versao;
    preparado.escrito =
        GerarEventoCTe(copia, preparado.versao, Configuracoes.Geral.VersaoDF != VersaoCTe::ve200,
                       opcoesGerador(Configuracoes.Geral));
    DestinoArquivo destino;
    destino.tipo = TipoArquivo::Evento;
    destino.CNPJ = primeiro.CNPJ;
    destino.modelo = modeloDaChave(chave);
    destino.data = platform::now();
    destino.literalEvento = std::to_string(CodigoTipoEvento(primeiro.tpEvento));
    preparado.pasta = PastaArquivo(Configuracoes, destino);
    return preparado;
}

void ComponenteCTe::AssinarEvento(EventoPreparado& evento) {
    try {
        SSL.NumeroSerie = Configuracoes.Certificados.NumeroSerie;
        evento.assinado = std::string(SemDeclaracao(sefaz::AssinarEvento(evento.escrito.XML, SSL)));
    } catch (const std::exception& falha) {
        GerarException(fmt::format("Falha ao assinar o Envio de Evento \r\n{}", falha.what()));
    }
}

void ComponenteCTe::ValidarEvento(const EventoPreparado& evento) {
    const double numeroVersao = evento.servico.Versao;
    const TipoEvento tipo = Eventos.Evento[0].infEvento.tpEvento;
    try {
        std::string mensagem;
        const bool valido =
            ValidarXml(evento.assinado,
                       Schemas().GerarNomeArqSchema(LayOutCTe::LayCTeEvento, numeroVersao),
                       mensagem) &&
            ValidarXml(DetalheDoEvento(evento.assinado),
                       Schemas().GerarNomeArqSchemaEvento(CodigoTipoEvento(tipo), numeroVersao),
                       mensagem);
        if (!valido) {
            log("Evento inválido: " + mensagem);  // the authority's answer decides
        }
    } catch (const xml::DFeException& falha) {
        GerarException(falha.what());
    }
}

ResultadoEvento ComponenteCTe::TransmitirEvento(const EventoPreparado& evento) {
    return responder<ResultadoEvento>(
        [&](ResultadoEvento& resultado) { transmitirEvento(evento, resultado); });
}

void ComponenteCTe::transmitirEvento(const EventoPreparado& evento, ResultadoEvento& resultado) {
    InfEvento& primeiro = Eventos.Evento[0].infEvento;
    primeiro.Id = evento.escrito.Id;
    primeiro.versaoEvento = evento.versao;
    PedidoServico pedido;
    pedido.URL = evento.servico.URL;
    pedido.versaoDados = evento.versao;
    pedido.cUF = Configuracoes.WebServices.UFCodigo();
    pedido.dadosMsg = evento.assinado;
    pedido.prefixoArquivos = Eventos.idLote;
    pedido.pastaArquivos = evento.pasta;
    pedido.envelopeEvento = true;
    RetEventoCTe& retorno = resultado.EventoRetorno;
    chamarELer(leiaute400() ? kEvento400 : kEvento, std::move(pedido), StatusCTe::stCTeEvento,
               [&](const RespostaServico& resposta) {
                   return LerRetEventoCTe(resposta.resultado, retorno);
               });
    resultado.Msg = retorno.xMotivo;
    log(ResumoEvento(retorno));
    if (!eventoAceito(retorno.cStat)) {
        GerarException(resultado.Msg);
    }
}

void ComponenteCTe::AplicarRetornoEvento(const EventoPreparado& evento,
                                         ResultadoEvento& resultado) {
    EventoItem& item = Eventos.Evento[0];
    for (RetInfEvento& respondido : resultado.EventoRetorno.retEvento) {
        if (respondido.chCTe != item.infEvento.chCTe) {
            continue;
        }
        RetInfEvento& destino = item.RetInfEvento;
        destino.tpAmb = respondido.tpAmb;
        destino.nProt = respondido.nProt;
        destino.dhRegEvento = respondido.dhRegEvento;
        destino.cStat = respondido.cStat;
        destino.xMotivo = respondido.xMotivo;
        destino.chCTe = respondido.chCTe;
        const std::string processado =
            MontarProcEventoCTe(evento.assinado, 1, respondido.textoOriginal, evento.versao);
        if (Configuracoes.Arquivos.Salvar) {
            const std::string nome = evento.pasta +
                                     xml::CaracteresDoIdentificador(item.infEvento.Id) +
                                     "-procEventoCTe.xml";
            GravarArquivo(nome, processado, {});
            respondido.NomeArquivo = nome;
            destino.NomeArquivo = nome;
        }
        respondido.XML = xml::DecodificarEntidadesDocumento(processado);
        destino.XML = respondido.XML;
        break;
    }
}

bool ComponenteCTe::LerEventoDeTexto(std::string_view texto) {
    Eventos.XMLOriginal = std::string(texto);
    RetEventoCTe lido;
    const bool ok = LerRetEventoCTe(texto, lido);
    EventoItem item;
    item.infEvento = lido.evento;
    item.infEvento.cOrgao = OrgaoDoEvento(lido.evento);
    item.signature = lido.signature;
    if (!lido.retEvento.empty()) {
        item.RetInfEvento = lido.retEvento.front();
        item.RetInfEvento.XML = lido.XML;
    }
    Eventos.Evento.push_back(std::move(item));
    return ok;
}

}  // namespace cte::sefaz
