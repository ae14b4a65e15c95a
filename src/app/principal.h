#pragma once

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "app/subsystems.h"
#include "operations/catalogo_operacoes.h"
#include "platform/date_time.h"
#include "run/execucao.h"
#include "ui/port/janelas_operacao.h"
#include "ui/port/user_interface.h"

namespace app {

// The program's main window as the run sees it: created at program start, it runs start-up and
// the one operation of the run on its first activation, then shows the outcome or ends. The
// operation is looked up in `catalogo` and opens its windows from `janelas`.
class FrmPrincipal {
  public:
    // Program start: the timing log begins (as the DBF data module's creation does), then the
    // window is created.
    FrmPrincipal(const std::vector<std::string>& parametros, std::string unidade,
                 std::string pastaPrograma, ui::UserInterface ui, ui::JanelasOperacao janelas,
                 const platform::Clock& relogio, Subsistemas subsistemas,
                 std::span<const operations::Operacao> catalogo);

    // Start-up and the operation; may end the run through EncerrarPrograma.
    void FormActivate();

    // Closing the window ends the run (after offering the travel report).
    [[noreturn]] void fechar();

    run::Execucao& execucao() { return execucao_; }

  private:
    void iniciar();
    void prepararPastasEModelos();
    void verificarSchemas();
    void bloquearConhecimento(run::CodigoOperacao codigo);
    void consultarConhecimento(run::CodigoOperacao codigo);
    // The operation's workflow; the main window acts on what it tells.
    operations::Desfecho despachar(run::CodigoOperacao codigo);
    void encerrarEnvio(const operations::Desfecho& desfecho);
    void tratarFalha(const std::exception& falha);
    void atualizarBotaoVisualizar();
    void tempo(const std::string& texto) { execucao_.logTempo.AdicionaTempoLog(texto); }

    run::Execucao execucao_;
    ui::JanelasOperacao janelas_;
    Subsistemas subsistemas_;
    std::span<const operations::Operacao> catalogo_;
    bool primeiraAtivacao_ = true;
    std::chrono::milliseconds esperaBloqueio_ = run::esperaBloqueioConhecimento();
};

// The run's one result when the operation code is not one the program knows.
std::string textoParametroInvalido();

}  // namespace app
