#pragma once

#include "cte/model/collection.h"
#include "cte/model/enumerations.h"
#include "platform/date_time.h"

#include <string>

namespace cte::model {

struct PassCollectionItem {
    std::string xPass;
};

// Route of the goods through the carrier's branches.
struct Fluxo {
    std::string xOrig;
    Collection<PassCollectionItem> pass;
    std::string xDest;
    std::string xRota;
};

struct SemData {
    TipoDataPeriodo tpPer{};
};

struct ComData {
    TipoDataPeriodo tpPer{};
    platform::TDateTime dProg{};
};

struct NoPeriodo {
    TipoDataPeriodo tpPer{};
    platform::TDateTime dIni{};
    platform::TDateTime dFim{};
};

struct SemHora {
    TipoHorarioIntervalo tpHor{};
};

struct ComHora {
    TipoHorarioIntervalo tpHor{};
    platform::TDateTime hProg{};
};

struct NoInter {
    TipoHorarioIntervalo tpHor{};
    platform::TDateTime hIni{};
    platform::TDateTime hFim{};
};

// Delivery forecast: TipoData and TipoHora tell which date group and which hour group count.
struct Entrega {
    TipoDataPeriodo TipoData{};
    TipoHorarioIntervalo TipoHora{};
    SemData semData;
    ComData comData;
    NoPeriodo noPeriodo;
    SemHora semHora;
    ComHora comHora;
    NoInter noInter;
};

// A free field for the taxpayer (ObsCont) or for the tax authority (ObsFisco).
struct ObsCollectionItem {
    std::string xCampo;
    std::string xTexto;
};
using ObsContCollectionItem = ObsCollectionItem;
using ObsFiscoCollectionItem = ObsCollectionItem;

// Complementary information.
struct Compl {
    std::string xCaracAd;
    std::string xCaracSer;
    std::string xEmi;
    Fluxo fluxo;
    model::Entrega Entrega;
    std::string origCalc;
    std::string destCalc;
    std::string xObs;
    Collection<ObsContCollectionItem> ObsCont;
    Collection<ObsFiscoCollectionItem> ObsFisco;
};

}  // namespace cte::model
