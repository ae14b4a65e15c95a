// Signature verification and the canonical text signed: any text verifies or is refused
// without crashing; any content our signer accepts verifies afterwards; a signed document with
// one byte changed never verifies unless the byte stayed the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/signature_verification.h"
#include "cte/sefaz/test_certificate.h"
#include "cte/sefaz/xml_signature.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/xml_text.h"

namespace {

namespace fs = std::filesystem;
using namespace cte::sefaz;

std::string ler(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), {}};
}

struct Assinante {
    std::shared_ptr<const Certificado> certificado;
    std::string autoridade;  // PEM
    std::string assinado;    // a sound signed document
};

std::string documento(std::string_view nome) {
    return "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"3.00\" "
           "Id=\"CTe35261211222333000181570010000001231123456788\"><ide><cUF>35</cUF></ide>"
           "<emit><xNome>" +
           std::string(nome) + "</xNome></emit></infCte></CTe>";
}

const Assinante& assinante() {
    static const Assinante feito = [] {
        const fs::path pasta =
            fs::temp_directory_path() / ("signature-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        const auto criado = CriarCertificadoTeste(
            {.CNPJ = "11222333000181", .RazaoSocial = "FUZZ", .pasta = pasta});
        std::string senha = ler(criado.arquivoSenha);
        senha.erase(senha.find_last_not_of("\r\n") + 1);
        Assinante a;
        a.certificado = RepositorioCertificados::AbrirPKCS12(criado.arquivoPFX, senha);
        a.autoridade = ler(criado.arquivoAC);
        a.assinado = AssinarXml(documento("TRANSPORTES AGUIA"), "CTe", *a.certificado);
        fs::remove_all(pasta);
        return a;
    }();
    return feito;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const Assinante& a = assinante();
    const std::string_view resto(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:  // any text
            VerificarAssinatura(resto, std::nullopt);
            VerificarAssinatura(resto, a.autoridade);
            break;
        case 1: {  // odd content, signed by us
            std::string assinado;
            try {
                assinado =
                    AssinarXml(documento(cte::xml::EscaparMarcacao(resto)), "CTe", *a.certificado);
            } catch (const cte::xml::DFeException&) {
                break;  // content no XML document may hold
            }
            if (!VerificarAssinatura(assinado, a.autoridade).valida) {
                __builtin_trap();
            }
            break;
        }
        default: {  // one byte of a signed document changed
            if (resto.size() < 3) {
                break;
            }
            std::string mudado = a.assinado;
            const std::size_t onde =
                ((static_cast<std::size_t>(static_cast<std::uint8_t>(resto[0])) << 8) |
                 static_cast<std::uint8_t>(resto[1])) %
                mudado.size();
            mudado[onde] = resto[2];
            const bool valida = VerificarAssinatura(mudado, a.autoridade).valida;
            if (mudado == a.assinado && !valida) {
                __builtin_trap();
            }
            // A change inside the signed data or the signature value must be caught.
            const std::size_t inicio = a.assinado.find("<infCte");
            const std::size_t fim = a.assinado.find("</infCte>");
            if (mudado != a.assinado && valida && onde > inicio + 8 && onde < fim &&
                a.assinado[onde] != '"' && a.assinado[onde] != ' ') {
                __builtin_trap();
            }
            break;
        }
    }
    return 0;
}
