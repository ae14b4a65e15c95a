// Indexes every tag of a document in one pass so the reader looks tags up, not searches.
#include "cte/xml/cte_reader_indice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

namespace cte::xml::leitura {

namespace {

// Characters that end a tag name. Every tag the reader looks for is made of letters and
// digits, so a name found here equals a looked-for tag exactly when the text holds it.
constexpr auto kTerminaNome = [] {
    std::array<bool, 256> tabela{};
    for (const unsigned char c : std::string_view("<>/: \t\r\n=\"'\0", 12)) {
        tabela[c] = true;
    }
    return tabela;
}();

bool terminaNome(char c) {
    return kTerminaNome[static_cast<unsigned char>(c)];
}

char minuscula(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

std::uint64_t IndiceDeTags::finalizar(std::uint64_t valor, char depois, bool fechamento) {
    valor ^= (static_cast<std::uint64_t>(static_cast<unsigned char>(depois)) << 2) ^
             (fechamento ? 1U : 0U);
    valor *= 0x9E3779B97F4A7C15ULL;
    return valor ^ (valor >> 32);
}

std::uint64_t IndiceDeTags::hash(const TagProcurada& tag) {
    std::uint64_t valor = 0;
    for (const char c : tag.nome) {
        valor = juntar(valor, c);
    }
    return finalizar(valor, tag.depois, tag.fechamento);
}

bool IndiceDeTags::confere(const TagProcurada& tag, std::size_t pos) const {
    const std::string_view texto = documento_.substr(pos, tag.tamanho());
    if (texto.size() != tag.tamanho() || texto.back() != tag.depois) {
        return false;
    }
    const std::string_view nome = texto.substr(tag.fechamento ? 2 : 1, tag.nome.size());
    if (!tag.semCaixa) {
        return nome == tag.nome;
    }
    return std::equal(nome.begin(), nome.end(), tag.nome.begin(),
                      [](char a, char b) { return minuscula(a) == minuscula(b); });
}

void IndiceDeTags::encadear() {
    // The table stays at most half full.
    baldes_.assign(std::bit_ceil(2 * entradas_.size() + 1), -1);
    mascara_ = baldes_.size() - 1;
    for (std::size_t i = 0; i < entradas_.size(); ++i) {
        std::int64_t& balde = baldes_[entradas_[i].chave & mascara_];
        entradas_[i].proxima = balde;
        balde = static_cast<std::int64_t>(i);
    }
}

IndiceDeTags::IndiceDeTags(std::string_view documento) : documento_(documento) {
    // A CT-e holds about one tag in every 14 characters: room for one in 8 rarely grows.
    entradas_.reserve(documento.size() / 8 + 1);
    for (std::size_t pos = documento.find('<'); pos != std::string_view::npos;
         pos = documento.find('<', pos + 1)) {
        std::size_t inicio = pos + 1;
        const bool fechamento = inicio < documento.size() && documento[inicio] == '/';
        if (fechamento) {
            ++inicio;
        }
        std::uint64_t valor = 0;
        std::size_t fim = inicio;
        for (; fim < documento.size() && !terminaNome(documento[fim]); ++fim) {
            valor = juntar(valor, documento[fim]);
        }
        if (fim == inicio || fim == documento.size()) {
            continue;
        }
        const char depois = documento[fim];
        if (depois == '>' || depois == ' ' || depois == ':') {
            entradas_.push_back({finalizar(valor, depois, fechamento), pos, -1});
        }
    }
    encadear();
}

}  // namespace cte::xml::leitura
