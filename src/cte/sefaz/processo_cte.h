#pragma once

#include <string>
#include <string_view>

namespace cte::sefaz {

// The processed document: UTF-8 declaration, "cteProc" (or "cteOSProc" when the key in the
// document's Id is of model 67) with versao and xmlns, the signed document from "<CTe xmlns"
// to "</CTe>" unchanged, the protocol exactly as the authority returned it.
std::string MontarProcCTe(std::string_view conhecimentoAssinado, std::string_view protCTe,
                          std::string_view versaoDados);

// 57 or 67, from positions 21-22 of the key in the Id attribute of the document's infCte;
// 57 when it cannot be read.
int ModeloDoDocumento(std::string_view conhecimento);

}  // namespace cte::sefaz
