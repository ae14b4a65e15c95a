#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cte/model/conhecimentos.h"
#include "cte/sefaz/chamada_servico.h"
#include "cte/sefaz/configuracoes_cte.h"
#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/evento_cte.h"
#include "cte/sefaz/falha_servico.h"
#include "cte/sefaz/gerador_evento_cte.h"
#include "cte/sefaz/pausa.h"
#include "cte/sefaz/retorno_evento_cte.h"
#include "cte/sefaz/schema_names.h"
#include "cte/sefaz/servico_consulta.h"
#include "cte/sefaz/servico_inutilizacao.h"
#include "cte/sefaz/servico_recepcao.h"
#include "cte/sefaz/servico_retorno_recepcao.h"
#include "cte/sefaz/servico_status.h"
#include "cte/sefaz/tabela_servicos.h"
#include "cte/sefaz/transporte_soap.h"

namespace cte::sefaz {

enum class StatusCTe {
    stCTeIdle,
    stCTeStatusServico,
    stCTeRecepcao,
    stCTeRetRecepcao,
    stCTeConsulta,
    stCTeInutilizacao,
    stCTeRecibo,
    stCTeEvento,
};

// What each service answered. A service that fails raises FalhaServico of its result, holding
// what the answer had said by then.
struct ResultadoStatusServico {
    RetConsStatServ retorno;
    std::string Msg;
};
struct ResultadoRecepcao {
    std::string Lote;
    RetEnvCTe retorno;
    std::string Msg;
};
struct ResultadoRetRecepcao {
    std::string Recibo;
    RetConsReciCTe retorno;
    ResultadoProtocolos protocolos;  // ChaveCTe, Protocolo and cStat of the first protocol
    std::string Msg;
};
// A send: the submission's answer and, for a model 57 lot, the polling of its receipt (left
// empty for a CT-e OS, answered at once).
struct ResultadoEnvio {
    ResultadoRecepcao recepcao;
    ResultadoRetRecepcao retRecepcao;
};
struct ResultadoRecibo {
    std::string Recibo;
    RetConsReciCTe retorno;
    std::string Msg;
};
struct ResultadoConsulta {
    std::string CTeChave;
    RetConsSitCTe retorno;        // protCTe, retCancCTe and procEventoCTe of the answer
    ProtocoloConsulta protocolo;  // Protocolo and DhRecbto
    std::string RetCTeDFe;
    std::string Msg;
};
struct ResultadoInutilizacao {
    PedidoInutilizacao pedido;
    std::string ID;
    RetInutCTe retorno;
    std::string XML_procInutCTe;
    std::string NomeArquivo;
    std::string Msg;
};
struct ResultadoEvento {
    RetEventoCTe EventoRetorno;
    std::string Msg;
};

// The first event of the list on its way: written for its service, then signed.
struct EventoPreparado {
    ServicoLocalizado servico;
    std::string versao;  // the service's data version
    EventoEscrito escrito;
    std::string assinado;  // without the XML declaration; empty until signed
    std::string pasta;     // where its files go
};

// The CT-e component: its configuration, the documents and events it holds, the company
// certificate and every exchange with the authority. Failures go through one error path:
// "ERRO: " + message is logged, then DFeException is raised with the message.
class ComponenteCTe {
  public:
    explicit ComponenteCTe(RepositorioCertificados repositorio);
    ~ComponenteCTe();
    ComponenteCTe(const ComponenteCTe&) = delete;
    ComponenteCTe& operator=(const ComponenteCTe&) = delete;

    ConfiguracoesCTe Configuracoes;
    model::Conhecimentos Conhecimentos;
    EventoCTe Eventos;
    DFeSSL SSL;

    std::function<void(std::string_view linha)> OnGerarLog;
    // The DACTE renderer, when one is attached: prints one authorised CT-e.
    std::function<void(const model::Conhecimento&)> ImprimirDACTE;

    // The HTTPS transport unless another is handed in (tests, the simulator).
    void DefinirTransporte(std::unique_ptr<TransporteSoap> transporte);
    void DefinirPausa(std::unique_ptr<Pausa> pausa);

    StatusCTe Status() const { return status_; }

    // Sends every held CT-e as one lot (model 67: the one CT-e OS, answered at once) and
    // polls the receipt; returns when at least one CT-e was authorised. Layout 4.00 sends the
    // one held CT-e synchronously and fills the same fields (no receipt). With `imprimir` each
    // authorised CT-e then goes to the DACTE renderer.
    ResultadoEnvio Enviar(std::string_view lote, bool imprimir = false);
    ResultadoStatusServico ConsultarStatusServico();
    // Layout 4.00 has no receipt query: says so.
    ResultadoRecibo ConsultarRecibo(std::string_view recibo);
    // With a key the held list is emptied first; without one each held CT-e is consulted and
    // the last one's answer is returned.
    ResultadoConsulta Consultar(std::string_view chave = {});
    // Layout 4.00 has no voiding service: says so.
    ResultadoInutilizacao Inutilizar(std::string_view cnpj, std::string_view justificativa, int ano,
                                     int serie, int numeroInicial, int numeroFinal);
    // The lot identifier may be wider than 32 bits (EPEC takes one from the date and time).
    // Runs the steps below in order.
    ResultadoEvento EnviarEvento(std::int64_t idLote);

    // The event send's steps. Preparing completes every event of the list from the held CT-e
    // (sequence, environment, key, CNPJ, the protocol a cancellation needs) and writes the
    // first one for its service.
    EventoPreparado PrepararEvento(std::int64_t idLote);
    void AssinarEvento(EventoPreparado& evento);
    // Schema problems are logged only: the authority's answer decides.
    void ValidarEvento(const EventoPreparado& evento);
    // Accepted lots only (134, 135, 136); the first event takes its Id and version.
    ResultadoEvento TransmitirEvento(const EventoPreparado& evento);
    // The answer for the first event's key goes into the event and its processed event is
    // kept (XML and file).
    void AplicarRetornoEvento(const EventoPreparado& evento, ResultadoEvento& resultado);

    // Loads a stored event or processed event as a new item of the event list.
    bool LerEventoDeTexto(std::string_view texto);

    // The endpoint table, loaded once (IniServicos when it exists).
    const TabelaServicos& Tabela();
    NomesSchema& Schemas();

    [[noreturn]] void GerarException(const std::string& mensagem);

  private:
    RespostaServico chamar(const DescricaoServico& descricao, PedidoServico pedido,
                           StatusCTe status);
    // Calls the service and reads its answer with `ler`, which tells whether it found the
    // answer; any failure of either, an answer not found included, becomes the component's
    // error, the text after `prefixoErro` and a line break.
    void chamarELer(const DescricaoServico& descricao, PedidoServico pedido, StatusCTe status,
                    const std::function<bool(const RespostaServico&)>& ler,
                    std::string_view prefixoErro = {});
    TransporteSoap& transporte();
    void assinarEValidar();
    void enviar(std::string_view lote, bool imprimir, ResultadoEnvio& resultado);
    void enviarLote(std::string_view lote, ResultadoEnvio& resultado);
    void enviarCTeOS(std::string_view lote, ResultadoRecepcao& resultado);
    void enviarSincrono(std::string_view lote, ResultadoEnvio& resultado);
    void executarConsulta(const std::string& chave, ResultadoConsulta& resultado);
    void consultarStatusServico(ResultadoStatusServico& resultado);
    void consultarRecibo(std::string_view recibo, ResultadoRecibo& resultado);
    void inutilizar(std::string_view cnpj, std::string_view justificativa, int ano, int serie,
                    int numeroInicial, int numeroFinal, ResultadoInutilizacao& resultado);
    void transmitirEvento(const EventoPreparado& evento, ResultadoEvento& resultado);
    RetConsReciCTe consultarReciboDoLote(const std::string& recibo, const std::string& versao,
                                         const std::string& url, int cUF);
    void gravarProcessado(model::Conhecimento& conhecimento);
    std::string pastaCTe(const model::Conhecimento& conhecimento) const;
    void log(std::string_view linha) const;
    bool leiaute400() const;

    StatusCTe status_ = StatusCTe::stCTeIdle;
    // The keys the last lot's answer gave protocols for: their earlier outcome is not the
    // next send's.
    std::vector<std::string> chavesDoUltimoLote_;
    std::unique_ptr<TransporteSoap> transporte_;
    std::unique_ptr<Pausa> pausa_;
    std::optional<TabelaServicos> tabela_;
    std::unique_ptr<NomesSchema> schemas_;
};

}  // namespace cte::sefaz
