#pragma once

#include "cte/model/collection.h"
#include "cte/model/currency.h"
#include "cte/model/documents.h"
#include "cte/model/enumerations.h"
#include "cte/model/other_modals.h"
#include "cte/model/road_modal.h"
#include "platform/date_time.h"

#include <string>

namespace cte::model {

// Insurance of the cargo.
struct SegCollectionItem {
    RspSeg respSeg{};
    std::string xSeg;
    std::string nApol;
    std::string nAver;
    Currency vCarga;
};

struct VeicNovosCollectionItem {
    std::string chassi;
    std::string cCor;
    std::string xCor;
    std::string cMod;
    Currency vUnit;
    Currency vFrete;
};

// Invoice.
struct Fat {
    std::string nFat;
    Currency vOrig;
    Currency vDesc;
    Currency vLiq;
};

// Instalment.
struct DupCollectionItem {
    std::string nDup;
    platform::TDateTime dVenc{};
    Currency vDup;
};

struct Cobr {
    Fat fat;
    Collection<DupCollectionItem> dup;
};

// Paper document of the taker referred to by a substitute CT-e.
struct RefNF {
    std::string CNPJCPF;
    std::string mod;
    std::string serie;
    std::string subserie;
    std::string nro;
    Currency valor;
    platform::TDateTime dEmi{};
};

struct TomaICMS {
    std::string refNFe;
    RefNF refNF;
    std::string refCte;
};

// Older layout form of a taker that does not pay ICMS.
struct TomaNaoICMS {
    std::string refCteAnu;
};

// What a substitute CT-e replaces.
struct InfCteSub {
    std::string chCte;
    std::string refCteAnu;
    TomaICMS tomaICMS;
    TomaNaoICMS tomaNaoICMS;
    Indicador indAlteraToma = Indicador::tiNao;
};

struct InfGlobalizado {
    std::string xObs;
};

struct InfCTeMultimodalCollectionItem {
    std::string chCTeMultimodal;
};

// Multimodal CT-e this service is linked to.
struct InfServVinc {
    Collection<InfCTeMultimodalCollectionItem> infCTeMultimodal;
};

// Service of a CT-e OS (model 67).
struct InfServico {
    std::string xDescServ;
    Currency qCarga;
};

// Document referred to by a CT-e OS.
struct InfDocRefCollectionItem {
    std::string nDoc;
    std::string serie;
    std::string subserie;
    platform::TDateTime dEmi{};
    Currency vDoc;
};

// The part of a normal (or substitute) CT-e.
struct InfCTeNorm {
    InfCarga infCarga;
    InfDoc infDoc;
    DocAnt docAnt;
    Collection<SegCollectionItem> seg;
    Rodo rodo;
    RodoOS rodoOS;
    Aereo aereo;
    Aquav aquav;
    Ferrov ferrov;
    Duto duto;
    Multimodal multimodal;
    Collection<PeriCollectionItem> peri;
    Collection<VeicNovosCollectionItem> veicNovos;
    Cobr cobr;
    InfCteSub infCteSub;
    InfGlobalizado infGlobalizado;
    InfServVinc infServVinc;
    InfServico infServico;
    Collection<InfDocRefCollectionItem> infDocRef;
    std::string refCTeCanc;
};

// Key of the CT-e whose values this one complements.
struct InfCteComp {
    std::string chave;
};

// Annulment of a CT-e.
struct InfCteAnu {
    std::string chCTe;
    platform::TDateTime dEmi{};
};

}  // namespace cte::model
