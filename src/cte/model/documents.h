#pragma once

#include "cte/model/collection.h"
#include "cte/model/currency.h"
#include "cte/model/enumerations.h"
#include "platform/date_time.h"

#include <string>

namespace cte::model {

struct InfQCollectionItem {
    UnidMed cUnid{};
    std::string tpMed;
    Currency qCarga;
};

// The cargo.
struct InfCarga {
    Currency vCarga;
    std::string proPred;
    std::string xOutCat;
    Collection<InfQCollectionItem> infQ;
    Currency vCargaAverb;
};

struct LacreCollectionItem {
    std::string nLacre;
};

// A cargo unit (a pallet, a container...); tpUnidCarga holds its layout code.
struct InfUnidCargaCollectionItem {
    std::string tpUnidCarga;
    std::string idUnidCarga;
    Collection<LacreCollectionItem> lacUnidCarga;
    Currency qtdRat;
};

// A transport unit (a truck, a trailer...); tpUnidTransp holds its layout code.
struct InfUnidTranspCollectionItem {
    std::string tpUnidTransp;
    std::string idUnidTransp;
    Collection<LacreCollectionItem> lacUnidTransp;
    Collection<InfUnidCargaCollectionItem> infUnidCarga;
    Currency qtdRat;
};

// A paper invoice carried.
struct InfNFCollectionItem {
    std::string nRoma;
    std::string nPed;
    ModeloNF modelo{};
    std::string serie;
    std::string nDoc;
    platform::TDateTime dEmi{};
    Currency vBC;
    Currency vICMS;
    Currency vBCST;
    Currency vST;
    Currency vProd;
    Currency vNF;
    int nCFOP{};
    Currency nPeso;
    std::string PIN;
    platform::TDateTime dPrev{};
    Collection<InfUnidTranspCollectionItem> infUnidTransp;
    Collection<InfUnidCargaCollectionItem> infUnidCarga;
};

// An electronic invoice carried, by its key.
struct InfNFeCollectionItem {
    std::string chave;
    std::string PIN;
    platform::TDateTime dPrev{};
    Collection<InfUnidTranspCollectionItem> infUnidTransp;
    Collection<InfUnidCargaCollectionItem> infUnidCarga;
};

// Any other document carried.
struct InfOutrosCollectionItem {
    TipoDocumento tpDoc{};
    std::string descOutros;
    std::string nDoc;
    platform::TDateTime dEmi{};
    Currency vDocFisc;
    platform::TDateTime dPrev{};
    Collection<InfUnidTranspCollectionItem> infUnidTransp;
    Collection<InfUnidCargaCollectionItem> infUnidCarga;
};

// Documents carried.
struct InfDoc {
    Collection<InfNFCollectionItem> infNF;
    Collection<InfNFeCollectionItem> infNFe;
    Collection<InfOutrosCollectionItem> infOutros;
};

struct IdDocAntPapCollectionItem {
    TipoDocumentoAnterior tpDoc{};
    std::string serie;
    std::string subser;
    std::string nDoc;
    platform::TDateTime dEmi{};
};

// A previous electronic document: chCTe in the current layout, chave in the older one.
struct IdDocAntEleCollectionItem {
    std::string chave;
    std::string chCTe;
};

struct IdDocAntCollectionItem {
    Collection<IdDocAntPapCollectionItem> idDocAntPap;
    Collection<IdDocAntEleCollectionItem> idDocAntEle;
};

// Issuer of previous transport documents.
struct EmiDocAntCollectionItem {
    std::string CNPJCPF;
    std::string IE;
    std::string UF;
    std::string xNome;
    Collection<IdDocAntCollectionItem> idDocAnt;
};

// Previous transport documents.
struct DocAnt {
    Collection<EmiDocAntCollectionItem> emiDocAnt;
};

}  // namespace cte::model
