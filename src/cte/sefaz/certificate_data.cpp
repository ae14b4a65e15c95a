// Reads holder, CNPJ, serial and validity out of a company certificate.
#include "cte/sefaz/certificate_data.h"

#include "cte/xml/digits.h"
#include "cte/xml/document_validators.h"
#include "platform/texto_campo.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <ctime>
#include <memory>

namespace cte::sefaz {

namespace {

// The ICP-Brasil otherName of the subjectAltName that carries a company's CNPJ.
constexpr const char* kOidCNPJ = "2.16.76.1.3.3";

std::string textoDoNome(const X509_NAME* nome) {
    // CN first, ", " between the parts, UTF-8 kept as is: the form the Windows store shows.
    const unsigned long formato =
        (XN_FLAG_RFC2253 & ~XN_FLAG_SEP_MASK & ~ASN1_STRFLGS_ESC_MSB) | XN_FLAG_SEP_CPLUS_SPC;
    std::unique_ptr<BIO, decltype(&BIO_free)> saida(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(saida.get(), nome, 0, formato);
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(saida.get(), &dados);
    return std::string(dados, static_cast<std::size_t>(tamanho));
}

std::string_view depoisDoCN(std::string_view nome) {
    const auto cn = nome.find("CN=");
    return cn == std::string_view::npos ? std::string_view{} : nome.substr(cn + 3);
}

std::string CNPJDaExtensao(X509* certificado) {
    std::unique_ptr<GENERAL_NAMES, decltype(&GENERAL_NAMES_free)> nomes(
        static_cast<GENERAL_NAMES*>(
            X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr)),
        GENERAL_NAMES_free);
    if (!nomes) {
        return {};
    }
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes.get(), i);
        if (nome->type != GEN_OTHERNAME) {
            continue;
        }
        char oid[64] = {};
        OBJ_obj2txt(oid, sizeof oid, nome->d.otherName->type_id, 1);
        const ASN1_TYPE* valor = nome->d.otherName->value;
        if (std::string_view(oid) != kOidCNPJ || valor == nullptr) {
            continue;
        }
        // Issued as OCTET STRING by most authorities, as a printable string by some.
        switch (valor->type) {
            case V_ASN1_OCTET_STRING:
            case V_ASN1_UTF8STRING:
            case V_ASN1_PRINTABLESTRING:
            case V_ASN1_IA5STRING: {
                const ASN1_STRING* texto = valor->value.asn1_string;
                return xml::DocumentoCNPJCPF(
                    std::string_view(reinterpret_cast<const char*>(ASN1_STRING_get0_data(texto)),
                                     static_cast<std::size_t>(ASN1_STRING_length(texto))));
            }
            default:
                break;
        }
    }
    return {};
}

platform::TDateTime horaLocal(const ASN1_TIME* instante) {
    std::tm utc{};
    if (ASN1_TIME_to_tm(instante, &utc) != 1) {
        return 0;
    }
    const std::time_t segundos = timegm(&utc);
    std::tm local{};
    localtime_r(&segundos, &local);
    return platform::encodeDateTime({.year = local.tm_year + 1900,
                                     .month = local.tm_mon + 1,
                                     .day = local.tm_mday,
                                     .hour = local.tm_hour,
                                     .minute = local.tm_min,
                                     .second = local.tm_sec});
}

std::string numeroSerie(X509* certificado) {
    std::unique_ptr<BIGNUM, decltype(&BN_free)> numero(
        ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificado), nullptr), BN_free);
    if (!numero) {
        return {};
    }
    char* hexa = BN_bn2hex(numero.get());
    std::string texto = hexa;
    OPENSSL_free(hexa);
    return NormalizarNumeroSerie(texto);
}

}  // namespace

std::string NormalizarNumeroSerie(std::string_view numeroSerie) {
    std::string normalizado;
    for (const char c : numeroSerie) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            if (normalizado.empty() && c == '0') {
                continue;
            }
            normalizado += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return normalizado.empty() && !numeroSerie.empty() ? "0" : normalizado;
}

std::string RazaoSocialDoSubject(std::string_view subjectName) {
    const std::string_view resto = depoisDoCN(subjectName);
    auto fim = resto.find(':');
    if (fim == std::string_view::npos) {
        fim = resto.find(',');
    }
    return std::string(resto.substr(0, fim));
}

std::string CertificadoraDoIssuer(std::string_view issuerName) {
    const std::string_view resto = depoisDoCN(issuerName);
    auto fim = resto.find("RFB");
    if (fim == std::string_view::npos) {
        fim = resto.find(',');
    }
    return platform::trim(resto.substr(0, fim));
}

std::string CNPJDoSubject(std::string_view subjectName) {
    const std::string_view resto = depoisDoCN(subjectName);
    const auto doisPontos = resto.find(':');
    if (doisPontos == std::string_view::npos) {
        return {};
    }
    const std::string_view candidato = resto.substr(doisPontos + 1, 14);
    const std::string digitos = xml::DocumentoCNPJCPF(candidato);
    return xml::ValidarCNPJ(digitos) || xml::ValidarCPF(digitos) ? digitos : std::string{};
}

DadosCertificado LerDadosCertificado(X509* certificado, TipoCertificado tipo) {
    DadosCertificado dados;
    dados.NumeroSerie = numeroSerie(certificado);
    dados.SubjectName = textoDoNome(X509_get_subject_name(certificado));
    dados.IssuerName = textoDoNome(X509_get_issuer_name(certificado));
    dados.RazaoSocial = RazaoSocialDoSubject(dados.SubjectName);
    dados.CNPJ = CNPJDaExtensao(certificado);
    if (dados.CNPJ.empty()) {
        dados.CNPJ = CNPJDoSubject(dados.SubjectName);
    }
    dados.DataVenc = horaLocal(X509_get0_notAfter(certificado));
    dados.Certificadora = CertificadoraDoIssuer(dados.IssuerName);
    dados.Tipo = tipo;
    return dados;
}

}  // namespace cte::sefaz
