#pragma once

#include "cte/model/collection.h"
#include "cte/model/currency.h"
#include "cte/model/enumerations.h"

#include <string>

namespace cte::model {

// A component of the price of the service.
struct CompCollectionItem {
    std::string xNome;
    Currency vComp;
};

// Value of the service.
struct VPrest {
    Currency vTPrest;
    Currency vRec;
    Collection<CompCollectionItem> Comp;
};

// The ICMS groups; rates are held as percentages (12% is 12.00).
struct CST00 {
    CSTIcms CST{};
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
};

struct CST20 {
    CSTIcms CST{};
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
};

struct CST45 {
    CSTIcms CST{};
};

struct CST60 {
    CSTIcms CST{};
    Currency vBCSTRet;
    Currency vICMSSTRet;
    Currency pICMSSTRet;
    Currency vCred;
};

struct CST90 {
    CSTIcms CST{};
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    Currency vCred;
};

struct ICMSOutraUF {
    CSTIcms CST{};
    Currency pRedBCOutraUF;
    Currency vBCOutraUF;
    Currency pICMSOutraUF;
    Currency vICMSOutraUF;
};

struct ICMSSN {
    int indSN{};
};

// SituTrib selects the one group that is written; the others keep whatever was set in them.
struct ICMS {
    CSTIcms SituTrib{};
    CST00 ICMS00;
    CST20 ICMS20;
    CST45 ICMS45;
    CST60 ICMS60;
    CST90 ICMS90;
    model::ICMSOutraUF ICMSOutraUF;
    model::ICMSSN ICMSSN;
};

// Interstate sharing of the ICMS of a final consumer.
struct ICMSUFFim {
    Currency vBCUFFim;
    Currency pFCPUFFim;
    Currency pICMSUFFim;
    Currency pICMSInter;
    Currency pICMSInterPart;
    Currency vFCPUFFim;
    Currency vICMSUFFim;
    Currency vICMSUFIni;
};

// Federal taxes withheld (model 67).
struct InfTribFed {
    Currency vPIS;
    Currency vCOFINS;
    Currency vIR;
    Currency vINSS;
    Currency vCSLL;
};

// The tax reform's IBS (state and municipal shares) and CBS of the service, layout 4.00 only.
// Rates are percentages.
struct IBSCBS {
    std::string CST;         // 3 digits; empty: the group is not written
    std::string cClassTrib;  // 6 digits
    Currency vBC;
    Currency pIBSUF;
    Currency vIBSUF;
    Currency pIBSMun;
    Currency vIBSMun;
    Currency vIBS;
    Currency pCBS;
    Currency vCBS;
};

struct Imp {
    model::ICMS ICMS;
    Currency vTotTrib;
    std::string infAdFisco;
    model::ICMSUFFim ICMSUFFim;
    InfTribFed infTribFed;
    model::IBSCBS IBSCBS;
    Currency vTotDFe;  // written with IBSCBS
};

}  // namespace cte::model
