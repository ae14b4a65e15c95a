// A password that is never copied and is wiped from memory when dropped.
#include "cte/sefaz/secret_text.h"

#include <openssl/crypto.h>

namespace cte::sefaz {

Senha::Senha(Senha&& outra) noexcept : texto_(std::move(outra.texto_)) {
    outra.apagar();
}

Senha& Senha::operator=(Senha&& outra) noexcept {
    if (this != &outra) {
        apagar();
        texto_ = std::move(outra.texto_);
        outra.apagar();
    }
    return *this;
}

Senha::~Senha() {
    apagar();
}

void Senha::apagar() noexcept {
    // The capacity, not the size: a shrunk password leaves its tail in the buffer.
    texto_.resize(texto_.capacity());
    OPENSSL_cleanse(texto_.data(), texto_.size());
    texto_.clear();
}

}  // namespace cte::sefaz
