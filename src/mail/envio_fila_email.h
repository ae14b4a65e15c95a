#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "db/backend.h"
#include "mail/log_dedida.h"
#include "mail/smtp_client.h"

// The mailer's work: the pending rows of CTEENV (the CT-e's XML and DACTE, or for a cancelled
// CT-e its XML and the cancellation notice) and of CCEENV (the letter's XML and PDF), each
// mailed to its addresses and marked only once the server accepted the message.
namespace mail {

struct ResultadoPassagem {
    int enviados = 0;
    int falhas = 0;
    int novos = 0;  // rows tried for the first time by this object
    // Whether the queue had something new: a row sent or seen for the first time.
    bool tentouAlgo() const { return enviados + novos > 0; }
};

class EnvioFilaEmail {
  public:
    using Enviar = std::function<void(const MailMessage&)>;

    // `caminhoEmpresa` ends with a separator; `remetente` is the sender's address; `enviar`
    // throws when the server did not accept the message; a row that failed is tried again
    // after `novaTentativa`.
    EnvioFilaEmail(db::Backend& banco, std::string caminhoEmpresa, std::string remetente,
                   Enviar enviar, const LogDEDida& log, std::chrono::milliseconds novaTentativa);

    // One pass over both queues. A row that failed is logged with its reason and left pending
    // for a later try (a file still being written, a server back later).
    ResultadoPassagem passar();

  private:
    struct Item;
    bool aguardaNovaTentativa(const std::string& marca) const;
    void falhou(const Item& item, const std::string& motivo, ResultadoPassagem& resultado);
    void enviarItem(const Item& item, ResultadoPassagem& resultado);
    void erroDeLeitura(const std::string& texto);
    void passarConhecimentos(ResultadoPassagem& resultado);
    void passarCartas(ResultadoPassagem& resultado);

    db::Backend& banco_;
    std::string caminhoEmpresa_;
    std::string remetente_;
    Enviar enviar_;
    const LogDEDida& log_;
    std::chrono::milliseconds novaTentativa_;
    std::map<std::string, std::chrono::steady_clock::time_point> falharam_;
    std::string ultimoErroLeitura_;  // logged once, not at every pass
};

}  // namespace mail
