#pragma once

#include "platform/ini_file.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace simulador {

// How the simulator answers one request of a service.
enum class ModoResposta {
    Normal,
    SemResposta,          // held past the client's time-out, never processed
    ProcessaSemResposta,  // processed in full (the CT-e authorised, the event registered), then
                          // held past the client's time-out: the answer is lost
    Http500,
    CorpoMalformado,
};

// Scenarios for tests and demonstrations, read from the file "cenario.ini" of the simulator's
// folder at every request, so a test may change them between two requests:
//
//   [Cenario]
//   Recibo105=5                    ; answers 105 before 104, for every receipt
//   TempoMedio=1                   ; tMed in seconds
//   CTeStatusServico=sem-resposta  ; per service (or "*"): normal, sem-resposta,
//                                  ; processa-sem-resposta, http-500, corpo-malformado
//   CTeRecepcaoSincV4=processa-sem-resposta:2  ; only the 2nd request to the service, counted
//                                              ; since the file's content last changed
//   [Rejeicoes]
//   <44-digit key>=217             ; the CT-e of that key is rejected with that code
//   [RejeicoesEvento]
//   <44-digit key>=631             ; an event for that key is rejected with that code
class Cenario {
  public:
    static Cenario Ler(const std::filesystem::path& pasta);

    int respostas105 = 0;
    int tempoMedio = 1;

    // The behaviour of the `pedido`-th request to the service (1 for the first).
    ModoResposta Modo(const std::string& servico, int pedido = 1) const;
    std::optional<int> Rejeicao(const std::string& chave) const;
    std::optional<int> RejeicaoEvento(const std::string& chave) const;

    // The file as read, to tell one scenario from the next.
    const std::string& texto() const { return texto_; }

  private:
    std::string ler(const char* secao, const std::string& chave) const;

    std::shared_ptr<const platform::IniFile> ini_;  // null when there is no file
    std::string texto_;
};

// Counts the requests to each service, from zero again whenever the scenario changes, so that
// a scenario may pick the Nth.
class ContagemPedidos {
  public:
    // The ordinal of this request at the service under that scenario (1 for the first).
    int Contar(const Cenario& cenario, const std::string& servico);

  private:
    std::mutex trava_;
    std::string cenario_;
    std::map<std::string, int> pedidos_;
};

}  // namespace simulador
