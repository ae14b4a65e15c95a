#pragma once

#include <string_view>
#include <vector>

// What the correction letter's item panel offers: groups of the CT-e layout, their fields, and
// the editor each field's value is typed in.
namespace ui {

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

// By stored value, exactly as listed; nullptr when there is none.
const GrupoCorrecao* grupoCorrecao(const std::vector<GrupoCorrecao>& grupos,
                                   std::string_view valor);
const CampoCorrecao* campoCorrecao(const GrupoCorrecao& grupo, std::string_view valor);

// Whether the editor takes the whole text: the mask matches all of it, the fixed list holds
// it; the city list and free text take anything.
bool editorAceita(const EditorValor& editor, std::string_view valor);

}  // namespace ui
