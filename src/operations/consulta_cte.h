#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cte/sefaz/componente_cte.h"
#include "db/backend.h"
#include "platform/date_time.h"
#include "records/consultas_conhecimento.h"
#include "run/codigo_operacao.h"
#include "ui/port/user_interface.h"

// The consultations of a CT-e: by the receipt of its lot (operations 2 and 23, and a second run
// of operations 1 and 17) and by its access key (operation 3, and the send flow's statuses 105
// and 539). They never transmit; they repair the records of a CT-e found authorised or
// cancelled and report the answer in the memo.
namespace operations {

// What a consultation works with. The caller fills it from its run; the callbacks that are
// left empty are skipped.
struct ContextoConsulta {
    db::Backend& banco;
    db::Banco tipo;
    cte::sefaz::ComponenteCTe& componente;
    ui::UserInterface ui;
    std::string& UltimaMensagem;
    std::optional<run::CodigoOperacao>& Operacao;  // a CT-e found cancelled turns it into 6

    std::string NumeroCTe{};
    std::string SerieCTe{};
    std::string CodigoUsuario{};
    std::string CaminhoEmpresa{};  // Unidade + PastaEmpresa, with a trailing separator
    std::string TextoAmbiente{};   // "Produção " or "Homologação ", for the waiting texts
    // Layout 4.00: there is no receipt, so the consultations by receipt consult the CT-e's key
    // (the registration's, else the bill's) and read its answer as the receipt's.
    bool semRecibo = false;
    std::string UFEmitente{};  // the emitter's state and CNPJ, for a key rebuilt from the bill
    std::string CNPJEmitente{};
    // The receipt of the send flow's own polling, recorded by ConsultaPorChave when it
    // registers a CT-e found authorised; empty outside the send flow.
    std::string ReciboEnvio{};
    // The key the authority named for the bill's number (a 4.00 rejection 539): ConsultaPorChave
    // consults it in place of the bill's own when the bill has no registration.
    std::string ChaveAutoridade{};
    // What the authority answered this consultation (by receipt, by key), as far as it got.
    cte::sefaz::ResultadoRecibo respostaRecibo{};
    cte::sefaz::ResultadoConsulta respostaChave{};

    std::function<platform::TDateTime()> agora{};
    std::function<void(std::string_view texto)> evento{};  // a line of the event log
    // The run's guardarMensagemResultado: closes the waiting window and keeps title CR LF text
    // CR LF CR LF as the result of the run.
    std::function<void(std::string_view titulo, std::string_view texto)> guardarMensagemResultado{};
    // A new 8-digit numeric code, for a bill that never had one.
    std::function<std::string()> novoCodigoNumerico{};
    // Rebuilds, signs and saves the missing document of the key ("CTe/XML/" + key +
    // "-cte.xml") with the numeric code of the key; failures are the callee's to swallow.
    std::function<void(std::string_view lote, std::string_view chave)> RecriandoXML{};
    // Prints the DACTE of a saved document.
    std::function<void(const std::string& arquivoXml)> imprimirDACTE{};
    // A document of the previous program generation: hands the run over to it and ends the
    // process; a start failure is thrown with its cause.
    std::function<void()> entregarGeracaoAnterior{};
    // Examines a saved document for a cancellation and records it; true when cancelled.
    std::function<bool(const std::string& arquivoXml)> gravarCancelamentoConsultado{};
};

// What the caller may go on with.
struct ResultadoConsultaCTe {
    bool respondida = false;  // the authority answered
    int codigoStatus = 0;     // of the CT-e (the first protocol, or the answer by key)
    bool autorizada = false;  // found authorised (100 or 204) and recorded
    bool cancelada = false;   // found cancelled (101) and recorded
    std::string chave;
    std::string relatorio;  // the report shown, lines joined with CR LF
};

// Operation 2, and the send flow's second run: the receipt of the registration row
// (SICTEREG) or, without one, of the bill (SICRTC.CTE_RECIBO) is queried; a CT-e found
// authorised gets its bill marked, its registration completed or created and its missing XML
// rebuilt. Network failures are reported in the memo, never thrown.
ResultadoConsultaCTe ConsultaPorRecibo(ContextoConsulta& contexto);

// Operation 23: ConsultaPorRecibo that also keeps the raw answer as key + "-consRec.XML" in
// "CTe/LogCTe/" and CTE_CD_RET on the bill, and reports a CT-e without receipt.
ResultadoConsultaCTe ConsultaPorReciboRegistro(ContextoConsulta& contexto);

// Consultation by key of a registration row that has no receipt: a CT-e found authorised gets
// its registration completed (RECIBO from the bill, protocol, date and time).
ResultadoConsultaCTe ConsultaChaveRegistro(ContextoConsulta& contexto, std::string_view chave);

// Operation 3, and the send flow's statuses 105 and 539: the key of the registration row or,
// without one, rebuilt from the bill (its kept numeric code) is consulted; the raw answer is
// kept as key + "-consChave.XML" in "CTe/LogCTe/". Found authorised (100) or cancelled (101)
// without a registration row: it is recorded. Network failures are reported in the memo.
ResultadoConsultaCTe ConsultaPorChave(ContextoConsulta& contexto, std::string_view numero,
                                      std::string_view serie);

}  // namespace operations
