// Finds and loads the company certificate from the folder of PKCS#12 files.
#include "cte/sefaz/certificate_store.h"

#include "cte/sefaz/base64.h"
#include "cte/xml/dfe_exception.h"
#include "platform/paths.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace cte::sefaz {

namespace {

using xml::DFeException;

void liberar(const std::vector<X509*>& certificados) {
    for (X509* certificado : certificados) {
        X509_free(certificado);
    }
}

// Certificates exported from Windows protect their bags with RC2 or 3DES, which OpenSSL 3
// keeps in its legacy provider. Loading one provider stops the default from loading itself,
// so both are loaded; both are unloaded before OpenSSL's own clean-up at exit.
OSSL_PROVIDER* provedorPadrao = nullptr;
OSSL_PROVIDER* provedorLegado = nullptr;

void carregarProvedores() {
    static std::once_flag feito;
    std::call_once(feito, [] {
        provedorPadrao = OSSL_PROVIDER_load(nullptr, "default");
        provedorLegado = OSSL_PROVIDER_load(nullptr, "legacy");
        std::atexit([] {
            OSSL_PROVIDER_unload(provedorLegado);
            OSSL_PROVIDER_unload(provedorPadrao);
        });
    });
}

std::string minusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texto;
}

bool ehPKCS12(const std::filesystem::path& arquivo) {
    const std::string extensao = minusculas(arquivo.extension().string());
    return extensao == ".pfx" || extensao == ".p12";
}

std::string lerArquivo(const std::filesystem::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) {
        throw DFeException("Não foi possível ler o arquivo do certificado digital: " +
                           arquivo.string());
    }
    return std::string(std::istreambuf_iterator<char>(entrada), {});
}

std::string motivoOpenSSL() {
    char texto[256] = {};
    ERR_error_string_n(ERR_get_error(), texto, sizeof texto);
    ERR_clear_error();
    return texto;
}

}  // namespace

Certificado::Certificado(EVP_PKEY* chave, X509* certificado, TipoCertificado tipo,
                         std::filesystem::path arquivo, std::vector<X509*> cadeia)
    : chave_(chave),
      x509_(certificado),
      cadeia_(std::move(cadeia)),
      arquivo_(std::move(arquivo)),
      dados_(LerDadosCertificado(certificado, tipo)) {}

Certificado::~Certificado() {
    EVP_PKEY_free(chave_);
    X509_free(x509_);
    liberar(cadeia_);
}

std::string Certificado::base64() const {
    unsigned char* der = nullptr;
    const int tamanho = i2d_X509(x509_, &der);
    if (tamanho <= 0) {
        return {};
    }
    std::string texto = CodificarBase64(der, static_cast<std::size_t>(tamanho));
    OPENSSL_free(der);
    return texto;
}

RepositorioCertificados::RepositorioCertificados(std::filesystem::path pasta, FontesSenha fontes)
    : pasta_(std::move(pasta)), fontes_(std::move(fontes)) {}

std::filesystem::path RepositorioCertificados::pastaPadrao() {
    // An installation may keep its certificates elsewhere (a mounted token folder, a share).
    if (const char* pasta = std::getenv("QVCTE_PASTA_CERTIFICADOS"); pasta && *pasta) {
        return platform::resolvePath(pasta);
    }
    return platform::resolvePath(platform::unidade() + "/QV/CERT");
}

std::shared_ptr<const Certificado> RepositorioCertificados::AbrirPKCS12(
    const std::filesystem::path& arquivo, std::string_view senha) {
    carregarProvedores();
    const std::string conteudo = lerArquivo(arquivo);
    const auto* inicio = reinterpret_cast<const unsigned char*>(conteudo.data());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pacote(
        d2i_PKCS12(nullptr, &inicio, static_cast<long>(conteudo.size())), PKCS12_free);
    if (!pacote) {
        ERR_clear_error();
        throw DFeException("Arquivo de certificado digital inválido (não é PKCS#12): " +
                           arquivo.string());
    }
    std::string senhaC(senha);  // the API wants a terminated string
    if (PKCS12_verify_mac(pacote.get(), senhaC.c_str(), static_cast<int>(senhaC.size())) != 1) {
        ERR_clear_error();
        throw DFeException("Senha incorreta para o certificado digital: " + arquivo.string());
    }
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    const int aberto = PKCS12_parse(pacote.get(), senhaC.c_str(), &chave, &certificado, &cadeia);
    OPENSSL_cleanse(senhaC.data(), senhaC.size());
    std::vector<X509*> autoridades;
    while (cadeia != nullptr && sk_X509_num(cadeia) > 0) {
        autoridades.insert(autoridades.begin(), sk_X509_pop(cadeia));
    }
    sk_X509_free(cadeia);
    if (aberto != 1) {
        liberar(autoridades);
        throw DFeException("Não foi possível abrir o certificado digital " + arquivo.string() +
                           ": " + motivoOpenSSL());
    }
    if (chave == nullptr || certificado == nullptr) {
        EVP_PKEY_free(chave);
        X509_free(certificado);
        liberar(autoridades);
        throw DFeException("O arquivo não contém o certificado com a sua chave privada: " +
                           arquivo.string());
    }
    return std::make_shared<const Certificado>(chave, certificado, TipoCertificado::tpcA1, arquivo,
                                               std::move(autoridades));
}

std::vector<std::filesystem::path> RepositorioCertificados::arquivos() const {
    std::vector<std::filesystem::path> encontrados;
    std::error_code erro;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta_, erro)) {
        if (entrada.is_regular_file(erro) && ehPKCS12(entrada.path())) {
            encontrados.push_back(entrada.path());
        }
    }
    std::sort(encontrados.begin(), encontrados.end());
    return encontrados;
}

std::shared_ptr<const Certificado> RepositorioCertificados::Carregar(
    const std::string& numeroSerie) const {
    if (numeroSerie.find_first_not_of(" \t") == std::string::npos) {
        throw DFeException("Número de Série do Certificado Digital não especificado !");
    }
    if (minusculas(numeroSerie).starts_with("pkcs11:")) {
        // No PKCS#11 engine or provider ships with the base system.
        throw DFeException("Certificado A3 (token) não suportado nesta instalação");
    }
    if (!std::filesystem::is_directory(pasta_)) {
        throw DFeException("Pasta dos certificados digitais não encontrada: " + pasta_.string());
    }
    const std::string procurado = NormalizarNumeroSerie(numeroSerie);
    auto candidatos = arquivos();
    const auto comNomeDaSerie = std::stable_partition(
        candidatos.begin(), candidatos.end(), [&](const std::filesystem::path& arquivo) {
            return NormalizarNumeroSerie(arquivo.stem().string()) == procurado &&
                   arquivo.stem().string().find_first_not_of("0123456789abcdefABCDEF") ==
                       std::string::npos;
        });
    for (auto arquivo = candidatos.begin(); arquivo != candidatos.end(); ++arquivo) {
        const bool pelonome = arquivo < comNomeDaSerie;
        std::shared_ptr<const Certificado> certificado;
        try {
            // Only the file named after the serial may ask the user: the others are a guess.
            auto senha = ObterSenha(*arquivo, fontes_, pelonome);
            if (!senha) {
                if (pelonome) {
                    throw DFeException(
                        "Senha do certificado digital não informada para o arquivo: " +
                        arquivo->string() + "\r\nGrave-a em " + ArquivoSenhaDe(*arquivo).string() +
                        " (chmod 600) ou em " + fontes_.variavelAmbiente + ".");
                }
                continue;
            }
            certificado = AbrirPKCS12(*arquivo, senha->texto());
        } catch (const DFeException&) {
            if (pelonome) {
                throw;
            }
            continue;
        }
        if (certificado->dados().NumeroSerie == procurado) {
            return certificado;
        }
    }
    throw DFeException("Certificado Digital não encontrado!\r\nNúmero de série: " + numeroSerie +
                       "\r\nPasta: " + pasta_.string());
}

std::vector<DadosCertificado> RepositorioCertificados::Listar() const {
    std::vector<DadosCertificado> lista;
    for (const auto& arquivo : arquivos()) {
        try {
            if (auto senha = ObterSenha(arquivo, fontes_, false)) {
                lista.push_back(AbrirPKCS12(arquivo, senha->texto())->dados());
            }
        } catch (const DFeException&) {
            // A file that cannot be opened is simply not offered.
        }
    }
    return lista;
}

}  // namespace cte::sefaz
