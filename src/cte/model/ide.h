#pragma once

#include "cte/model/collection.h"
#include "cte/model/enumerations.h"
#include "cte/model/parties.h"
#include "platform/date_time.h"

#include <string>

namespace cte::model {

// Taker named by role (model 57).
struct Toma03 {
    Tomador Toma{};
};

// Taker that is none of the four parties (model 57).
struct Toma4 {
    Tomador toma{};
    std::string CNPJCPF;
    std::string IE;
    std::string xNome;
    std::string xFant;
    std::string fone;
    Endereco enderToma;
    std::string email;
};

// A state crossed on the way (model 67).
struct InfPercursoCollectionItem {
    std::string UFPer;
};

// Identification of the document.
struct Ide {
    int cUF{};
    int cCT{};
    int CFOP{};
    std::string natOp;
    FormaPagamento forPag{};
    int modelo{};
    int serie{};
    int nCT{};
    platform::TDateTime dhEmi{};
    TipoImpressao tpImp{};
    TipoEmissao tpEmis{};
    int cDV{};
    TipoAmbiente tpAmb{};
    TipoCTe tpCTe{};
    ProcessoEmissao procEmi{};
    std::string verProc;
    std::string refCTe;
    Indicador indGlobalizado = Indicador::tiNao;
    int cMunEnv{};
    std::string xMunEnv;
    std::string UFEnv;
    Modal modal{};
    TipoServico tpServ{};
    int cMunIni{};
    std::string xMunIni;
    std::string UFIni;
    int cMunFim{};
    std::string xMunFim;
    std::string UFFim;
    Retira retira{};
    std::string xDetRetira;
    IndIEDest indIEToma{};
    Toma03 toma03;
    Toma4 toma4;
    Collection<InfPercursoCollectionItem> infPercurso;
    platform::TDateTime dhCont{};
    std::string xJust;
};

}  // namespace cte::model
