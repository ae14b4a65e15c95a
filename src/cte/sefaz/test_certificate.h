#pragma once

#include <filesystem>
#include <string>

namespace cte::sefaz {

// A throw-away certificate authority and an A1 certificate issued by it, shaped like an
// ICP-Brasil company certificate (CN "NAME:CNPJ", the CNPJ otherName), for tests and demos.
struct PedidoCertificadoTeste {
    std::string CNPJ;
    std::string RazaoSocial;
    int diasValidade = 365;  // negative: expired that many days ago
    std::filesystem::path pasta;
    // Issued by an intermediate authority under the root, as ICP-Brasil certificates are; the
    // file then carries the intermediate, and arquivoAC holds the root only.
    bool comIntermediaria = false;
};

struct CertificadoTeste {
    std::string NumeroSerie;
    std::filesystem::path arquivoPFX;    // <serial>.pfx
    std::filesystem::path arquivoSenha;  // <serial>.senha, mode 0600, random password
    std::filesystem::path arquivoAC;     // <serial>-ac.pem, the authority's certificate
};

// Throws DFeException when a file cannot be written (existing files are never overwritten).
CertificadoTeste CriarCertificadoTeste(const PedidoCertificadoTeste& pedido);

}  // namespace cte::sefaz
