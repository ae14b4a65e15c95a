// Warns when the company certificate is close to expiring, so the main window flags it.
#include "run/aviso_certificado.h"

#include <cmath>
#include <string>

namespace run {

// Only the configured serial is normalized, so the repository has to list its serials in that same
// form to match. The first match wins.
std::optional<platform::TDateTime> CertificadoDoRepositorio::DataVenc() const {
    const std::string serie = cte::sefaz::NormalizarNumeroSerie(configuracao_.SerieCertificado);
    if (serie.empty()) {
        return std::nullopt;
    }
    for (const cte::sefaz::DadosCertificado& dados : repositorio_.Listar()) {
        if (dados.NumeroSerie == serie) {
            return dados.DataVenc;
        }
    }
    return std::nullopt;
}

bool AvisoVencimentoCertificado(const ValidadeCertificado& certificado, int diasAviso,
                                platform::TDateTime hoje, ui::MessageWindow& mensagens) {
    const std::optional<platform::TDateTime> dataVenc = certificado.DataVenc();
    if (!dataVenc) {
        return false;
    }
    // Dropping the time of day makes whole days count: with a limit of 30, 45000.1 to 45030.9 is
    // 30 days and warns, though the raw difference is 30.8. An expired certificate gives a
    // negative difference, which also warns for a limit of zero or more.
    const double vencimento = std::floor(*dataVenc);
    if (vencimento - std::floor(hoje) > diasAviso) {
        return false;
    }
    mensagens.informacao("Certificado Digital vencendo em: " +
                         platform::formatDateTime("dd/mm/yyyy", vencimento));
    return true;
}

bool AvisoVencimentoCertificado(Execucao& execucao) {
    if (execucao.certificado == nullptr) {
        return false;
    }
    // The clock's time of day does no harm, as the other overload compares dates only.
    return AvisoVencimentoCertificado(*execucao.certificado,
                                      execucao.configuracao.AvisoVencCertificado,
                                      execucao.logEventos.relogio()->now(), execucao.ui.mensagens);
}

}  // namespace run
