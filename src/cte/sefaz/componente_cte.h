#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cte/model/conhecimentos.h"
#include "cte/sefaz/chamada_servico.h"
#include "cte/sefaz/configuracoes_cte.h"
#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/evento_cte.h"
#include "cte/sefaz/pausa.h"
#include "cte/sefaz/retorno_evento_cte.h"
#include "cte/sefaz/schema_names.h"
#include "cte/sefaz/servico_consulta.h"
#include "cte/sefaz/servico_inutilizacao.h"
#include "cte/sefaz/servico_recepcao.h"
#include "cte/sefaz/servico_retorno_recepcao.h"
#include "cte/sefaz/servico_status.h"
#include "cte/sefaz/soap_transport.h"
#include "cte/sefaz/tabela_servicos.h"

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

// What each service of the last call left, for the callers that read the details.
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
    // polls the receipt; true when at least one CT-e was authorised. With `imprimir` each
    // authorised CT-e then goes to the DACTE renderer.
    bool Enviar(std::string_view lote, bool imprimir = false);
    bool ConsultarStatusServico();                  // true for 107
    bool ConsultarRecibo(std::string_view recibo);  // true for 104
    // With a key the held list is emptied first; without one each held CT-e is consulted.
    bool Consultar(std::string_view chave = {});
    bool Inutilizar(std::string_view cnpj, std::string_view justificativa, int ano, int serie,
                    int numeroInicial, int numeroFinal);
    // The lot identifier may be wider than 32 bits (EPEC takes one from the date and time).
    bool EnviarEvento(std::int64_t idLote);

    // Loads a stored event or processed event as a new item of the event list.
    bool LerEventoDeTexto(std::string_view texto);

    ResultadoStatusServico StatusServico;
    ResultadoRecepcao Recepcao;
    ResultadoRetRecepcao RetRecepcao;
    ResultadoRecibo Recibo;
    ResultadoConsulta Consulta;
    ResultadoInutilizacao Inutilizacao;
    ResultadoEvento EnvEvento;

    // The endpoint table, loaded once (IniServicos when it exists).
    const TabelaServicos& Tabela();
    NomesSchema& Schemas();

    [[noreturn]] void GerarException(const std::string& mensagem);

  private:
    RespostaServico chamar(const DescricaoServico& descricao, PedidoServico pedido,
                           StatusCTe status);
    // Calls the service and reads its answer with `ler`; any failure of either becomes the
    // component's error, the text after `prefixoErro` and a line break.
    void chamarELer(const DescricaoServico& descricao, PedidoServico pedido, StatusCTe status,
                    const std::function<void(const RespostaServico&)>& ler,
                    std::string_view prefixoErro = {});
    TransporteSoap& transporte();
    void assinarEValidar();
    bool enviarLote(std::string_view lote);
    bool enviarCTeOS(std::string_view lote);
    bool executarConsulta(const std::string& chave);
    RetConsReciCTe consultarRecibo(const std::string& recibo, const std::string& versao,
                                   const std::string& url, int cUF);
    void gravarProcessado(model::Conhecimento& conhecimento);
    std::string pastaCTe(const model::Conhecimento& conhecimento) const;
    void log(std::string_view linha) const;

    StatusCTe status_ = StatusCTe::stCTeIdle;
    std::unique_ptr<TransporteSoap> transporte_;
    std::unique_ptr<Pausa> pausa_;
    std::optional<TabelaServicos> tabela_;
    std::unique_ptr<NomesSchema> schemas_;
};

}  // namespace cte::sefaz
