#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// One bill of lading held by one run for the whole of its operation, so that two runs on the
// same bill (a double click in the ERP) never both send it or record its outcome. The lock is
// a byte-range lock on a file of the bill in the company's CTe/Bloqueios folder: it goes with
// the process, so a run that dies never leaves the bill held.
namespace run {

// How long a run waits for the bill: QVCTE_ESPERA_CONHECIMENTO seconds, else 20.
std::chrono::milliseconds esperaBloqueioConhecimento();

class BloqueioConhecimento {
  public:
    BloqueioConhecimento() = default;
    BloqueioConhecimento(BloqueioConhecimento&& outro) noexcept;
    BloqueioConhecimento& operator=(BloqueioConhecimento&& outro) noexcept;
    BloqueioConhecimento(const BloqueioConhecimento&) = delete;
    BloqueioConhecimento& operator=(const BloqueioConhecimento&) = delete;
    ~BloqueioConhecimento();

    // Waits up to `espera` for the bill (`aoEsperar` is called once when it has to wait);
    // throws BloqueioOcupado with the message for the clerk when another run keeps it,
    // std::runtime_error when the lock file cannot be made. A bill without number holds
    // nothing, and so does a bill this process holds already (the lot of the run's own bill).
    static BloqueioConhecimento adquirir(const std::string& caminhoEmpresa, std::string_view numero,
                                         std::string_view serie, std::chrono::milliseconds espera,
                                         const std::function<void()>& aoEsperar = {});

    bool ativo() const { return descritor_ >= 0; }

  private:
    BloqueioConhecimento(int descritor, std::string arquivo)
        : descritor_(descritor), arquivo_(std::move(arquivo)) {}
    void liberar();

    int descritor_ = -1;
    std::string arquivo_;
};

class BloqueioOcupado : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "O conhecimento <número> série <série> está sendo processado ..." as the clerk reads it.
std::string mensagemConhecimentoOcupado(std::string_view numero, std::string_view serie);

}  // namespace run
