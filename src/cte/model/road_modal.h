#pragma once

#include "cte/model/collection.h"
#include "cte/model/currency.h"
#include "cte/model/documents.h"
#include "cte/model/enumerations.h"
#include "platform/date_time.h"

#include <string>

namespace cte::model {

// Issuer of a collection order.
struct EmiOcc {
    std::string CNPJ;
    std::string cInt;
    std::string IE;
    std::string UF;
    std::string fone;
};

// Collection order.
struct OccCollectionItem {
    std::string serie;
    int nOcc{};
    platform::TDateTime dEmi{};
    EmiOcc emiOcc;
};

// Toll voucher.
struct ValePedCollectionItem {
    std::string CNPJForn;
    std::string nCompra;
    std::string CNPJPg;
    Currency vValePed;
};

// Owner of a vehicle that is not the carrier's.
struct Prop {
    std::string CNPJCPF;
    std::string RNTRC;
    std::string xNome;
    std::string IE;
    std::string UF;
    TipoProp tpProp{};
};

struct VeicCollectionItem {
    std::string cInt;
    std::string RENAVAM;
    std::string placa;
    int tara{};
    int capKG{};
    int capM3{};
    TipoPropriedade tpProp{};
    TipoVeiculo tpVeic{};
    TipoRodado tpRod{};
    TipoCarroceria tpCar{};
    std::string UF;
    model::Prop Prop;
};

// Driver.
struct MotoCollectionItem {
    std::string xNome;
    std::string CPF;
};

// Road modal of model 57.
struct Rodo {
    std::string RNTRC;
    platform::TDateTime dPrev{};
    Lotacao lota{};
    std::string CIOT;
    Collection<OccCollectionItem> occ;
    Collection<ValePedCollectionItem> valePed;
    Collection<VeicCollectionItem> veic;
    Collection<LacreCollectionItem> lacRodo;
    Collection<MotoCollectionItem> moto;
};

struct PropOS {
    std::string CNPJCPF;
    std::string TAF;
    std::string NroRegEstadual;
    std::string xNome;
    std::string IE;
    std::string UF;
    TipoProp tpProp{};
};

struct VeicOS {
    std::string placa;
    std::string RENAVAM;
    std::string UF;
    PropOS prop;
};

// Charter of a passenger service; tpFretamento holds its layout code, empty when not set.
struct InfFretamento {
    std::string tpFretamento;
    platform::TDateTime dhViagem{};
};

// Road modal of model 67.
struct RodoOS {
    std::string TAF;
    std::string NroRegEstadual;
    VeicOS veic;
    InfFretamento infFretamento;
};

}  // namespace cte::model
