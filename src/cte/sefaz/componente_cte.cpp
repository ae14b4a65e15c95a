#include "cte/sefaz/componente_cte.h"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "cte/sefaz/arquivos_cte.h"
#include "cte/sefaz/document_signing.h"
#include "cte/sefaz/gerador_evento_cte.h"
#include "cte/sefaz/processo_cte.h"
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

// The reception answers of the authorisers: the first element present holds the result.
constexpr std::string_view kResultadosRecepcao[] = {"cteRecepcaoLoteResult", "cteRecepcaoOSResult",
                                                    "cteOSRecepcaoResult", "cteRecepcaoOSCTResult"};

std::string resultadoRecepcao(const RespostaServico& resposta) {
    for (const std::string_view elemento : kResultadosRecepcao) {
        std::string resultado = SeparaResultado(resposta.envelope, elemento);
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
    const std::string digitos = xml::SomenteDigitos(chave);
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

bool eventoAceito(int cStat) {
    return cStat == 134 || cStat == 135 || cStat == 136;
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
                               const std::function<void(const RespostaServico&)>& ler,
                               std::string_view prefixoErro) {
    try {
        ler(chamar(descricao, std::move(pedido), status));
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
        pastaCTe(conhecimento) + xml::SomenteDigitos(conhecimento.CTe.infCTe.Id) + "-cte.xml";
    if (padrao != conhecimento.NomeArq) {
        GravarArquivo(padrao, conhecimento.XMLOriginal, {});
    }
}

// ---- status ----

bool ComponenteCTe::ConsultarStatusServico() {
    StatusServico = {};
    const ServicoLocalizado servico = Tabela().LerServicoDeParams(
        Configuracoes, servico::CTeStatusServico, Schemas(), LayOutCTe::LayCTeStatusServico);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = servico.VersaoDados();
    pedido.cUF = Configuracoes.WebServices.UFCodigo();
    pedido.dadosMsg = GerarConsStatServ(Configuracoes.WebServices.Ambiente, pedido.versaoDados);
    chamarELer(
        kStatus, std::move(pedido), StatusCTe::stCTeStatusServico,
        [&](const RespostaServico& resposta) {
            LerRetConsStatServ(resposta.resultado, StatusServico.retorno);
        },
        kErroStatusInoperante);
    const RetConsStatServ& retorno = StatusServico.retorno;
    StatusServico.Msg = MensagemStatus(retorno);
    WebServicesConf& web = Configuracoes.WebServices;
    web.AguardarConsultaRet =
        AguardarConsultaRetAjustado(retorno, web.AjustaAguardaConsultaRet, web.AguardarConsultaRet);
    log(ResumoStatus(retorno));
    return retorno.cStat == 107;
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

bool ComponenteCTe::Enviar(std::string_view lote, bool imprimir) {
    for (model::Conhecimento& conhecimento : Conhecimentos) {
        // What the previous answer gave is not this send's outcome.
        for (const ProtocoloRecebido& anterior : RetRecepcao.retorno.ProtCTe) {
            if (xml::SomenteDigitos(anterior.infProt.chCTe) ==
                xml::SomenteDigitos(conhecimento.CTe.infCTe.Id)) {
                conhecimento.CTe.procCTe.dhRecbto = 0;
                conhecimento.CTe.procCTe.cStat = 0;
            }
        }
    }
    Recepcao = {};
    RetRecepcao = {};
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
    assinarEValidar();
    const bool enviado = os ? enviarCTeOS(lote) : enviarLote(lote);
    if (imprimir && ImprimirDACTE) {
        for (const model::Conhecimento& conhecimento : Conhecimentos) {
            if (conhecimento.Confirmado()) {
                ImprimirDACTE(conhecimento);
            }
        }
    }
    return enviado;
}

bool ComponenteCTe::enviarLote(std::string_view lote) {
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
    Recepcao.Lote = std::string(lote);
    chamarELer(kRecepcao, std::move(pedido), StatusCTe::stCTeRecepcao,
               [&](const RespostaServico& resposta) {
                   LerRetEnvCTe(resultadoRecepcao(resposta), Recepcao.retorno);
               });
    Recepcao.Msg = Recepcao.retorno.xMotivo;
    log(ResumoRecepcao(Recepcao.retorno));
    if (Recepcao.retorno.cStat != kLoteRecebido) {
        GerarException(Recepcao.Msg);
    }

    RetRecepcao.Recibo = Recepcao.retorno.nRec;
    const ServicoLocalizado retorno = Tabela().LerServicoDeParams(
        conf, servico::CTeRetRecepcao, Schemas(), LayOutCTe::LayCTeRetRecepcao);
    const WebServicesConf& web = Configuracoes.WebServices;
    const EsperaRecibo espera{web.AguardarConsultaRet, web.IntervaloTentativas(), web.Tentativas};
    status_ = StatusCTe::stCTeRetRecepcao;
    try {
        RetRecepcao.retorno = AguardarProcessamentoLote(
            [&] {
                return consultarRecibo(RetRecepcao.Recibo, retorno.VersaoDados(), retorno.URL,
                                       web.UFCodigo());
            },
            espera, *pausa_);
    } catch (const std::exception& falha) {
        status_ = StatusCTe::stCTeIdle;
        GerarException(fmt::format("\r\n{}", falha.what()));
    }
    status_ = StatusCTe::stCTeIdle;
    RetRecepcao.Msg = RetRecepcao.retorno.xMotivo;
    log(ResumoRetRecepcao(RetRecepcao.retorno));
    if (RetRecepcao.retorno.cStat != kLoteProcessado) {
        GerarException(RetRecepcao.Msg);
    }
    RetRecepcao.protocolos = AtribuirProtocolos(
        RetRecepcao.retorno, Conhecimentos, retorno.VersaoDados(),
        Configuracoes.Geral.ValidarDigest,
        [this](model::Conhecimento& conhecimento) { gravarProcessado(conhecimento); });
    RetRecepcao.Msg = RetRecepcao.protocolos.Msg;
    if (!RetRecepcao.protocolos.sucesso) {
        GerarException(RetRecepcao.Msg);
    }
    return true;
}

RetConsReciCTe ComponenteCTe::consultarRecibo(const std::string& recibo, const std::string& versao,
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
        lido.xMotivo = "Resposta do retorno do lote sem o elemento retConsReciCTe.";
    }
    return lido;
}

bool ComponenteCTe::enviarCTeOS(std::string_view lote) {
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
    Recepcao.Lote = std::string(lote);
    RetConsSitCTe retorno;
    chamarELer(kRecepcaoOS, std::move(pedido), StatusCTe::stCTeRecepcao,
               [&](const RespostaServico& resposta) {
                   LerRetornoCTeOS(resultadoRecepcao(resposta), retorno);
               });
    Recepcao.retorno.versao = retorno.versao;
    Recepcao.retorno.tpAmb = retorno.tpAmb;
    Recepcao.retorno.cUF = retorno.cUF;
    Recepcao.retorno.verAplic = retorno.verAplic;
    Recepcao.retorno.cStat = retorno.cStat;
    Recepcao.retorno.xMotivo = retorno.xMotivo;
    Recepcao.Msg = retorno.xMotivo;
    log(ResumoRecepcao(Recepcao.retorno));
    const model::ProcCTe& prot = retorno.protCTe;
    if (!(prot.cStat == 100 || prot.cStat == 110 || prot.cStat == 150 || prot.cStat == 301 ||
          prot.cStat == 302)) {
        GerarException(prot.xMotivo.empty() ? Recepcao.Msg : prot.xMotivo);
    }
    if (Configuracoes.Geral.ValidarDigest && !prot.digVal.empty() &&
        prot.digVal != conhecimento.CTe.signature.DigestValue) {
        throw xml::CTeException(fmt::format("DigestValue do documento {} não confere.",
                                            xml::SomenteDigitos(conhecimento.CTe.infCTe.Id)));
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
    return true;
}

bool ComponenteCTe::ConsultarRecibo(std::string_view recibo) {
    Recibo = {};
    Recibo.Recibo = std::string(recibo);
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
                   LerRetConsReciCTe(resposta.resultado, Recibo.retorno);
               });
    Recibo.Msg = Recibo.retorno.xMotivo;
    log(ResumoRecibo(Recibo.retorno));
    return Recibo.retorno.cStat == kLoteProcessado;
}

// ---- consultation ----

bool ComponenteCTe::Consultar(std::string_view chave) {
    if (Conhecimentos.Count() == 0 && xml::Aparar(chave).empty()) {
        GerarException("ERRO: Nenhum CT-e ou Chave Informada!");
    }
    if (!xml::Aparar(chave).empty()) {
        Conhecimentos.Clear();
        executarConsulta(ChaveParaConsulta(chave));
        return true;
    }
    for (std::size_t i = 0; i < Conhecimentos.Count(); ++i) {
        executarConsulta(ChaveParaConsulta(Conhecimentos[i].CTe.infCTe.Id));
    }
    return true;
}

bool ComponenteCTe::executarConsulta(const std::string& chave) {
    Consulta = {};
    Consulta.CTeChave = chave;
    const model::TipoAmbiente ambiente = Conhecimentos.Count() > 0
                                             ? Conhecimentos[0].CTe.ide.tpAmb
                                             : Configuracoes.WebServices.Ambiente;
    const int cUF = xml::ChaveExtrairUF(chave);
    const ConfiguracoesCTe conf =
        confDoAutorizador(Configuracoes, cUF, modeloDaChave(chave), ambiente);
    const ServicoLocalizado servico = Tabela().LerServicoDeParams(
        conf, servico::CTeConsultaProtocolo, Schemas(), LayOutCTe::LayCTeConsulta);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = servico.VersaoDados();
    pedido.cUF = cUF;
    pedido.dadosMsg = GerarConsSitCTe(ambiente, chave, pedido.versaoDados);
    pedido.prefixoArquivos = chave;
    RetConsSitCTe& retorno = Consulta.retorno;
    chamarELer(
        kConsulta, std::move(pedido), StatusCTe::stCTeConsulta,
        [&](const RespostaServico& resposta) { LerRetConsSitCTe(resposta.resultado, retorno); });
    Consulta.protocolo = ProtocoloDaConsulta(retorno);
    Consulta.Msg = Consulta.protocolo.Msg;
    log(ResumoConsulta(retorno, chave, Consulta.protocolo));
    if (!ConsultaComSucesso(retorno.cStat)) {
        return false;
    }
    for (model::Conhecimento& conhecimento : Conhecimentos) {
        if (xml::SomenteDigitos(conhecimento.CTe.infCTe.Id) != chave) {
            continue;
        }
        if (!AtualizarConhecimentoConsultado(conhecimento, retorno, Consulta.protocolo,
                                             servico.VersaoDados(),
                                             Configuracoes.Geral.ValidarDigest)) {
            break;
        }
        Consulta.RetCTeDFe = MontarRetCTeDFe(conhecimento.XMLOriginal, retorno);
        const ArquivosConfCTe& arquivos = Configuracoes.Arquivos;
        if (arquivos.Salvar &&
            (!arquivos.SalvarApenasCTeProcessados || conhecimento.Processado())) {
            const std::string pasta = pastaCTe(conhecimento);
            if (!Consulta.RetCTeDFe.empty()) {
                GravarArquivo(pasta + chave + "-CTeDFe.xml", Consulta.RetCTeDFe, {});
            }
            gravarProcessado(conhecimento);
            for (const ArquivoEvento& evento : EventosDaConsulta(retorno)) {
                GravarArquivo(pasta + evento.nome, evento.conteudo, {});
            }
        }
        break;
    }
    return true;
}

// ---- voiding ----

bool ComponenteCTe::Inutilizar(std::string_view cnpj, std::string_view justificativa, int ano,
                               int serie, int numeroInicial, int numeroFinal) {
    Inutilizacao = {};
    PedidoInutilizacao& dados = Inutilizacao.pedido;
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
    Inutilizacao.ID = escrita.Id;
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
    pedido.prefixoArquivos = xml::SomenteDigitos(escrita.Id);
    pedido.pastaArquivos = pasta;
    RetInutCTe& retorno = Inutilizacao.retorno;
    chamarELer(
        kInutilizacao, std::move(pedido), StatusCTe::stCTeInutilizacao,
        [&](const RespostaServico& resposta) { LerRetInutCTe(resposta.resultado, retorno); });
    Inutilizacao.Msg = retorno.xMotivo;
    if (retorno.cStat == kInutilizacaoHomologada || retorno.cStat == kInutilizacaoJaHomologada) {
        Inutilizacao.XML_procInutCTe = MontarProcInutCTe(assinado, retorno.XML, versao);
        Inutilizacao.NomeArquivo = pasta + xml::SomenteDigitos(escrita.Id) + "-procInutCTe.xml";
        if (Configuracoes.Arquivos.Salvar) {
            GravarArquivo(Inutilizacao.NomeArquivo, Inutilizacao.XML_procInutCTe, {});
        }
    }
    log(ResumoInutilizacao(retorno));
    if (retorno.cStat != kInutilizacaoHomologada) {
        GerarException(Inutilizacao.Msg);
    }
    return true;
}

// ---- events ----

bool ComponenteCTe::EnviarEvento(std::int64_t idLote) {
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
            evento.chCTe = xml::SomenteDigitos(conhecimento->CTe.infCTe.Id);
        } else {
            const std::string chave = xml::SomenteDigitos(evento.chCTe);
            for (model::Conhecimento& candidato : Conhecimentos) {
                if (xml::SomenteDigitos(candidato.CTe.infCTe.Id) == chave) {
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
                if (!executarConsulta(ChaveParaConsulta(evento.chCTe))) {
                    GerarException(Consulta.Msg);
                }
                evento.detEvento.nProt = Consulta.protocolo.Protocolo;
            }
        }
    }

    EnvEvento = {};
    EventoItem& item = Eventos.Evento[0];
    const std::string chave = xml::SomenteDigitos(item.infEvento.chCTe);
    const bool epec = item.infEvento.tpEvento == TipoEvento::teEPEC;
    const ConfiguracoesCTe conf = confDoAutorizador(Configuracoes, xml::ChaveExtrairUF(chave),
                                                    modeloDaChave(chave), item.infEvento.tpAmb);
    const ServicoLocalizado servico = Tabela().LerServicoDeParams(
        conf, epec ? servico::RecepcaoEventoAN : servico::RecepcaoEvento, Schemas(),
        LayOutCTe::LayCTeEvento);
    const std::string versao = servico.VersaoDados();
    InfEvento copia = item.infEvento;
    copia.versaoEvento = versao;
    const EventoEscrito escrito =
        GerarEventoCTe(copia, versao, Configuracoes.Geral.VersaoDF == VersaoCTe::ve300,
                       opcoesGerador(Configuracoes.Geral));
    std::string assinado;
    try {
        SSL.NumeroSerie = Configuracoes.Certificados.NumeroSerie;
        assinado = std::string(SemDeclaracao(AssinarEvento(escrito.XML, SSL)));
    } catch (const std::exception& falha) {
        GerarException(fmt::format("Falha ao assinar o Envio de Evento \r\n{}", falha.what()));
    }
    try {
        std::string mensagem;
        const double numeroVersao = servico.Versao;
        const bool valido =
            ValidarXml(assinado,
                       Schemas().GerarNomeArqSchema(LayOutCTe::LayCTeEvento, numeroVersao),
                       mensagem) &&
            ValidarXml(
                DetalheDoEvento(assinado),
                Schemas().GerarNomeArqSchemaEvento(CodigoTipoEvento(copia.tpEvento), numeroVersao),
                mensagem);
        if (!valido) {
            log("Evento inválido: " + mensagem);  // the authority's answer decides
        }
    } catch (const xml::DFeException& falha) {
        GerarException(falha.what());
    }
    item.infEvento.Id = escrito.Id;
    item.infEvento.versaoEvento = versao;

    DestinoArquivo destino;
    destino.tipo = TipoArquivo::Evento;
    destino.CNPJ = item.infEvento.CNPJ;
    destino.modelo = modeloDaChave(chave);
    destino.data = platform::now();
    destino.literalEvento = std::to_string(CodigoTipoEvento(item.infEvento.tpEvento));
    const std::string pasta = PastaArquivo(Configuracoes, destino);
    PedidoServico pedido;
    pedido.URL = servico.URL;
    pedido.versaoDados = versao;
    pedido.cUF = Configuracoes.WebServices.UFCodigo();
    pedido.dadosMsg = assinado;
    pedido.prefixoArquivos = Eventos.idLote;
    pedido.pastaArquivos = pasta;
    pedido.envelopeEvento = true;
    RetEventoCTe& retorno = EnvEvento.EventoRetorno;
    chamarELer(
        kEvento, std::move(pedido), StatusCTe::stCTeEvento,
        [&](const RespostaServico& resposta) { LerRetEventoCTe(resposta.resultado, retorno); });
    EnvEvento.Msg = retorno.xMotivo;
    log(ResumoEvento(retorno));
    if (!eventoAceito(retorno.cStat)) {
        GerarException(EnvEvento.Msg);
    }
    for (RetInfEvento& resultado : retorno.retEvento) {
        if (resultado.chCTe != item.infEvento.chCTe) {
            continue;
        }
        RetInfEvento& destinoResultado = item.RetInfEvento;
        destinoResultado.tpAmb = resultado.tpAmb;
        destinoResultado.nProt = resultado.nProt;
        destinoResultado.dhRegEvento = resultado.dhRegEvento;
        destinoResultado.cStat = resultado.cStat;
        destinoResultado.xMotivo = resultado.xMotivo;
        destinoResultado.chCTe = resultado.chCTe;
        const std::string processado =
            MontarProcEventoCTe(assinado, 1, resultado.textoOriginal, versao);
        if (Configuracoes.Arquivos.Salvar) {
            const std::string nome =
                pasta + xml::SomenteDigitos(item.infEvento.Id) + "-procEventoCTe.xml";
            GravarArquivo(nome, processado, {});
            resultado.NomeArquivo = nome;
            destinoResultado.NomeArquivo = nome;
        }
        resultado.XML = xml::DecodificarEntidadesDocumento(processado);
        destinoResultado.XML = resultado.XML;
        break;
    }
    return true;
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
