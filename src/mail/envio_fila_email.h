#pragma once

#include <functional>
#include <set>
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
    bool tentouAlgo() const { return enviados + falhas > 0; }
};

class EnvioFilaEmail {
  public:
    using Enviar = std::function<void(const MailMessage&)>;

    // `caminhoEmpresa` ends with a separator; `remetente` is the sender's address; `enviar`
    // throws when the server did not accept the message.
    EnvioFilaEmail(db::Backend& banco, std::string caminhoEmpresa, std::string remetente,
                   Enviar enviar, const LogDEDida& log);

    // One pass over both queues. A row that failed is logged with its reason and left pending;
    // it is not tried again by this object, so the next mailer run retries it.
    ResultadoPassagem passar();

  private:
    struct Item;
    void enviarItem(const Item& item, ResultadoPassagem& resultado);
    void passarConhecimentos(ResultadoPassagem& resultado);
    void passarCartas(ResultadoPassagem& resultado);

    db::Backend& banco_;
    std::string caminhoEmpresa_;
    std::string remetente_;
    Enviar enviar_;
    const LogDEDida& log_;
    std::set<std::string> falharam_;
};

}  // namespace mail
