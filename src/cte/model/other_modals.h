#pragma once

// Air, waterway, rail, pipeline and multimodal groups. The builders never fill them; the
// writer and reader carry them. Codes of these groups are held as their layout text.

#include "cte/model/collection.h"
#include "cte/model/currency.h"
#include "cte/model/documents.h"
#include "cte/model/enumerations.h"
#include "platform/date_time.h"

#include <string>

namespace cte::model {

struct InfTotAP {
    Currency qTotProd;
    std::string uniAP;
};

// Dangerous goods.
struct PeriCollectionItem {
    std::string nONU;
    std::string qTotEmb;
    InfTotAP infTotAP;
};

struct NatCarga {
    std::string xDime;
    Collection<std::string> cInfManu;  // handling codes
};

struct Tarifa {
    std::string CL;
    std::string cTar;
    Currency vTar;
};

struct Aereo {
    std::string nMinu;
    std::string nOCA;
    platform::TDateTime dPrevAereo{};
    NatCarga natCarga;
    Tarifa tarifa;
    Collection<PeriCollectionItem> peri;
};

struct BalsaCollectionItem {
    std::string xBalsa;
};

struct InfNFContCollectionItem {
    std::string serie;
    std::string nDoc;
    Currency unidRat;
};

struct InfNFeContCollectionItem {
    std::string chave;
    Currency unidRat;
};

// Invoices inside a container.
struct InfDocCont {
    Collection<InfNFContCollectionItem> infNF;
    Collection<InfNFeContCollectionItem> infNFe;
};

struct DetContCollectionItem {
    std::string nCont;
    Collection<LacreCollectionItem> lacre;
    InfDocCont infDoc;
};

struct Aquav {
    Currency vPrest;
    Currency vAFRMM;
    std::string xNavio;
    Collection<BalsaCollectionItem> balsa;
    std::string nViag;
    std::string direc;
    std::string irin;
    Collection<DetContCollectionItem> detCont;
    std::string tpNav;
};

struct EnderFerro {
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun{};
    std::string xMun;
    int CEP{};
    std::string UF;
};

// Railway sharing the traffic.
struct FerroEnvCollectionItem {
    std::string CNPJ;
    std::string cInt;
    std::string IE;
    std::string xNome;
    EnderFerro enderFerro;
};

// Mutual traffic between railways.
struct TrafMut {
    std::string respFat;
    std::string ferrEmi;
    Currency vFrete;
    std::string chCTeFerroOrigem;
    Collection<FerroEnvCollectionItem> ferroEnv;
};

struct Ferrov {
    std::string tpTraf;
    TrafMut trafMut;
    std::string fluxo;
};

struct Duto {
    double vTar{};  // six decimals, more than Currency holds
    platform::TDateTime dIni{};
    platform::TDateTime dFim{};
};

struct InfSeg {
    std::string xSeg;
    std::string CNPJ;
};

struct SegMultimodal {
    InfSeg infSeg;
    std::string nApol;
    std::string nAver;
};

struct Multimodal {
    std::string COTM;
    Indicador indNegociavel{};
    SegMultimodal seg;
};

}  // namespace cte::model
