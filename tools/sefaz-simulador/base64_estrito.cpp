// Reads base64 text strictly, as the authorities refuse anything else.
#include "base64_estrito.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

namespace simulador {

namespace {

bool alfabetoBase64(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

}  // namespace

std::optional<std::string> DecodificarBase64(const std::string& texto) {
    std::string limpo;
    for (char c : texto)
        if (!std::isspace(static_cast<unsigned char>(c)))
            limpo += c;
    // Padding is counted on the text without blanks. An equals sign left anywhere else fails the
    // alphabet test below, so "TQ==" passes and "T===" does not.
    const std::size_t preenchimento = limpo.ends_with("==") ? 2 : limpo.ends_with("=") ? 1 : 0;
    if (limpo.empty() || limpo.size() % 4 != 0 ||
        !std::all_of(limpo.begin(), limpo.end() - static_cast<long>(preenchimento), alfabetoBase64))
        return std::nullopt;
    // Four characters make three bytes, so the buffer holds the whole output of the decoder,
    // padding included.
    std::string bytes(limpo.size() / 4 * 3, '\0');
    const int tamanho = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                        reinterpret_cast<const unsigned char*>(limpo.data()),
                                        static_cast<int>(limpo.size()));
    if (tamanho < 0)
        return std::nullopt;
    // The decoder counts padding as zero bytes. "TQ==" comes back as 3 bytes, and cutting 2 leaves
    // the single byte "M".
    bytes.resize(static_cast<std::size_t>(tamanho) - preenchimento);
    return bytes;
}

}  // namespace simulador
