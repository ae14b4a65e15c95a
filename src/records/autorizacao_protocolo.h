#pragma once

#include <string>
#include <string_view>

#include "db/backend.h"
#include "db/banco.h"
#include "platform/date_time.h"

// The authorisation of a CT-e taken from the processed XML the user saved from the national
// portal, recorded on its bill (SICRTC) and its registration (SICTEREG).
namespace records {

struct ProtocoloSalvo {
    std::string chave;
    std::string protocolo;
    std::string motivo;
    std::string assinatura;  // digest value of the protocol
    platform::TDateTime recebimento = 0;
};

struct RegistroProtocolo {
    bool gravado = false;
    bool registroNovo = false;  // SICTEREG had no row for the bill and got one
    std::string erro;           // what to show when not recorded
};

// The registration row (number zero-filled to 9, series to 3) gets CHAVE, PROT_CTE, LOTE "10",
// DATA_AUTO and HORA_AUTO of the receipt, MENSAGEM and ASSINAT (DBF: RECIBO emptied); without
// one a row is added (NO_REG: the bill's on Firebird, the highest + 1 on DBF; CHAVE_CTE: key
// characters 35 to 43). Only then is the bill marked "A", so a failure never leaves a bill
// authorised without its registration. Failures are returned with their message.
RegistroProtocolo registrarProtocoloSalvo(db::Backend& banco, db::Banco tipo,
                                          std::string_view numero, std::string_view serie,
                                          const ProtocoloSalvo& protocolo);

}  // namespace records
