#pragma once

#include "cte/sefaz/certificate_data.h"
#include "cte/sefaz/password_source.h"

#include <openssl/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cte::sefaz {

// A loaded certificate with its private key, in memory only.
class Certificado {
  public:
    // Takes ownership of the key, the certificate and every certificate of `cadeia`.
    Certificado(EVP_PKEY* chave, X509* certificado, TipoCertificado tipo,
                std::filesystem::path arquivo, std::vector<X509*> cadeia = {});
    Certificado(const Certificado&) = delete;
    Certificado& operator=(const Certificado&) = delete;
    ~Certificado();

    const DadosCertificado& dados() const { return dados_; }
    EVP_PKEY* chave() const { return chave_; }
    X509* x509() const { return x509_; }
    // The authorities the file carried besides the certificate (intermediates, maybe the
    // root), presented with it so a server that knows only the root can verify it.
    const std::vector<X509*>& cadeia() const { return cadeia_; }
    const std::filesystem::path& arquivo() const { return arquivo_; }
    // The DER certificate in base64 on one line, as X509Certificate carries it.
    std::string base64() const;

  private:
    EVP_PKEY* chave_;
    X509* x509_;
    std::vector<X509*> cadeia_;
    std::filesystem::path arquivo_;
    DadosCertificado dados_;
};

// The company certificates: a folder of PKCS#12 files (".pfx" or ".p12"), found by the serial
// number of their certificate. A file named after the serial is tried first.
class RepositorioCertificados {
  public:
    explicit RepositorioCertificados(std::filesystem::path pasta, FontesSenha fontes = {});

    // QVCTE_PASTA_CERTIFICADOS when set, else Unidade + "/QV/CERT".
    static std::filesystem::path pastaPadrao();

    const std::filesystem::path& pasta() const { return pasta_; }

    // Throws DFeException with a Portuguese message naming the file: no serial, not found, a
    // wrong or missing password, a password file others may read, a token serial.
    std::shared_ptr<const Certificado> Carregar(const std::string& numeroSerie) const;

    // The certificates whose password is at hand without asking, for the user to pick from.
    std::vector<DadosCertificado> Listar() const;

    // Opens one PKCS#12 file with the given password (used by Carregar and the tools).
    static std::shared_ptr<const Certificado> AbrirPKCS12(const std::filesystem::path& arquivo,
                                                          std::string_view senha);

  private:
    std::vector<std::filesystem::path> arquivos() const;

    std::filesystem::path pasta_;
    FontesSenha fontes_;
};

}  // namespace cte::sefaz
