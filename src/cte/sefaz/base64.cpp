// Base64 text of binary data (certificates, signatures, compressed messages).
#include "cte/sefaz/base64.h"

#include <openssl/evp.h>

namespace cte::sefaz {

std::string CodificarBase64(const unsigned char* dados, std::size_t tamanho) {
    std::string texto(4 * ((tamanho + 2) / 3), '\0');
    const int escritos = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texto.data()), dados,
                                         static_cast<int>(tamanho));
    texto.resize(static_cast<std::size_t>(escritos));
    return texto;
}

}  // namespace cte::sefaz
