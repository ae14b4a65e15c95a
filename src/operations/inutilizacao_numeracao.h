#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cte/sefaz/componente_cte.h"
#include "db/backend.h"
#include "platform/date_time.h"
#include "platform/texto_campo.h"
#include "records/consultas_conhecimento.h"
#include "run/execucao.h"
#include "ui/port/janela_inutilizacao.h"
#include "ui/port/user_interface.h"

// Operation 13: a range of unused numbers of one series is voided at the authority, recorded
// in SICTEINU and its bills of lading marked "I".
namespace operations {

inline constexpr const char* kTituloInutilizacao = "Conhecimento de Transporte Eletrônico - CT-e";
inline constexpr const char* kSemInutilizacao400 =
    "O leiaute 4.00 do CT-e não tem o serviço de inutilização de numeração.\r\n"
    "Nada foi enviado à SEFAZ nem gravado.";

using ui::AcaoInutilizacao;
using ui::CamposInutilizacao;
using ui::JanelaInutilizacao;
using ui::PedidoJanelaInutilizacao;

// What a box or column of a given length keeps.
using platform::PrimeirosCaracteres;

// What leaving the boxes does: a number is zero-filled to 6, a series to 3 (empty boxes stay
// empty), and an empty final number takes the initial number and series.
void SairDasCaixas(CamposInutilizacao& campos);

struct ContextoInutilizacao {
    db::Backend& banco;
    db::Banco tipo;
    ui::UserInterface ui;
    JanelaInutilizacao& janela;
    // A component of its own, with the certificate, state and connection of the company.
    std::function<std::unique_ptr<cte::sefaz::ComponenteCTe>()> novoComponente;
    std::function<platform::TDateTime()> agora;
    std::string NumeroCTe;  // "00000-" when the host passed none
    std::string SerieCTe;   // "-" when the host passed none
    std::string CodigoUsuario;
    std::string CNPJEmitente;
    std::string PastaInutilizadas;  // where the voiding documents are kept
};

// The arguments of one voiding, as the window hands them over.
struct NumeracaoInutilizar {
    std::string ano;  // "YYYY"
    std::string modelo;
    std::string serie;
    std::string ambiente;  // "P" production, anything else homologation
    std::string justificativa;
    std::string numeroFinal;
    std::string numeroInicial;
};

// Sends one voiding and, once the authority has voided the range, records it in SICTEINU and
// marks its bills of lading. True when the range is voided and recorded; otherwise the user
// has been shown why and nothing was written.
bool InutilizarNumeracao(ContextoInutilizacao& contexto, const NumeracaoInutilizar& numeracao);

// The window's whole life: opening, F8 searches and confirmations, until the user closes it
// or a range the host had registered beforehand is voided.
void FrmInutilizaCTe(ContextoInutilizacao& contexto);

// Operation 13: the window, then the end of the run.
void operacaoInutilizacao(run::Execucao& execucao, JanelaInutilizacao& janela);

}  // namespace operations
