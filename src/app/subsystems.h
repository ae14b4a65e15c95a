#pragma once

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "app/configuration.h"
#include "app/execution.h"
#include "operations/desfecho.h"

namespace app {

// The workflow behind an operation code. The sends tell the main window how they ended; the
// others end with nothing to tell.
class Operacao {
  public:
    Operacao() = default;

    template <typename Workflow>
    requires(!std::is_same_v<std::remove_cvref_t<Workflow>, Operacao> &&
             std::is_invocable_r_v<operations::Desfecho, Workflow&, Execucao&>)
        Operacao(Workflow workflow)
        : executar_(std::move(workflow)) {}

    template <typename Workflow>
    requires std::is_void_v<std::invoke_result_t<Workflow&, Execucao&>> Operacao(Workflow workflow)
        : executar_([workflow = std::move(workflow)](Execucao& execucao) mutable {
              workflow(execucao);
              return operations::Desfecho{};
          }) {}

    operations::Desfecho operator()(Execucao& execucao) const { return executar_(execucao); }

  private:
    std::function<operations::Desfecho(Execucao&)> executar_;
};

// The pieces start-up calls into. Each is filled by the module that provides it; a step whose
// piece is missing is skipped and says nothing, so no run claims work it did not do.
struct Subsistemas {
    using Etapa = std::function<void(Execucao&)>;

    SelecaoCertificado selecionarCertificado;
    Etapa abrirBancoDados;      // opens the back-end BancoDados chooses
    Etapa criarTabelaCTEENV;    // creates or widens the mail queue table
    Etapa carregaDadosEmpresa;  // loads and checks the emitter; sets VersaoLayout
    Etapa salvarModelosDACTE;   // writes the DACTE templates that are missing
    Etapa reiniciarComponente;  // clears the CT-e component's document list
    std::function<void(const std::string& versao)> definirVersaoDocumento;
    Etapa consultaConhecimento;                 // the bill-of-lading query; sets ModeloCTe
    Etapa prepararCTeOS;                        // model 67: component model and the CT-e OS checks
    Etapa configurarComponente;                 // the CT-e component's settings for the run
    std::function<int(Execucao&)> tipoEmissao;  // TIPO_EMIS of the bill
    Etapa ofertaRelatorioViagem;                // asked when the main window closes

    // The workflow behind each operation code that has one.
    std::map<int, Operacao> operacoes;
};

}  // namespace app
