#pragma once

#include <optional>

#include "cte/sefaz/certificate_store.h"
#include "platform/date_time.h"
#include "run/configuracao.h"
#include "run/execucao.h"
#include "ui/port/message_window.h"

namespace run {

// Where the company certificate's end of validity comes from (the certificate store in the
// program, a fixed date in tests); nothing when no certificate is known.
class ValidadeCertificado {
  public:
    virtual ~ValidadeCertificado() = default;
    virtual std::optional<platform::TDateTime> DataVenc() const = 0;
};

// The certificate the configuration names (SerieCertificado, read when asked), as the store
// lists it.
class CertificadoDoRepositorio final : public ValidadeCertificado {
  public:
    CertificadoDoRepositorio(const cte::sefaz::RepositorioCertificados& repositorio,
                             const Configuracao& configuracao)
        : repositorio_(repositorio), configuracao_(configuracao) {}
    std::optional<platform::TDateTime> DataVenc() const override;

  private:
    const cte::sefaz::RepositorioCertificados& repositorio_;
    const Configuracao& configuracao_;
};

// Shows "Certificado Digital vencendo em: dd/mm/yyyy" when the certificate expires within
// `diasAviso` days of `hoje` (dates only; an expired one as well). Returns whether it did, so
// the main window can turn its certificate date red.
bool AvisoVencimentoCertificado(const ValidadeCertificado& certificado, int diasAviso,
                                platform::TDateTime hoje, ui::MessageWindow& mensagens);

// The run's form: its certificate, AvisoVencCertificado and today's date; nothing without a
// certificate.
bool AvisoVencimentoCertificado(Execucao& execucao);

}  // namespace run
