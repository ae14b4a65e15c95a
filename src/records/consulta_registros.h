#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "db/banco.h"
#include "platform/date_time.h"

// The rows a consultation reads and repairs: the bill (SICRTC) and its registration
// (SICTEREG). Values are trimmed; database failures are thrown as db::Error.
namespace records {

struct RegistroConsultado {
    std::string recibo;
    std::string chave;
    std::string lote;
    bool cancelada = false;
};

struct ConhecimentoConsultado {
    std::string recibo;    // CTE_RECIBO
    std::string chaveCte;  // CHAVE_CTE: emission type digit + numeric code
    std::string chCte;     // CH_CTE: the access key recorded for the bill, when any
    std::string tipoServico;
    std::optional<db::Date> data;  // DATA_CRT
};

std::optional<RegistroConsultado> lerRegistroConsultado(db::Backend& banco, std::string_view numero,
                                                        std::string_view serie);
std::optional<ConhecimentoConsultado> lerConhecimentoConsultado(db::Backend& banco, db::Banco tipo,
                                                                std::string_view numero,
                                                                std::string_view serie);

// SITUAC_CTE "A" and CH_CTE := key, only for a bill not marked "A" yet; with a status code,
// CTE_CD_RET is written too (whatever the mark).
void marcarConhecimentoAutorizado(db::Backend& banco, db::Banco tipo, std::string_view numero,
                                  std::string_view serie, std::string_view chave,
                                  std::optional<int> codigoStatus = {});

// What a consultation learnt of an authorisation, written on the registration row. Fields
// left without value are kept as they are.
struct AutorizacaoConsultada {
    std::string chave;
    platform::TDateTime dataHora = 0;  // the protocol's receipt date-time
    std::string mensagem;
    std::optional<std::string> recibo;
    std::optional<std::string> protocolo;
};
void atualizarRegistroAutorizado(db::Backend& banco, std::string_view numero,
                                 std::string_view serie, const AutorizacaoConsultada& dados);

// A cancellation the authority reported: the registration row gets CANCELADA "S", PROT_CAN,
// MOTIVO, MENSAGEM, DATA_CAN and USUARIO, unless it holds a cancellation protocol already;
// the bill gets SITUAC_CTE "C" (and CRTC_CAN "S" on DBF).
struct CancelamentoConsultado {
    std::string protocolo;
    std::string motivo;
    std::string mensagem;
    std::string usuario;
    platform::TDateTime hoje = 0;
};
void registrarCancelamento(db::Backend& banco, db::Banco tipo, std::string_view numero,
                           std::string_view serie, const CancelamentoConsultado& dados);

// What the cancellation of a CT-e reads of its registration row.
struct RegistroCancelavel {
    std::string chave;
    std::string protocolo;   // PROT_CTE
    bool cancelada = false;  // CANCELADA "S" in either case
};
std::optional<RegistroCancelavel> lerRegistroCancelavel(db::Backend& banco, std::string_view numero,
                                                        std::string_view serie);

// What a consultation that found the CT-e cancelled reads of its registration row.
struct RegistroCancelamento {
    std::string motivo;
    bool protocolado = false;  // PROT_CAN already holds the cancellation
};
std::optional<RegistroCancelamento> lerRegistroCancelamento(db::Backend& banco,
                                                            std::string_view numero,
                                                            std::string_view serie);

// The bill the protocol consultation works on.
struct ConhecimentoProtocolo {
    std::string chaveCte;  // emission type digit + numeric code
    std::string tipoEmissao;
    std::optional<db::Date> data;
};
std::optional<ConhecimentoProtocolo> lerConhecimentoProtocolo(db::Backend& banco, db::Banco tipo,
                                                              std::string_view numero,
                                                              std::string_view serie);

}  // namespace records
