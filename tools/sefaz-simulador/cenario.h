#pragma once

#include "platform/ini_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace simulador {

// How the simulator answers one request of a service.
enum class ModoResposta { Normal, SemResposta, Http500, CorpoMalformado };

// Scenarios for tests and demonstrations, read from the file "cenario.ini" of the simulator's
// folder at every request, so a test may change them between two requests:
//
//   [Cenario]
//   Recibo105=5                    ; answers 105 before 104, for every receipt
//   TempoMedio=1                   ; tMed in seconds
//   CTeStatusServico=sem-resposta  ; per service (or "*"): normal, sem-resposta, http-500,
//                                  ; corpo-malformado
//   [Rejeicoes]
//   <44-digit key>=217             ; the CT-e of that key is rejected with that code
//   [RejeicoesEvento]
//   <44-digit key>=631             ; an event for that key is rejected with that code
class Cenario {
  public:
    static Cenario Ler(const std::filesystem::path& pasta);

    int respostas105 = 0;
    int tempoMedio = 1;

    ModoResposta Modo(const std::string& servico) const;
    std::optional<int> Rejeicao(const std::string& chave) const;
    std::optional<int> RejeicaoEvento(const std::string& chave) const;

  private:
    std::string ler(const char* secao, const std::string& chave) const;

    std::shared_ptr<const platform::IniFile> ini_;  // null when there is no file
};

}  // namespace simulador
