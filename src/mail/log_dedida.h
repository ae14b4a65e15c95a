#pragma once

#include <string>
#include <string_view>

// The mailer's log, "CTe/LogCTe/DEDida.txt" of the company: one dated line per event, so that
// support can tell what was sent, what is waiting and why.
namespace mail {

inline constexpr std::string_view kArquivoLogDEDida = "CTe/LogCTe/DEDida.txt";

class LogDEDida {
  public:
    // `caminhoEmpresa`: the company folder with a trailing separator.
    explicit LogDEDida(std::string caminhoEmpresa);

    // Appends "dd/mm/yyyy hh:nn:ss " + the line. A log that cannot be written goes to standard
    // error instead, never stopping the mail.
    void escrever(std::string_view linha) const;

  private:
    std::string caminhoEmpresa_;
};

}  // namespace mail
