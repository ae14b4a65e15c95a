// Finds the correction letter's groups and fields and checks a value against a field's editor.
#include "ui/port/grupos_correcao.h"

#include <algorithm>
#include <map>
#include <regex>
#include <string>

namespace ui {

namespace {

// The window's masks are written with blanks for legibility, which the mask engine skips;
// mask 6 ends in a backslash that escapes nothing.
std::string expressaoDaMascara(std::string_view mascara) {
    std::string expressao;
    for (std::size_t i = 0; i < mascara.size(); ++i) {
        const char c = mascara[i];
        if (c == '\\') {
            if (i + 1 < mascara.size()) {
                expressao += c;
                expressao += mascara[++i];
            }
        } else if (c != ' ') {
            expressao += c;
        }
    }
    return expressao;
}

const std::regex& expressaoCompilada(std::string_view mascara) {
    static std::map<std::string_view, std::regex> compiladas;
    auto encontrada = compiladas.find(mascara);
    if (encontrada == compiladas.end()) {
        encontrada = compiladas.emplace(mascara, std::regex(expressaoDaMascara(mascara))).first;
    }
    return encontrada->second;
}

}  // namespace

const GrupoCorrecao* grupoCorrecao(const std::vector<GrupoCorrecao>& grupos,
                                   std::string_view valor) {
    for (const GrupoCorrecao& grupo : grupos) {
        if (grupo.valor == valor) {
            return &grupo;
        }
    }
    return nullptr;
}

const CampoCorrecao* campoCorrecao(const GrupoCorrecao& grupo, std::string_view valor) {
    for (const CampoCorrecao& campo : grupo.campos) {
        if (campo.valor == valor) {
            return &campo;
        }
    }
    return nullptr;
}

bool editorAceita(const EditorValor& editor, std::string_view valor) {
    switch (editor.tipo) {
        case TipoEditor::Mascara: {
            const std::string texto(valor);
            return std::regex_match(texto, expressaoCompilada(editor.mascara));
        }
        case TipoEditor::Lista:
            return std::find(editor.opcoes.begin(), editor.opcoes.end(), valor) !=
                   editor.opcoes.end();
        case TipoEditor::ListaCidades:
        case TipoEditor::Livre:
            return true;
    }
    return false;
}

}  // namespace ui
