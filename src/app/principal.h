#pragma once

#include <string>
#include <vector>

#include "app/execution.h"
#include "app/subsystems.h"
#include "operations/desfecho.h"
#include "platform/date_time.h"
#include "ui/port/user_interface.h"

namespace app {

// The program's main window as the run sees it: created at program start, it runs start-up and
// the one operation of the run on its first activation, then shows the outcome or ends.
class FrmPrincipal {
  public:
    // Program start: the timing log begins (as the DBF data module's creation does), then the
    // window is created.
    FrmPrincipal(const std::vector<std::string>& parametros, std::string unidade,
                 std::string pastaPrograma, ui::UserInterface ui, const platform::Clock& relogio,
                 Subsistemas subsistemas);

    // Start-up and the operation; may end the run through EncerrarPrograma.
    void FormActivate();

    // Closing the window ends the run (after offering the travel report).
    [[noreturn]] void fechar();

    Execucao& execucao() { return execucao_; }

  private:
    void iniciar();
    void prepararPastasEModelos();
    void verificarSchemas();
    void consultarConhecimento(int operacao);
    operations::Desfecho despachar(int operacao);
    void encerrarEnvio();
    void tratarFalha(const std::exception& falha);
    void atualizarBotaoVisualizar();
    void tempo(const std::string& texto) { execucao_.logTempo.AdicionaTempoLog(texto); }

    Execucao execucao_;
    Subsistemas subsistemas_;
    bool primeiraAtivacao_ = true;
    operations::Desfecho desfecho_;  // how the run's operation ended
};

// The run's one result when the operation code is not one the program knows.
std::string textoParametroInvalido();

}  // namespace app
