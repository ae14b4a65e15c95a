#pragma once

#include <filesystem>

namespace simulador {

struct CertificadoServidor {
    std::filesystem::path autoridade;  // PEM of the authority clients must trust (ArquivoCAs)
    std::filesystem::path certificado;
    std::filesystem::path chave;  // mode 0600
};

// The server's TLS identity in the folder: an authority of its own and a certificate for
// 127.0.0.1 and localhost issued by it. Made on first use and kept for later runs.
CertificadoServidor PrepararCertificadoServidor(const std::filesystem::path& pasta);

}  // namespace simulador
