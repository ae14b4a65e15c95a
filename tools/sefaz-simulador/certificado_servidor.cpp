// The simulator's own TLS authority and loopback certificate, made once and kept.
#include "certificado_servidor.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace simulador {

namespace {

using Chave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificado = std::unique_ptr<X509, decltype(&X509_free)>;

void falhar(const std::string& oQue) {
    throw std::runtime_error("Não foi possível criar o certificado do simulador: " + oQue);
}

void extensao(X509* cert, X509* emissor, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (ext == nullptr || X509_add_ext(cert, ext, -1) != 1)
        falhar("extensão");
    X509_EXTENSION_free(ext);
}

Certificado emitir(EVP_PKEY* chave, const char* nome, X509* emissor, EVP_PKEY* chaveEmissor,
                   long serie) {
    Certificado cert(X509_new(), X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serie);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 365 * 5);
    X509_set_pubkey(cert.get(), chave);
    X509_NAME* sujeito = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(sujeito, "C", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(nome), -1, -1, 0);
    X509* doEmissor = emissor ? emissor : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(doEmissor));
    if (emissor == nullptr) {
        extensao(cert.get(), doEmissor, NID_basic_constraints, "critical,CA:TRUE");
        extensao(cert.get(), doEmissor, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        extensao(cert.get(), doEmissor, NID_basic_constraints, "critical,CA:FALSE");
        extensao(cert.get(), doEmissor, NID_key_usage, "critical,digitalSignature");
        extensao(cert.get(), doEmissor, NID_ext_key_usage, "serverAuth");
        extensao(cert.get(), doEmissor, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    extensao(cert.get(), doEmissor, NID_subject_key_identifier, "hash");
    if (X509_sign(cert.get(), chaveEmissor ? chaveEmissor : chave, EVP_sha256()) == 0)
        falhar("assinatura");
    return cert;
}

template <typename Escrever>
void gravar(const std::filesystem::path& arquivo, mode_t modo, Escrever escrever) {
    int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, modo);
    if (fd < 0)
        falhar(arquivo.string());
    FILE* f = ::fdopen(fd, "wb");
    bool ok = f != nullptr && escrever(f) == 1;
    if (f != nullptr)
        std::fclose(f);
    else
        ::close(fd);
    if (!ok)
        falhar(arquivo.string());
}

}  // namespace

CertificadoServidor PrepararCertificadoServidor(const std::filesystem::path& pasta) {
    CertificadoServidor arquivos{pasta / "servidor-ac.pem", pasta / "servidor.pem",
                                 pasta / "servidor-chave.pem"};
    if (std::filesystem::exists(arquivos.autoridade) &&
        std::filesystem::exists(arquivos.certificado) && std::filesystem::exists(arquivos.chave))
        return arquivos;
    std::filesystem::create_directories(pasta);
    Chave chaveAC(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Chave chave(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!chaveAC || !chave)
        falhar("chave");
    Certificado ac = emitir(chaveAC.get(), "Autoridade do simulador SEFAZ", nullptr, nullptr, 1);
    Certificado cert = emitir(chave.get(), "127.0.0.1", ac.get(), chaveAC.get(), 2);
    gravar(arquivos.chave, 0600, [&](FILE* f) {
        return PEM_write_PrivateKey(f, chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    gravar(arquivos.certificado, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    gravar(arquivos.autoridade, 0644, [&](FILE* f) { return PEM_write_X509(f, ac.get()); });
    return arquivos;
}

}  // namespace simulador
