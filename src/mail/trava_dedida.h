#pragma once

#include <optional>
#include <string>

// One mailer per company: an exclusive lock on "CTe/DEDida.lock" of the company folder, held
// while the mailer runs and released by the system when it ends, however it ends.
namespace mail {

class TravaDEDida {
  public:
    // The lock, or none when another mailer holds it. `caminhoEmpresa` ends with a separator.
    // Throws std::runtime_error when the lock file cannot be opened.
    static std::optional<TravaDEDida> adquirir(const std::string& caminhoEmpresa);
    // Whether a mailer holds the company's lock now.
    static bool emExecucao(const std::string& caminhoEmpresa);

    TravaDEDida(TravaDEDida&& outra) noexcept;
    TravaDEDida& operator=(TravaDEDida&&) = delete;
    ~TravaDEDida();

  private:
    explicit TravaDEDida(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace mail
