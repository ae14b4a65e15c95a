#pragma once

#include "cenario.h"
#include "estado_autoridade.h"

#include <libxml/tree.h>

#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace simulador {

// One request as the authority sees it after the SOAP layer.
struct Requisicao {
    std::string servico;          // of the address: "CTeStatusServico", "CTeConsultaV4", ...
    std::string versao = "3.00";  // the layout the address speaks
    int tpAmb = 2;                // of the address: 1 production, 2 homologation
    int cUF = 0;                  // of the SOAP header (3.00); of the message (4.00)
    xmlNodePtr dados = nullptr;   // the message inside cteDadosMsg
    std::string cnpjCertificado;  // of the client certificate
    // A rule of the message as a whole already broken (size, version, form of the data area):
    // the service answers it before its own rules.
    std::optional<int> rejeicao;
};

// The behaviour of a state authority for the CT-e 3.00 and 4.00 services: the rules of the
// taxpayer's manual that a client can break, each answered with its code (README.md lists
// them), receipts, protocols and dates. Both layouts share one store.
class Autoridade {
  public:
    Autoridade(std::filesystem::path pasta, std::filesystem::path pastaSchemas,
               std::filesystem::path pastaSchemas400, std::string autoridadeClientesPEM);

    // The answer document. Throws std::invalid_argument for a service the table does not list.
    std::string Atender(const Requisicao& requisicao);
    const std::filesystem::path& pasta() const { return pasta_; }

  private:
    struct Protocolo;
    std::string status(const Requisicao& r, const Cenario& c);
    std::string recepcao(const Requisicao& r, const Cenario& c);
    std::string retRecepcao(const Requisicao& r, const Cenario& c);
    std::string recepcaoSincrona(const Requisicao& r, const Cenario& c);
    std::string consulta(const Requisicao& r);
    std::string inutilizacao(const Requisicao& r);
    std::string evento(const Requisicao& r, const Cenario& c);

    Protocolo autorizar(xmlNodePtr cte, const std::string& recibo, const Requisicao& r,
                        const Cenario& c);
    int regraDoConhecimento(xmlNodePtr cte, const Requisicao& r, const Cenario& c,
                            std::string& complemento);
    int regraDoEvento(xmlNodePtr inf, const Requisicao& r, const Cenario& c,
                      const std::optional<CTeAutorizado>& cte);
    // The schema named without its version ("consSitCTe"), of the request's layout.
    std::optional<std::string> falhaSchema(xmlNodePtr mensagem, std::string_view schema,
                                           const Requisicao& r) const;
    bool assinaturaValida(xmlNodePtr elemento) const;
    std::string novoProtocolo(int cUF);

    std::filesystem::path pasta_;
    std::filesystem::path pastaSchemas_;
    std::filesystem::path pastaSchemas400_;
    std::string autoridadeClientesPEM_;
    std::mutex trava_;
    EstadoAutoridade estado_;
    std::time_t agora_ = 0;  // the authority's clock for the request being answered
};

// The answer text of a status code as the authorities word it in that layout.
std::string MotivoDoStatus(int cStat, std::string_view versao = "3.00");

}  // namespace simulador
