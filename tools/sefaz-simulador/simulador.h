#pragma once

#include "certificado_servidor.h"

#include <filesystem>
#include <memory>
#include <string>

namespace simulador {

struct OpcoesSimulador {
    std::filesystem::path pasta;  // state, certificates, scenario, table
    std::filesystem::path
        autoridadeClientes;              // PEM: the authority client certificates must come from
    std::filesystem::path pastaSchemas;  // the official 3.00 schemas
    // The official 4.00 schemas; empty: "V400" beside the 3.00 folder.
    std::filesystem::path pastaSchemas400{};
    int porta = 0;                 // 0: a free port chosen by the system
    int segundosSemResposta = 30;  // how long a "sem-resposta" request is held
};

// The local stand-in for the state authorities: HTTPS on 127.0.0.1 with a client certificate
// required, SOAP 1.2 for every CT-e 3.00 and 4.00 service of the endpoint table. Addresses are
// https://127.0.0.1:<port>/<H|P>/<service>, the letter giving the environment and the service
// the layout (the 4.00 ones end in "V4"); the table file "CTeServicos.ini" written into the
// folder points every state at them. Stops when destroyed.
class Simulador {
  public:
    explicit Simulador(const OpcoesSimulador& opcoes);  // listening when it returns
    ~Simulador();
    Simulador(const Simulador&) = delete;
    Simulador& operator=(const Simulador&) = delete;

    int porta() const;
    std::string url(std::string_view servico, char ambiente = 'H') const;
    const CertificadoServidor& certificado() const;
    std::filesystem::path tabelaServicos() const;  // for IniServicos

    void Parar();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The built-in endpoint table with every address replaced by the simulator's, and the 4.00
// services added to every section.
std::string TabelaServicosDoSimulador(int porta);

}  // namespace simulador
