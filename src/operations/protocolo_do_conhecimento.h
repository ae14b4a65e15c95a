#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cte/model/cte.h"
#include "cte/sefaz/servico_retorno_recepcao.h"

namespace operations {

// What names one bill at the authority: the key known for it (SICTEREG.CHAVE or SICRTC.CH_CTE,
// may be empty) and the parts of any key of its CT-e that do not change between attempts.
struct IdentificacaoConhecimento {
    std::string chave;
    std::string uf;    // the emitter's state ("SP")
    std::string cnpj;  // the emitter's CNPJ, digits or formatted
    std::string numero;
    std::string serie;
};

// The protocol of `retorno` that belongs to the bill: the one of its known key, else the one
// whose key names its state, emitter, model 57, series and number (the month and numeric code
// of a later attempt may differ). A lot holds other bills too: never just the first protocol.
// Nothing when the lot has none of this bill.
std::optional<cte::model::ProcCTe> protocoloDoConhecimento(
    const cte::sefaz::RetConsReciCTe& retorno, const IdentificacaoConhecimento& conhecimento);

// The clerk's text when the answer of the receipt `recibo` holds no protocol of the bill.
std::string textoSemProtocoloDoConhecimento(std::string_view numero, std::string_view serie,
                                            std::string_view recibo);

}  // namespace operations
