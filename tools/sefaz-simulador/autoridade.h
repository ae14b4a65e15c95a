#pragma once

#include "cenario.h"
#include "estado_autoridade.h"

#include <libxml/tree.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace simulador {

// One request as the authority sees it after the SOAP layer.
struct Requisicao {
    std::string servico;          // the endpoint table's service name: "CTeStatusServico", ...
    int tpAmb = 2;                // of the address: 1 production, 2 homologation
    int cUF = 0;                  // of the SOAP header
    xmlNodePtr dados = nullptr;   // the message inside cteDadosMsg
    std::string cnpjCertificado;  // of the client certificate
};

struct Resposta {
    std::string elementoResultado;  // "cteStatusServicoCTResult"
    std::string servicoWsdl;        // "CteStatusServico"
    std::string documento;          // the answer document
};

// The behaviour of a state authority for the CT-e 3.00 services: request schema and
// signature checks, the key's check digit, the emitter against the client certificate, the
// environment, duplicates; receipts, protocols and dates.
class Autoridade {
  public:
    Autoridade(std::filesystem::path pasta, std::filesystem::path pastaSchemas,
               std::string autoridadeClientesPEM);

    // Throws std::invalid_argument for a service the table does not list.
    Resposta Atender(const Requisicao& requisicao);
    const std::filesystem::path& pasta() const { return pasta_; }

  private:
    struct Protocolo;
    std::string status(const Requisicao& r, const Cenario& c);
    std::string recepcao(const Requisicao& r, const Cenario& c);
    std::string retRecepcao(const Requisicao& r, const Cenario& c);
    std::string recepcaoOS(const Requisicao& r, const Cenario& c);
    std::string consulta(const Requisicao& r);
    std::string inutilizacao(const Requisicao& r);
    std::string evento(const Requisicao& r, const Cenario& c);

    Protocolo autorizar(xmlNodePtr cte, const std::string& recibo, const Requisicao& r,
                        const Cenario& c);
    std::optional<std::string> falhaSchema(xmlNodePtr mensagem, const char* schema) const;
    bool assinaturaValida(xmlNodePtr elemento) const;
    std::string novoProtocolo(int cUF);

    std::filesystem::path pasta_;
    std::filesystem::path pastaSchemas_;
    std::string autoridadeClientesPEM_;
    std::mutex trava_;
    EstadoAutoridade estado_;
};

// The answer text of a status code as the authorities word it.
std::string MotivoDoStatus(int cStat);

}  // namespace simulador
