#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace simulador {

struct CTeAutorizado {
    std::string chave;
    std::string protocolo;  // the protCTe element
    bool cancelado = false;
    std::string recibo;  // of the lot it came in; blank for a synchronous CT-e OS
    std::string dhEmi;   // of its ide
};

struct EventoRegistrado {
    std::string chave;
    std::string procEvento;  // the signed event followed by the answer that registered it
};

// What the authority remembers, in an SQLite file in the simulator's folder, so that a
// consultation after a restart still finds the CT-e.
class EstadoAutoridade {
  public:
    explicit EstadoAutoridade(const std::filesystem::path& pasta);
    ~EstadoAutoridade();
    EstadoAutoridade(const EstadoAutoridade&) = delete;
    EstadoAutoridade& operator=(const EstadoAutoridade&) = delete;

    // The next value of a named sequence (receipts, protocols), starting at 1.
    long long Proximo(const std::string& sequencia);

    std::optional<CTeAutorizado> BuscarCTe(const std::string& chave);
    // Another CT-e with the same emitter, model, series and number.
    std::optional<CTeAutorizado> MesmoNumero(const std::string& chave);
    void GuardarCTe(const std::string& chave, const std::string& recibo,
                    const std::string& protocolo, const std::string& dhEmi);
    void MarcarCancelado(const std::string& chave);

    void GuardarRecibo(const std::string& recibo, int tpAmb, const std::string& protocolos);
    // The protocols of the receipt and how many times it was queried before.
    std::optional<std::pair<std::string, int>> ConsultarRecibo(const std::string& recibo,
                                                               int tpAmb);

    bool EventoExiste(const std::string& chave, const std::string& tpEvento,
                      const std::string& nSeq);
    void GuardarEvento(const std::string& chave, const std::string& tpEvento,
                       const std::string& nSeq, const std::string& procEvento);
    std::vector<std::string> Eventos(const std::string& chave);
    // The EPEC registered for the same emitter, model, series and number.
    std::optional<EventoRegistrado> EPECDoNumero(const std::string& chave);

    // False when a voided range of the same emitter, model, series and year overlaps.
    bool GuardarInutilizacao(const std::string& cnpj, const std::string& modelo,
                             const std::string& serie, const std::string& ano, long long inicio,
                             long long fim);

  private:
    class Comando;
    void executar(const char* sql);

    sqlite3* banco_ = nullptr;
};

}  // namespace simulador
