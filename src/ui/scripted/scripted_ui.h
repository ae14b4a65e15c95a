#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/port/main_window.h"
#include "ui/port/memo_lines.h"
#include "ui/port/message_window.h"
#include "ui/port/selection_window.h"
#include "ui/port/user_interface.h"
#include "ui/port/waiting_window.h"

namespace ui {

// A user interface for tests: records what was shown, answers Sim/Não from a script.
class ScriptedUi final : public MessageWindow,
                         public WaitingWindow,
                         public MainWindow,
                         public SelectionWindow {
  public:
    struct Janela {
        std::string titulo;
        std::string texto;
        Botoes botoes;
    };

    std::deque<bool> respostas;  // answers for Sim/Não windows; Não when empty
    std::deque<std::optional<std::size_t>> escolhas;  // picks from lists; none when empty
    std::vector<std::vector<std::string>> listas;     // the lists offered, in order
    std::vector<Janela> mensagens;                    // message windows, in order
    std::vector<std::string> informacoes, erros, esperas, skinsPedidas;
    std::string titulo;
    bool esperaAberta = false;
    bool janelaMostrada = false;
    std::vector<std::pair<std::size_t, std::size_t>> progressos;  // item, total
    std::map<PaginaXml, std::string> paginas;                     // what each XML page was given
    std::map<PaginaXml, bool> paginasVisiveis{{PaginaXml::RetornoWs, false},
                                              {PaginaXml::XmlEnviado, true},
                                              {PaginaXml::XmlRetorno, false}};
    bool botaoVisivel = false;
    std::string legendaBotao;
    std::function<void()> visualizar;  // the view button's action: call it to press the button
    std::vector<std::string> skinsDisponiveis;

    bool Mensagem(std::string_view tituloJanela, std::string_view texto, Botoes botoes) override;
    void informacao(std::string_view texto) override { informacoes.emplace_back(texto); }
    void erro(std::string_view texto) override { erros.emplace_back(texto); }

    void mostrar(std::string_view texto, std::string_view linhaVersao) override;
    void fechar() override { esperaAberta = false; }
    void progresso(std::size_t item, std::size_t total) override {
        progressos.emplace_back(item, total);
    }

    void definirTitulo(std::string_view t) override { titulo = t; }
    void limparMemo() override { memo_.clear(); }
    void adicionarMemo(std::string_view texto) override { memo_.add(texto); }
    std::string memo() const override { return memo_.joined(); }
    void definirPaginaVisivel(PaginaXml pagina, bool visivel) override {
        paginasVisiveis[pagina] = visivel;
    }
    void mostrarConteudo(PaginaXml pagina, std::string_view conteudo) override {
        paginas[pagina] = std::string(conteudo);
    }
    void botaoVisualizar(bool visivel, std::string_view legenda) override;
    void acaoVisualizar(std::function<void()> acao) override { visualizar = std::move(acao); }
    void mostrar() override { janelaMostrada = true; }
    void aguardarFechamento() override {}
    bool aplicarSkin(std::string_view nome) override;
    std::optional<std::size_t> escolher(std::string_view titulo,
                                        const std::vector<std::string>& opcoes) override;

    UserInterface port() { return UserInterface{*this, *this, *this, *this}; }

  private:
    MemoLines memo_;
};

}  // namespace ui
