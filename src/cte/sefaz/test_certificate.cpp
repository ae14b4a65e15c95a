// Makes a throw-away authority and company certificate for tests and demos.
#include "cte/sefaz/test_certificate.h"

#include "cte/sefaz/base64.h"
#include "cte/sefaz/certificate_data.h"
#include "cte/sefaz/secret_text.h"
#include "cte/xml/dfe_exception.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <memory>

namespace cte::sefaz {

namespace {

using xml::DFeException;

template <typename T, void (*Liberar)(T*)>
struct Liberador {
    void operator()(T* p) const { Liberar(p); }
};
using Chave = std::unique_ptr<EVP_PKEY, Liberador<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Liberador<X509, X509_free>>;

constexpr long kDia = 24L * 60 * 60;

void exigir(bool ok, const char* passo) {
    if (!ok) {
        throw DFeException(std::string("Falha ao criar o certificado de teste: ") + passo);
    }
}

Chave novaChaveRSA() {
    Chave chave(EVP_RSA_gen(2048));
    exigir(chave != nullptr, "chave RSA");
    return chave;
}

void nome(X509_NAME* destino, const std::string& cn) {
    // Added from the least specific part, so the CN is written first in the usual form.
    X509_NAME_add_entry_by_txt(destino, "C", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(destino, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("ICP-Brasil"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(destino, "OU", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Teste QV"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(destino, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
}

void extensao(X509* certificado, X509* emissor, int nid, const char* valor) {
    X509V3_CTX contexto;
    X509V3_set_ctx(&contexto, emissor, certificado, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &contexto, nid, valor);
    exigir(ext != nullptr, "extensão");
    X509_add_ext(certificado, ext, -1);
    X509_EXTENSION_free(ext);
}

void numeroSerieAleatorio(X509* certificado) {
    unsigned char bytes[16];
    exigir(RAND_bytes(bytes, sizeof bytes) == 1, "número de série");
    bytes[0] = static_cast<unsigned char>((bytes[0] & 0x7F) | 0x40);  // positive, full length
    BIGNUM* numero = BN_bin2bn(bytes, sizeof bytes, nullptr);
    BN_to_ASN1_INTEGER(numero, X509_get_serialNumber(certificado));
    BN_free(numero);
}

Cert novoCertificado(EVP_PKEY* chave, const std::string& cn, long inicio, long fim) {
    Cert certificado(X509_new());
    X509_set_version(certificado.get(), 2);
    numeroSerieAleatorio(certificado.get());
    X509_gmtime_adj(X509_getm_notBefore(certificado.get()), inicio);
    X509_gmtime_adj(X509_getm_notAfter(certificado.get()), fim);
    X509_set_pubkey(certificado.get(), chave);
    nome(X509_get_subject_name(certificado.get()), cn);
    return certificado;
}

// The ICP-Brasil otherName carrying the company's CNPJ, as an OCTET STRING.
void nomeAlternativoCNPJ(X509* certificado, const std::string& cnpj) {
    GENERAL_NAMES* nomes = GENERAL_NAMES_new();
    GENERAL_NAME* nomeCNPJ = GENERAL_NAME_new();
    ASN1_OCTET_STRING* valor = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(valor, reinterpret_cast<const unsigned char*>(cnpj.data()),
                          static_cast<int>(cnpj.size()));
    ASN1_TYPE* tipo = ASN1_TYPE_new();
    ASN1_TYPE_set(tipo, V_ASN1_OCTET_STRING, valor);
    GENERAL_NAME_set0_othername(nomeCNPJ, OBJ_txt2obj("2.16.76.1.3.3", 1), tipo);
    sk_GENERAL_NAME_push(nomes, nomeCNPJ);
    X509_add1_ext_i2d(certificado, NID_subject_alt_name, nomes, 0, X509V3_ADD_DEFAULT);
    GENERAL_NAMES_free(nomes);
}

void gravarNovo(const std::filesystem::path& arquivo, const std::string& conteudo, mode_t modo) {
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (fd < 0) {
        throw DFeException("Não foi possível criar o arquivo (já existe?): " + arquivo.string());
    }
    const bool gravado =
        ::write(fd, conteudo.data(), conteudo.size()) == static_cast<ssize_t>(conteudo.size());
    if (::close(fd) != 0 || !gravado) {
        throw DFeException("Não foi possível gravar o arquivo: " + arquivo.string());
    }
}

template <typename Escrever>
std::string emMemoria(Escrever escrever) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    exigir(escrever(bio.get()) == 1, "codificação");
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    return std::string(dados, static_cast<std::size_t>(tamanho));
}

Senha senhaAleatoria() {
    unsigned char bytes[18];
    exigir(RAND_bytes(bytes, sizeof bytes) == 1, "senha");
    std::string texto = CodificarBase64(bytes, sizeof bytes);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return Senha(std::move(texto));
}

}  // namespace

CertificadoTeste CriarCertificadoTeste(const PedidoCertificadoTeste& pedido) {
    const long fim = pedido.diasValidade * kDia;
    const long inicio = std::min(-kDia, fim - 30 * kDia);

    Chave chaveAC = novaChaveRSA();
    Cert ac = novoCertificado(chaveAC.get(), "AC QV Teste RFB v1", inicio, fim + 365 * kDia);
    X509_set_issuer_name(ac.get(), X509_get_subject_name(ac.get()));
    extensao(ac.get(), ac.get(), NID_basic_constraints, "critical,CA:TRUE");
    extensao(ac.get(), ac.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    extensao(ac.get(), ac.get(), NID_subject_key_identifier, "hash");
    exigir(X509_sign(ac.get(), chaveAC.get(), EVP_sha256()) > 0, "assinatura da AC");

    Chave chaveIntermediaria;
    Cert intermediaria;
    if (pedido.comIntermediaria) {
        chaveIntermediaria = novaChaveRSA();
        intermediaria = novoCertificado(chaveIntermediaria.get(), "AC QV Teste Intermediaria v1",
                                        inicio, fim + 180 * kDia);
        X509_set_issuer_name(intermediaria.get(), X509_get_subject_name(ac.get()));
        extensao(intermediaria.get(), ac.get(), NID_basic_constraints,
                 "critical,CA:TRUE,pathlen:0");
        extensao(intermediaria.get(), ac.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        extensao(intermediaria.get(), ac.get(), NID_subject_key_identifier, "hash");
        extensao(intermediaria.get(), ac.get(), NID_authority_key_identifier, "keyid:always");
        exigir(X509_sign(intermediaria.get(), chaveAC.get(), EVP_sha256()) > 0,
               "assinatura da AC intermediária");
    }
    X509* emissor = intermediaria ? intermediaria.get() : ac.get();
    EVP_PKEY* chaveEmissor = intermediaria ? chaveIntermediaria.get() : chaveAC.get();

    Chave chave = novaChaveRSA();
    Cert certificado =
        novoCertificado(chave.get(), pedido.RazaoSocial + ":" + pedido.CNPJ, inicio, fim);
    X509_set_issuer_name(certificado.get(), X509_get_subject_name(emissor));
    extensao(certificado.get(), emissor, NID_basic_constraints, "critical,CA:FALSE");
    extensao(certificado.get(), emissor, NID_key_usage,
             "critical,digitalSignature,nonRepudiation,keyEncipherment");
    extensao(certificado.get(), emissor, NID_ext_key_usage, "clientAuth,emailProtection");
    extensao(certificado.get(), emissor, NID_authority_key_identifier, "keyid:always");
    nomeAlternativoCNPJ(certificado.get(), pedido.CNPJ);
    exigir(X509_sign(certificado.get(), chaveEmissor, EVP_sha256()) > 0, "assinatura");

    const std::string serie =
        LerDadosCertificado(certificado.get(), TipoCertificado::tpcA1).NumeroSerie;
    const Senha senha = senhaAleatoria();
    STACK_OF(X509)* cadeia = sk_X509_new_null();
    sk_X509_push(cadeia, emissor);
    PKCS12* pacote = PKCS12_create(senha.texto().data(), pedido.RazaoSocial.c_str(), chave.get(),
                                   certificado.get(), cadeia, 0, 0, 0, 0, 0);
    sk_X509_free(cadeia);
    exigir(pacote != nullptr, "PKCS#12");
    const std::string pfx = emMemoria([&](BIO* bio) { return i2d_PKCS12_bio(bio, pacote); });
    PKCS12_free(pacote);

    CertificadoTeste feito{
        .NumeroSerie = serie,
        .arquivoPFX = pedido.pasta / (serie + ".pfx"),
        .arquivoSenha = pedido.pasta / (serie + ".senha"),
        .arquivoAC = pedido.pasta / (serie + "-ac.pem"),
    };
    const Senha linha(std::string(senha.texto()) + "\n");
    gravarNovo(feito.arquivoSenha, std::string(linha.texto()), 0600);
    gravarNovo(feito.arquivoPFX, pfx, 0600);
    gravarNovo(feito.arquivoAC,
               emMemoria([&](BIO* bio) { return PEM_write_bio_X509(bio, ac.get()); }), 0644);
    return feito;
}

}  // namespace cte::sefaz
