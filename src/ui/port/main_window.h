#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ui {

// The main window's pages that show what was exchanged with the authority. "Retorno WS" and
// "XML Retorno" start hidden, "XML Enviado" visible.
enum class PaginaXml { RetornoWs, XmlEnviado, XmlRetorno };

// The program's main window: a message memo the run's outcome goes to, shown at the end.
class MainWindow {
  public:
    virtual ~MainWindow() = default;
    virtual void definirTitulo(std::string_view titulo) = 0;
    virtual void limparMemo() = 0;
    // Adds the text as memo lines; CR LF, CR or LF inside it start new lines.
    virtual void adicionarMemo(std::string_view texto) = 0;
    virtual std::string memo() const = 0;  // the memo's lines joined by LF
    virtual void definirPaginaVisivel(PaginaXml pagina, bool visivel) = 0;
    // The signed document sent, or the authority's answer as received, on that page; a hidden
    // page stays hidden.
    virtual void mostrarConteudo(PaginaXml pagina, std::string_view conteudo) = 0;
    virtual void botaoVisualizar(bool visivel, std::string_view legenda) = 0;
    // What the view button does each time the user presses it.
    virtual void acaoVisualizar(std::function<void()> acao) = 0;
    virtual void mostrar() = 0;
    // Returns when the user has closed the shown window (at once when it was never shown).
    virtual void aguardarFechamento() = 0;
    // The user's look for this program; false when this program knows no look of that name
    // (the default look is then kept).
    virtual bool aplicarSkin(std::string_view nome) = 0;
};

// After an exchange that failed, or brought nothing to show, neither what was sent nor what came
// back is left on the window.
inline void ocultarPaginasDoEnvio(MainWindow& janela) {
    janela.definirPaginaVisivel(PaginaXml::RetornoWs, false);
    janela.definirPaginaVisivel(PaginaXml::XmlEnviado, false);
}

}  // namespace ui
