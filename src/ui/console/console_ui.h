#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "ui/port/main_window.h"
#include "ui/port/memo_lines.h"
#include "ui/port/message_window.h"
#include "ui/port/selection_window.h"
#include "ui/port/waiting_window.h"

namespace ui {

// The program on a terminal: windows become printed blocks, Sim/Não answers come from the
// --respostas list, then the terminal, then the default "Não" when nobody can answer.
class ConsoleUi final : public MessageWindow,
                        public WaitingWindow,
                        public MainWindow,
                        public SelectionWindow {
  public:
    struct Options {
        std::vector<bool> respostas;  // answers given on the command line, in order
        bool terminalInterativo = false;
    };
    ConsoleUi(Options options, std::istream& entrada, std::ostream& saida, std::ostream& avisos);

    bool Mensagem(std::string_view titulo, std::string_view texto, Botoes botoes) override;
    void informacao(std::string_view texto) override;
    void erro(std::string_view texto) override;

    void mostrar(std::string_view texto, std::string_view linhaVersao) override;
    void fechar() override;
    void progresso(std::size_t item, std::size_t total) override;

    void definirTitulo(std::string_view titulo) override;
    void limparMemo() override { memo_.clear(); }
    void adicionarMemo(std::string_view texto) override { memo_.add(texto); }
    std::string memo() const override { return memo_.joined(); }
    // The exchanged XML stays in the log folder; the console prints only the memo.
    void definirPaginaVisivel(PaginaXml, bool) override {}
    void mostrarConteudo(PaginaXml, std::string_view) override {}
    void botaoVisualizar(bool visivel, std::string_view legenda) override;
    void acaoVisualizar(std::function<void()> acao) override { acaoVisualizar_ = std::move(acao); }
    void mostrar() override { janelaVisivel_ = true; }
    void aguardarFechamento() override;
    bool aplicarSkin(std::string_view) override { return false; }

    // Numbered lines; the number is read from the terminal, and nothing is chosen without one.
    std::optional<std::size_t> escolher(std::string_view titulo,
                                        const std::vector<std::string>& opcoes) override;

  private:
    bool perguntar();
    void imprimirBloco(std::string_view titulo, std::string_view texto);

    std::deque<bool> respostas_;
    bool terminalInterativo_;
    std::istream& entrada_;
    std::ostream& saida_;
    std::ostream& avisos_;
    std::string titulo_;
    MemoLines memo_;
    bool janelaVisivel_ = false;
    bool botaoVisivel_ = false;
    std::string legendaBotao_;
    std::function<void()> acaoVisualizar_;
};

// "S,N,s" -> {true, false, true}; any answer other than S/N is an error.
std::vector<bool> parseRespostas(std::string_view lista);

}  // namespace ui
