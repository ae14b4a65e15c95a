// Cuts a party's e-mail addresses to what the CT-e holds without breaking one.
#include "cte/builders/email_documento.h"

#include "platform/texto_campo.h"

namespace cte::builders {

namespace {

constexpr std::size_t kTamanhoEmail = 60;

// Characters, not bytes: the limit of the document counts characters.
std::size_t caracteres(std::string_view texto) {
    std::size_t quantos = 0;
    for (const char c : texto) {
        quantos += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return quantos;
}

}  // namespace

std::string emailDoDocumento(std::string_view enderecos) {
    std::string resultado;
    char separador = ';';
    std::size_t inicio = 0;
    while (inicio <= enderecos.size()) {
        const std::size_t fim = enderecos.find_first_of(";,", inicio);
        const std::string_view parte =
            enderecos.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio);
        const std::string endereco = platform::trim(parte);
        if (!endereco.empty()) {
            std::string candidato = resultado.empty() ? endereco : resultado + separador + endereco;
            if (caracteres(candidato) > kTamanhoEmail) {
                break;
            }
            resultado = std::move(candidato);
        }
        if (fim == std::string_view::npos) {
            break;
        }
        separador = enderecos[fim];
        inicio = fim + 1;
    }
    return resultado;
}

}  // namespace cte::builders
