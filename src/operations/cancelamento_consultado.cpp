// Records a cancellation that a consultation found at the authority.
#include "operations/cancelamento_consultado.h"

#include <optional>

#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/digits.h"
#include "operations/consulta_comum.h"
#include "operations/texto_campo.h"
#include "platform/paths.h"
#include "records/carimbo_usuario.h"
#include "records/consulta_registros.h"

namespace operations {

namespace {

// Common form for the two kinds of consultation, so that the caller need not know which one ran.
// An empty `numero` is a valid state: the caller then takes protocol and date from the saved
// document.
struct ProtocoloCancelamento {
    int status = 0;
    std::string numero;
    platform::TDateTime dataHora = 0;
};

// By receipt, the protocol of the document's own key (a lot holds other CT-e too).
std::optional<ProtocoloCancelamento> protocoloDaConsulta(const ContextoConsulta& contexto,
                                                         std::string_view chave) {
    using run::CodigoOperacao;
    // The operation decides which answer is read, because the context keeps the receipt's and the
    // key's answers apart. A receipt without a protocol for this key yields none, and nothing is
    // recorded.
    if (contexto.Operacao == CodigoOperacao::ConsultaRecibo) {
        const std::optional<cte::model::ProcCTe> protocolo = protocoloDoRecibo(contexto, chave);
        if (!protocolo) {
            return std::nullopt;
        }
        return ProtocoloCancelamento{protocolo->cStat, protocolo->nProt, protocolo->dhRecbto};
    }
    // Operation 6 reads the same answer as operation 3, because CancelarCTe settles a status of
    // 631 or 218 by a consultation by key.
    if (contexto.Operacao == CodigoOperacao::ConsultaChave ||
        contexto.Operacao == CodigoOperacao::Cancelamento) {
        const cte::sefaz::ResultadoConsulta& consulta = contexto.respostaChave;
        return ProtocoloCancelamento{consulta.retorno.cStat, consulta.protocolo.Protocolo,
                                     consulta.protocolo.DhRecbto};
    }
    return std::nullopt;
}

// The saved document's key and the authorisation protocol it holds.
struct DocumentoSalvo {
    std::string chave;
    cte::model::ProcCTe protocolo;
};

// A failed load, a file without documents and an exception while reading all give the same empty
// result, so an unreadable XML makes the caller return false instead of failing the consultation.
// Only the first document of the file counts.
std::optional<DocumentoSalvo> lerDocumento(const std::string& caminhoXML) {
    cte::model::Conhecimentos lista;
    try {
        if (!cte::xml::LoadFromFile(lista, platform::resolvePath(caminhoXML)) ||
            lista.Count() == 0) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const cte::model::CTe& cte = lista[0].CTe;
    // The key is taken from the document's Id; the key in its protocol is used only when the Id
    // gives none.
    const std::string chave = cte::xml::CaracteresDaChave(cte.infCTe.Id);
    return DocumentoSalvo{chave.empty() ? cte.procCTe.chCTe : chave, cte.procCTe};
}

// The registration never learnt of the cancellation: the user tells why it was made.
std::string pedirMotivo(const ContextoConsulta& contexto, ui::JanelaMotivo& janela) {
    // The wait window is closed first, since a message and a reason window that need the user
    // follow.
    contexto.ui.espera.fechar();
    contexto.ui.mensagens.informacao(
        "CT-e Cancelado, informação não foi gravada no sistema!\r \rInforme o motivo do "
        "cancelamento.");
    // Trimmed so that a reason made of spaces counts as not given.
    return trim(PedirMotivo(janela, contexto.ui.mensagens, tamanhoMaximoMotivo(contexto.tipo)));
}

}  // namespace

bool GravarCancelamentoConsultado(ContextoConsulta& contexto, ui::JanelaMotivo& janela,
                                  const std::string& caminhoXML) {
    // The document is read before the answer is examined, because a consultation by receipt needs
    // its key to find the right protocol.
    const std::optional<DocumentoSalvo> salvo = lerDocumento(caminhoXML);
    if (!salvo) {
        return false;
    }
    const cte::model::ProcCTe& documento = salvo->protocolo;
    const std::optional<ProtocoloCancelamento> consultado =
        protocoloDaConsulta(contexto, salvo->chave);
    // Only 101 goes further. A protocol with status 100, for instance, returns false here, before
    // any table is read or the user is asked.
    if (!consultado || consultado->status != 101) {
        return false;
    }
    // The authorisation protocol the document holds is the last resort: the consultation's own
    // protocol is the cancellation's.
    const std::string protocolo = consultado->numero.empty() ? documento.nProt : consultado->numero;
    // Uses the same test as the protocol above, so number and date come from the same source. When
    // the consultation has no number, the document's date goes with the document's number, even if
    // the consultation did bring a date.
    const platform::TDateTime dataHora =
        consultado->numero.empty() ? documento.dhRecbto : consultado->dataHora;

    const std::optional<records::RegistroCancelamento> registro =
        records::lerRegistroCancelamento(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe);
    std::string motivo = registro ? registro->motivo : std::string();
    // The user is asked only when a row exists, has no cancellation protocol and has no reason. A
    // row that has its protocol but no reason is written with the empty reason, and a missing row
    // raises no question either.
    if (registro && !registro->protocolado && motivo.empty()) {
        motivo = pedirMotivo(contexto, janela);
        if (motivo.empty()) {
            contexto.ui.principal.limparMemo();
            adicionarMemo(contexto, {" ", " Motivo do cancelamento não informado!"});
            return false;
        }
    }
    // `hoje` receives the date of the protocol chosen above, not the current time as in a
    // cancellation made by this run; the user stamp alone uses the clock.
    records::registrarCancelamento(
        contexto.banco, contexto.tipo, contexto.NumeroCTe, contexto.SerieCTe,
        {.protocolo = protocolo,
         .motivo = motivo,
         .mensagem = "CT-e Cancelado - " + platform::formatDateTime("dd/mm/yyyy", dataHora),
         .usuario =
             records::usuarioDoRegistro(contexto.tipo, contexto.CodigoUsuario, agora(contexto)),
         .hoje = dataHora});
    return true;
}

}  // namespace operations
