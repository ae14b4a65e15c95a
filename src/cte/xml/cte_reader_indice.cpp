#include "cte/xml/cte_reader_indice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

std::uint64_t IndiceDeTags::hash(const TagProcurada& tag) {
    // The length and the first and last eight characters: names that share them are told
    // apart when the position is checked. Without regard to case every letter counts as its
    // lower case (and a few other characters with it).
    const std::string_view nome = tag.nome;
    const auto palavra = [&](std::size_t de) {
        std::uint64_t valor = 0;
        std::memcpy(&valor, nome.data() + de, std::min<std::size_t>(8, nome.size() - de));
        return tag.semCaixa ? valor | 0x2020202020202020ULL : valor;
    };
    const auto misturar = [](std::uint64_t valor) {
        valor ^= valor >> 31;
        valor *= 0x9E3779B97F4A7C15ULL;
        return valor ^ (valor >> 29);
    };
    std::uint64_t valor =
        (nome.size() << 16) ^
        (static_cast<std::uint64_t>(static_cast<unsigned char>(tag.depois)) << 8) ^
        (tag.fechamento ? 1U : 0U) ^ (tag.semCaixa ? 2U : 0U);
    valor = misturar(valor ^ palavra(0));
    if (nome.size() > 8) {
        valor = misturar(valor ^ palavra(nome.size() - 8));
    }
    return valor;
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

void IndiceDeTags::acrescentar(const TagProcurada& tag, std::size_t pos) {
    const std::uint64_t chave = hash(tag);
    std::int64_t& balde = baldes_[chave & mascara_];
    entradas_.push_back({chave, pos, balde});
    balde = static_cast<std::int64_t>(entradas_.size() - 1);
}

IndiceDeTags::IndiceDeTags(std::string_view documento) : documento_(documento) {
    // Each tag gives at most two entries; the table stays at most half full.
    const auto tags = static_cast<std::size_t>(std::count(documento.begin(), documento.end(), '<'));
    entradas_.reserve(2 * tags);
    baldes_.assign(std::bit_ceil(4 * tags + 1), -1);
    mascara_ = baldes_.size() - 1;

    for (std::size_t pos = documento.find('<'); pos != std::string_view::npos;
         pos = documento.find('<', pos + 1)) {
        std::size_t inicio = pos + 1;
        const bool fechamento = inicio < documento.size() && documento[inicio] == '/';
        if (fechamento) {
            ++inicio;
        }
        std::size_t fim = inicio;
        while (fim < documento.size() && !terminaNome(documento[fim])) {
            ++fim;
        }
        if (fim == inicio || fim == documento.size()) {
            continue;
        }
        const char depois = documento[fim];
        if (depois != '>' && depois != ' ' && depois != ':') {
            continue;
        }
        TagProcurada tag{documento.substr(inicio, fim - inicio), depois, fechamento, false};
        acrescentar(tag, pos);
        if (depois == '>') {
            tag.semCaixa = true;
            acrescentar(tag, pos);
        }
    }
}

}  // namespace cte::xml::leitura
