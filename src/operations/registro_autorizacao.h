#pragma once

#include <string>
#include <string_view>

#include "cte/builders/consultas_conhecimento.h"
#include "db/backend.h"

// The record of an authorised CT-e: the bill marked in SICRTC and its SICTEREG row.
namespace operations {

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

// The receipt as the registration keeps it: a receipt starting "318" is recorded with "351"
// in place of those three characters.
std::string reciboRegistrado(std::string_view recibo);

// Marks the bill authorised (SICRTC.SITUAC_CTE "A" and CH_CTE; on Firebird only when it is
// not "A" already), then appends its SICTEREG row:
//
//   field       DBF                                  Firebird
//   NO_REG      rows of SICTEREG + 1                 NO_REG of the bill's SICRTC row
//   CODIGO_CTE  number zero-filled to 9              the same
//   SERIE_CTE   series zero-filled to 3              the same
//   LOTE        ProximoLote                          "10"
//   CHAVE_CTE   key characters 36 to 44              key characters 35 to 43
//   MENSAGEM    message + "CTE COMPLEMENTAR" when    message
//               the bill's SITUAC_CTE was "T"
//   DATA_AUTO   the date                             the same
//   USUARIO     carimboUsuario                       codigoUsuario
//
// CHAVE, RECIBO, PROT_CTE, ASSINAT and HORA_AUTO as given. The DBF writes keep the table's
// indexes and the host's SIREGCTE.CDX. Failures are thrown (db::Error; std::invalid_argument
// for a date that does not exist) and leave SICTEREG without the row.
void GravaSICTEREG(db::Backend& banco, cte::builders::Banco tipo, const DadosAutorizacao& dados);

}  // namespace operations
