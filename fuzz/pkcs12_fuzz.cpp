// Loading a company certificate file: any bytes, or a sound PKCS#12 file with bytes changed,
// either load as a certificate with its key or fail with DFeException.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/test_certificate.h"
#include "cte/xml/dfe_exception.h"

namespace {

namespace fs = std::filesystem;

struct Sadio {
    std::string bytes;
    std::string senha;
};

std::string ler(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), {}};
}

const fs::path& pasta() {
    static const fs::path criada = [] {
        fs::path p = fs::temp_directory_path() / ("pkcs12-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    return criada;
}

const Sadio& sadio() {
    static const Sadio feito = [] {
        const auto criado = cte::sefaz::CriarCertificadoTeste({.CNPJ = "11222333000181",
                                                               .RazaoSocial = "FUZZ",
                                                               .pasta = pasta(),
                                                               .comIntermediaria = true});
        std::string senha = ler(criado.arquivoSenha);
        senha.erase(senha.find_last_not_of("\r\n") + 1);
        return Sadio{ler(criado.arquivoPFX), senha};
    }();
    return feito;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string bytes;
    if ((data[0] & 1) != 0) {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        // Two bytes of position and one of value per change, over the sound file.
        bytes = sadio().bytes;
        for (std::size_t i = 1; i + 2 < size; i += 3) {
            const std::size_t onde =
                ((static_cast<std::size_t>(data[i]) << 8) | data[i + 1]) % (bytes.size() + 1);
            if (onde == bytes.size()) {
                bytes.resize(bytes.size() / 2);
            } else {
                bytes[onde] = static_cast<char>(data[i + 2]);
            }
        }
    }
    const fs::path arquivo = pasta() / "entrada.pfx";
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << bytes;
    try {
        const auto certificado =
            cte::sefaz::RepositorioCertificados::AbrirPKCS12(arquivo, sadio().senha);
        if (certificado->x509() == nullptr || certificado->chave() == nullptr) {
            __builtin_trap();
        }
        certificado->base64();
    } catch (const cte::xml::DFeException&) {
    }
    return 0;
}
