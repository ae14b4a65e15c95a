#pragma once

#include <string>
#include <string_view>

#include "db/backend.h"
#include "db/banco.h"
#include "platform/date_time.h"

// The record of an authorised CT-e: the bill marked in SICRTC and its SICTEREG row.
namespace records {

struct DadosAutorizacao {
    std::string chave;           // the 44-digit access key
    std::string recibo;          // as recorded (see reciboRegistrado)
    std::string carimboUsuario;  // USUARIO on DBF (CarimboUsuario)
    std::string codigoUsuario;   // USUARIO on Firebird
    std::string serie;
    std::string numero;
    std::string hora;        // "hh:mm:ss" of the protocol's receipt
    std::string data;        // "dd/mm/yyyy" of the protocol's receipt; blank: no date
    std::string assinatura;  // digest value of the document's signature
    std::string mensagem;    // the answer's message
    std::string protocolo;
};

// What the authority's protocol says of one authorisation.
struct ProtocoloAutorizacao {
    std::string chave;
    std::string protocolo;
    std::string mensagem;
    std::string assinatura;           // digest value of the document's signature
    platform::TDateTime momento = 0;  // recorded as the authorisation's date and time
};

// The run's side of the record: the bill, the receipt as recorded and who ran it when.
struct AutorizacaoNaExecucao {
    std::string numero;
    std::string serie;
    std::string recibo;
    std::string codigoUsuario;
    platform::TDateTime agora = 0;  // dates the user stamp
};

// The record of an authorisation, the one way every operation assembles it.
DadosAutorizacao dadosAutorizacao(const ProtocoloAutorizacao& protocolo,
                                  const AutorizacaoNaExecucao& execucao);

// The receipt as the registration keeps it: a receipt starting "318" is recorded with "351"
// in place of those three characters.
std::string reciboRegistrado(std::string_view recibo);

// Writes the bill's SICTEREG row, then marks the bill authorised (SICRTC.SITUAC_CTE "A" and
// CH_CTE; on Firebird only when it is not "A" already). A row of the bill's number and series
// already there takes the values below but keeps its NO_REG and LOTE; a new row is numbered
// and appended under the table's append lock:
//
//   field       DBF                                  Firebird
//   NO_REG      rows of SICTEREG + 1                 NO_REG of the bill's SICRTC row
//   CODIGO_CTE  number zero-filled to 9              the same
//   SERIE_CTE   series zero-filled to 3              the same
//   LOTE        proximoLote                          "10"
//   CHAVE_CTE   key characters 36 to 44              key characters 35 to 43
//   MENSAGEM    message + "CTE COMPLEMENTAR" when    message
//               the bill's SITUAC_CTE was "T"
//   DATA_AUTO   the date                             the same
//   USUARIO     carimboUsuario                       codigoUsuario
//
// CHAVE, RECIBO, PROT_CTE, ASSINAT and HORA_AUTO as given. The DBF writes keep the table's
// indexes and the host's SIREGCTE.CDX. Failures are thrown (db::Error; std::invalid_argument
// for a date that does not exist) and leave the bill unmarked.
void registrarAutorizacao(db::Backend& banco, db::Banco tipo, const DadosAutorizacao& dados);

// A later date for the registration row: DATA_AUTO := the date of `dataHora`, HORA_AUTO := its
// time "hh:mm:ss".
void gravarDataAutorizacao(db::Backend& banco, std::string_view numero, std::string_view serie,
                           platform::TDateTime dataHora);

}  // namespace records
