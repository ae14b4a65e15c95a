#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "ui/port/main_window.h"
#include "ui/port/memo_lines.h"
#include "ui/port/message_window.h"
#include "ui/port/selection_window.h"
#include "ui/port/user_interface.h"
#include "ui/port/waiting_window.h"
#include "ui/qt/janela_aguarde_qt.h"
#include "ui/qt/janela_principal_qt.h"

namespace ui::qt {

// The certificate's end of validity as the main window's bottom bar shows it.
struct VencimentoCertificado {
    std::string data;  // "dd/mm/yyyy"
    bool alerta = false;
};

// The program's windows on the desktop. Made on the windows' thread; every call may come from
// the operation's thread and waits until the window has done it.
class QtUi final : public MessageWindow,
                   public WaitingWindow,
                   public MainWindow,
                   public SelectionWindow {
  public:
    QtUi();

    bool Mensagem(std::string_view titulo, std::string_view texto, Botoes botoes) override;
    void informacao(std::string_view texto) override;
    void erro(std::string_view texto) override;

    void mostrar(std::string_view texto, std::string_view linhaVersao) override;
    void fechar() override;
    void progresso(std::size_t item, std::size_t total) override;

    void definirTitulo(std::string_view titulo) override;
    void limparMemo() override;
    void adicionarMemo(std::string_view texto) override;
    std::string memo() const override;
    void definirPaginaVisivel(PaginaXml pagina, bool visivel) override;
    void mostrarConteudo(PaginaXml pagina, std::string_view conteudo) override;
    void botaoVisualizar(bool visivel, std::string_view legenda) override;
    void acaoVisualizar(std::function<void()> acao) override;
    void mostrar() override;
    // Runs the view button's action on the calling thread each time it is pressed, until the
    // window is closed.
    void aguardarFechamento() override;
    bool aplicarSkin(std::string_view nome) override;

    std::optional<std::size_t> escolher(std::string_view titulo,
                                        const std::vector<std::string>& opcoes) override;

    // Asked each time the main window is shown, on the caller's thread.
    void informarVencimento(std::function<std::optional<VencimentoCertificado>()> consulta) {
        consultaVencimento_ = std::move(consulta);
    }

    UserInterface port() { return UserInterface{*this, *this, *this, *this}; }
    JanelaPrincipalQt& janelaPrincipal() { return principal_; }
    JanelaAguardeQt& janelaAguarde() { return aguarde_; }

  private:
    enum class Evento { Visualizar, Fechada };
    void sinalizar(Evento evento);

    JanelaPrincipalQt principal_;
    JanelaAguardeQt aguarde_;
    MemoLines memo_;
    bool mostrada_ = false;
    std::function<void()> acaoVisualizar_;
    std::function<std::optional<VencimentoCertificado>()> consultaVencimento_;

    std::mutex eventosMutex_;
    std::condition_variable eventosSinal_;
    std::deque<Evento> eventos_;
};

}  // namespace ui::qt
