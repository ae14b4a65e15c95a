#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a correction letter may correct: the groups of the CT-e layout, their fields, and the
// editor each field's value is typed in.
namespace operations {

enum class TipoEditor {
    Mascara,       // typed text that must match a regular-expression mask
    Lista,         // one of fixed entries, never typed over
    ListaCidades,  // the clients' cities, or any typed text
    Livre,
};

struct EditorValor {
    TipoEditor tipo = TipoEditor::Livre;
    std::string_view mascara;              // as the window stores it
    std::vector<std::string_view> opcoes;  // Lista
    std::string_view preSelecionado;       // the entry chosen when the field is picked
};

struct CampoCorrecao {
    std::string_view valor;  // what CAMPO_ALT and campoAlterado take
    std::string_view descricao;
    EditorValor editor;
};

struct GrupoCorrecao {
    std::string_view valor;  // what GRUPO_ALT and grupoAlterado take
    std::string_view descricao;
    std::vector<CampoCorrecao> campos;  // in the order the window lists them
};

// The 23 groups, in the order the window lists them.
const std::vector<GrupoCorrecao>& gruposCorrecao();

// By stored value, exactly as listed; nullptr when there is none.
const GrupoCorrecao* grupoCorrecao(std::string_view valor);
const CampoCorrecao* campoCorrecao(const GrupoCorrecao& grupo, std::string_view valor);

// Whether the editor takes the whole text: the mask matches all of it, the fixed list holds
// it; the city list and free text take anything.
bool editorAceita(const EditorValor& editor, std::string_view valor);

// VALOR_ALT as the letter stores and sends it: the phone's and the postcode's punctuation
// dropped, money with a decimal point, the unit of measure as its position in its list.
std::string valorParaGravar(const CampoCorrecao& campo, std::string_view digitado);

}  // namespace operations
