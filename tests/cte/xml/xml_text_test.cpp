// Text put into XML: accents and spaces treated on the value only, characters counted.
#include "cte/xml/xml_text.h"

#include <gtest/gtest.h>

#include <string>

#include "cte/xml/lista_de_nomes.h"

namespace {

using cte::xml::AcrescentarTextoXML;
using cte::xml::ContarCaracteres;
using cte::xml::ListaDeNomes;

// The two flags are independent: the first replaces accented letters and control characters, the
// second trims the ends and collapses runs of spaces.
struct CasoTexto {
    const char* nome;
    const char* texto;
    bool retirarAcentos;
    bool retirarEspacos;
    const char* esperado;
};

// Each value is appended after text that already ends in a space: the collapsing of spaces
// and the trimming must see only the value, and the value alone must give the same bytes.
TEST(TextoXML, AcrescentaSoOValorTratado) {
    const CasoTexto casos[] = {
        {"texto simples sai como entra", "Rua das Flores 10", true, true, "Rua das Flores 10"},
        {"espaco duplo colapsado", "a  b", true, true, "a b"},
        {"espaco duplo mantido", "a  b", true, false, "a  b"},
        {"espaco inicial nao junta com o texto anterior", " a", true, true, "a"},
        {"so espacos nao apagam o texto anterior", "   ", true, true, ""},
        {"DEL vira espaco sem acentos",
         "a\x7f"
         "b",
         true, true, "a b"},
        {"DEL no fim some", "a\x7f", true, true, "a"},
        {"DEL mantido com acentos",
         "a\x7f"
         "b",
         false, true,
         "a\x7f"
         "b"},
        {"CR LF depois de acento", "ã\r\nb", true, true, "a;b"},
        {"CR CR LF", "a\r\r\nb", true, true, "a;;b"},
        {"LF CR", "a\n\rb", true, true, "a;;b"},
        {"quebra no fim fica", "a\n", true, true, "a;"},
        {"byte invalido antes de ASCII",
         "\xc3"
         "A",
         true, true, "?A"},
        {"sequencia cortada antes de ASCII",
         "a\xe2\x82"
         "b",
         true, true, "a??b"},
        {"acento entre sinais", "&ã<", true, true, "&amp;a&lt;"},
        {"controle antes de acento na borda", "\x01ã", true, true, "a"},
        {"espaco sem quebra do 1252 colapsa com espaco", "a \xc2\xa0 b", true, true, "a b"},
        {"acentos mantidos e espacos colapsados", "ã  é", false, true, "ã é"},
        {"U+FFFF vira ?", "a\xef\xbf\xbf", false, true, "a?"},
        {"tabulacao mantida no meio, aparada nas bordas", "\ta\tb\t", false, true, "a\tb"},
    };
    for (const auto& caso : casos) {
        std::string sozinho;
        AcrescentarTextoXML(sozinho, caso.texto, caso.retirarAcentos, caso.retirarEspacos);
        EXPECT_EQ(sozinho, caso.esperado) << caso.nome;
        // The space at the end is the trap: trimming or collapsing over the whole buffer would
        // remove it, or join it to a leading space of the value.
        std::string depois = "<x> ";
        AcrescentarTextoXML(depois, caso.texto, caso.retirarAcentos, caso.retirarEspacos);
        EXPECT_EQ(depois, std::string("<x> ") + caso.esperado) << caso.nome;
    }
}

// Characters are counted, not bytes: ã takes two bytes and counts once. Sixteen ASCII letters
// followed by ã make 17, so the count must stay right when a long ASCII stretch gives way to other
// bytes.
TEST(TextoXML, ContaCaracteresDepoisDeUmTrechoASCIILongo) {
    struct Caso {
        const char* texto;
        std::size_t caracteres;
    };
    // Invalid bytes count one each: nine letters and FF make 10, and eight letters and the cut
    // sequence E2 82 also make 10.
    const Caso casos[] = {
        {"", 0},
        {"abcdefghijklmnop", 16},
        {"abcdefghijklmnopã", 17},
        {"abcdefgã", 8},
        {"abcdefghi\xff", 10},
        {"abcdefgh\xe2\x82", 10},
        {"ãbcdefghijkl", 12},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(ContarCaracteres(caso.texto), caso.caracteres) << caso.texto;
    }
}

// The first occurrence, letters without regard to case, from a start on; a target that starts
// with a letter is searched as carefully as one that starts with markup.
TEST(TextoXML, ProcuraSemCaixa) {
    constexpr auto npos = std::string_view::npos;
    const struct {
        const char* texto;
        const char* alvo;
        std::size_t desde;
        std::size_t esperado;
    } casos[] = {
        {"<a><Signature>", "<signature", 0, 3},
        {"<a><SIGNATURE>", "<signature", 0, 3},
        {"<a><signatur", "<signature", 0, npos},  // cut short at the end
        {"<x><cStat>1</CSTAT><cstat>", "<cstat>", 4, 19},
        {"<x><cStat>1</CSTAT><cstat>", "</cstat>", 0, 11},
        {"abcABC", "CAb", 0, 2},
        {"abcABC", "abc", 1, 3},
        {"abc", "abc", 4, npos},
        {"abc", "", 0, npos},
        {"<<<a", "<<a", 0, 1},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(cte::xml::ProcurarSemCaixa(caso.texto, caso.alvo, caso.desde), caso.esperado)
            << caso.texto << " / " << caso.alvo;
    }
}

// A text matches when it begins with one of the names between the bars, ignoring case, so
// attributes after the name do no harm. The text must hold the whole name: "obsFisc" is too short
// for obsFisco. Empty lists, "||" included, match nothing, and a list without bars is a single
// name that may contain a space.
TEST(ListaDeNomesTest, PrefixoSemCaixaEListaTrocada) {
    // Kept outside the loop on purpose: an answer based on the previous list would fail in the
    // rows where the list changes.
    ListaDeNomes lista;
    struct Caso {
        const char* lista;
        const char* texto;
        bool contem;
    };
    // In order: the same object sees the list change between calls.
    const Caso casos[] = {
        {"|obsCont|obsFisco|", "ObsCont xCampo=\"x\"", true},
        {"|obsCont|obsFisco|", "obsFisc", false},
        {"|obsCont|obsFisco|", "rem", false},
        {"|rem|", "rem", true},
        {"|rem|", "ObsCont", false},
        {"", "rem", false},
        {"||", "rem", false},
        {"CTe xmlns", "cte xmlns=\"x\"", true},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(lista.Contem(caso.lista, caso.texto), caso.contem)
            << caso.lista << " / " << caso.texto;
    }
}

}  // namespace
