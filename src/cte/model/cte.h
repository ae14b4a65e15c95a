#pragma once

#include "cte/model/collection.h"
#include "cte/model/compl.h"
#include "cte/model/enumerations.h"
#include "cte/model/ide.h"
#include "cte/model/inf_cte_norm.h"
#include "cte/model/parties.h"
#include "cte/model/values.h"
#include "platform/date_time.h"

#include <string>

namespace cte::model {

struct InfCTe {
    std::string Id;  // "CTe" + the 44-digit access key, set when the XML is written
    // The only layout this system issues; a fresh document must not fall back to the older
    // layout, which a version of 0 would mean to the writer.
    double versao = 3.00;
};

// Technical contact of the software house.
struct InfRespTec {
    std::string CNPJ;
    std::string xContato;
    std::string email;
    std::string fone;
    int idCSRT{};
    std::string hashCSRT;
};

// Authorisation protocol of the tax authority.
struct ProcCTe {
    std::string Id;
    TipoAmbiente tpAmb{};
    std::string verAplic;
    std::string chCTe;
    platform::TDateTime dhRecbto{};
    std::string nProt;
    std::string digVal;
    int cStat{};
    std::string xMotivo;
};

// Supplementary data outside the signed infCte: the text of the DACTE's QR code.
struct InfCTeSupl {
    std::string qrCodCTe;
};

// The parts of an XML signature that the document keeps.
struct Signature {
    std::string URI;
    std::string DigestValue;
    std::string SignatureValue;
    std::string X509Certificate;
};

// One CT-e (model 57) or CT-e OS (model 67). Every group is held by value, so none is ever
// missing; a fresh document has every field at its default.
struct CTe {
    InfCTe infCTe;
    Ide ide;
    Compl compl_;  // "compl" is a reserved word in C++
    Emit emit;
    Toma toma;  // model 67 only
    Rem rem;
    Exped exped;
    Receb receb;
    Dest dest;
    VPrest vPrest;
    Imp imp;
    InfCTeNorm infCTeNorm;
    InfCteComp infCteComp;
    InfCteAnu infCteAnu;
    Collection<AutXMLCollectionItem> autXML;
    InfRespTec infRespTec;
    InfCTeSupl infCTeSupl;
    ProcCTe procCTe;
    Signature signature;
};

}  // namespace cte::model
