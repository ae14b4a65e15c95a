#pragma once

#include <string>
#include <string_view>

#include "cte/model/cte.h"

namespace cte::xml {

// The authoriser whose portal answers the QR code of a document of that state and emission
// form: the state itself, the virtual authoriser it uses ("SVRS", "SVSP"), or the contingency
// authoriser of an SVC form. Empty for an unknown state.
std::string AutorizadorQRCode(int cUF, model::TipoEmissao tpEmis);

// The consultation address of that model (57, 67), environment and authoriser; empty when the
// table has none.
std::string EnderecoQRCode(int modelo, model::TipoAmbiente tpAmb, std::string_view autorizador);

// FS-DA and EPEC documents may never have reached the authority: their QR code carries the
// emitter's signature of the key.
bool QRCodeLevaAssinatura(model::TipoEmissao tpEmis);

// address?chCTe=<key>&tpAmb=<1|2>, followed by &sign=<sign> when a signature is given. Empty
// when the document's state has no address.
std::string MontarQRCodeCTe(const model::CTe& cte, std::string_view chave,
                            std::string_view sign = {});

// <infCTeSupl><qrCodCTe>...</qrCodCTe></infCTeSupl> with the text escaped for XML.
std::string GrupoInfCTeSupl(std::string_view qrCode);

}  // namespace cte::xml
