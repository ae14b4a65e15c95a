#pragma once

// Where every tag of a document starts, made in one pass, so that the CT-e reader finds each
// group and field by a lookup instead of a search through the text. Used only by the reader.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cte::xml::leitura {

// A tag as the reader looks for it: "<" + nome + depois, or "</" + nome + depois when it
// closes, `depois` being '>', ' ' or ':'; without regard to case only with '>'.
struct TagProcurada {
    std::string_view nome;
    char depois = '>';
    bool fechamento = false;
    bool semCaixa = false;

    std::size_t tamanho() const { return nome.size() + (fechamento ? 3 : 2); }
};

class IndiceDeTags {
  public:
    explicit IndiceDeTags(std::string_view documento);

    // The smallest position from `desde` on where the document holds the whole tag before
    // `limite` and `aceita` (called with the position) agrees; npos when none.
    template <typename Aceita>
    std::size_t primeira(const TagProcurada& tag, std::size_t desde, std::size_t limite,
                         Aceita aceita) const {
        const std::uint64_t chave = hash(tag);
        std::size_t achada = std::string_view::npos;
        // Each chain runs from the last position to the first: the one found last is the first.
        for (std::int64_t i = baldes_[chave & mascara_]; i >= 0; i = entradas_[i].proxima) {
            const Entrada& entrada = entradas_[static_cast<std::size_t>(i)];
            if (entrada.pos < desde) {
                break;
            }
            if (entrada.chave == chave && entrada.pos + tag.tamanho() <= limite &&
                confere(tag, entrada.pos) && aceita(entrada.pos)) {
                achada = entrada.pos;
            }
        }
        return achada;
    }

    // The document holds the tag at `pos`.
    bool confere(const TagProcurada& tag, std::size_t pos) const;

  private:
    struct Entrada {
        std::uint64_t chave;
        std::size_t pos;
        std::int64_t proxima;
    };

    // The hash of a tag: its name's characters gathered one by one, letters folded to lower
    // case (so that one entry serves both kinds of search; folding also joins a few other
    // characters, and tags that share a hash are told apart when the position is checked),
    // then mixed with the kind of tag.
    static std::uint64_t juntar(std::uint64_t valor, char c) {
        return valor * 31 + (static_cast<unsigned char>(c) | 0x20U);
    }
    static std::uint64_t finalizar(std::uint64_t valor, char depois, bool fechamento);
    static std::uint64_t hash(const TagProcurada& tag);
    // Links the entries, in the order of the text, into the chains of their hashes.
    void encadear();

    std::string_view documento_;
    std::vector<Entrada> entradas_;
    std::vector<std::int64_t> baldes_;
    std::uint64_t mascara_ = 0;
};

}  // namespace cte::xml::leitura
