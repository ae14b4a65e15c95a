#pragma once

#include <optional>
#include <string>

#include "cte/model/cte.h"
#include "platform/date_time.h"
#include "report/data_sources.h"

namespace dacte {

enum class PosicaoCanhoto { Cabecalho, Rodape };

// The renderer's settings that reach the printed page.
struct ParametrosDACTE {
    std::string Logo;  // a picture file, or the picture's own bytes
    std::string Sistema;
    std::string Usuario;
    std::string Site;
    std::string Email;
    std::string Fax;
    std::string ProtocoloCTE;
    bool CTeCancelada = false;
    bool ExibirResumoCanhoto = false;
    bool ImprimirDescPorc = false;
    PosicaoCanhoto PosCanhoto = PosicaoCanhoto::Cabecalho;
};

// Printed in the footer when no system text is set.
inline constexpr const char* kCreditoPadrao = "Emitido pelo emissor de CT-e QV";

// The document's 44-digit access key: from its identifier, or made from its parts when the
// document was never written.
std::string chaveDeAcesso(const cte::model::CTe& cte);

// The datasets the DACTE templates print, filled from one document, and the variable
// DataImpressao (`impressao`). Besides the host's datasets the templates get the documents
// list cut into the first page and the continuation (DocumentosPrimeiraPagina,
// DocumentosContinuacao, two per line) and the components and cargo quantities laid out in
// columns (ComponentesColunas, QuantidadesCarga), which the page lays side by side, and for
// the compact two-copy layout its lists as columns of lines (DACTECompacto) and its copies
// (Vias). A 4.00 document with the tax reform's group gets one row of ImpostoIBSCBS (none
// otherwise) and, in homologation, the notice AvisoHomologacao in Parametros.
// What of the document the compact two-copy layout has no room for ("34 documentos (cabem
// 12) e 18 componentes (cabem 8)"); nothing when it all fits.
std::optional<std::string> excessoCompacto(const cte::model::CTe& cte);

// The warning, naming the file, for a logo setting that cannot be printed (a missing file, or
// not a PNG, BMP or JPEG picture); nothing when it can, or when there is no logo.
std::optional<std::string> avisoLogo(const std::string& logo);

report::DataSources dadosDACTE(const cte::model::CTe& cte, const ParametrosDACTE& parametros,
                               platform::TDateTime impressao);

}  // namespace dacte
