#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cte/model/cte.h"
#include "cte/model/currency.h"
#include "cte/model/enumerations.h"
#include "platform/date_time.h"

namespace cte::sefaz {

enum class TipoEvento {
    teCCe,             // 110110
    teCancelamento,    // 110111
    teEPEC,            // 110113
    teMultiModal,      // 110160
    teGTV,             // 110170
    tePrestDesacordo,  // 610110
};

int CodigoTipoEvento(TipoEvento tipo);
// False when the code is none of the types above.
bool TipoEventoDoCodigo(int codigo, TipoEvento& tipo);
std::string_view DescricaoEvento(TipoEvento tipo);

// The conditions of use of a correction letter: always this text, whatever was assigned.
extern const std::string_view kXCondUso;

struct InfCorrecao {
    std::string grupoAlterado;
    std::string campoAlterado;
    std::string valorAlterado;
    int nroItemAlterado = 0;  // 0: not written
};

struct DetEvento {
    std::string versaoEvento;
    std::string descEvento;
    std::string nProt;  // cancellation
    std::string xJust;  // cancellation and EPEC
    std::vector<InfCorrecao> infCorrecao;
    // EPEC
    model::Currency vICMS;
    model::Currency vTPrest;
    model::Currency vCarga;
    std::string toma;  // taker code "0" to "4"
    std::string UF;
    std::string CNPJCPF;
    std::string IE;
    std::string modal = "01";
    std::string UFIni;
    std::string UFFim;
    platform::TDateTime dhEmi = 0;
    std::string xOBS;  // service in disagreement, read only
};

struct InfEvento {
    std::string Id;  // computed when the event is written
    int cOrgao = 0;  // 0: the key's state
    model::TipoAmbiente tpAmb = model::TipoAmbiente::taHomologacao;
    std::string CNPJ;
    std::string chCTe;
    platform::TDateTime dhEvento = 0;
    TipoEvento tpEvento = TipoEvento::teCancelamento;
    int nSeqEvento = 0;
    std::string versaoEvento;
    DetEvento detEvento;
};

// The authority's result for one event.
struct RetInfEvento {
    std::string textoOriginal;  // the infEvento element as answered
    std::string Id;
    model::TipoAmbiente tpAmb = model::TipoAmbiente::taHomologacao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chCTe;
    int tpEvento = 0;
    std::string xEvento;
    int nSeqEvento = 0;
    platform::TDateTime dhRegEvento = 0;
    std::string nProt;
    std::string CNPJDest;
    std::string emailDest;
    std::string XML;          // the processed event, entities decoded
    std::string NomeArquivo;  // its file
};

struct EventoItem {
    InfEvento infEvento;
    model::Signature signature;
    sefaz::RetInfEvento RetInfEvento;
};

// The component's event list; only the first item is written and sent.
struct EventoCTe {
    std::string idLote;
    std::vector<EventoItem> Evento;
    std::string XMLOriginal;  // the text of a loaded event
};

// cOrgao of an event: for EPEC, 43 for a key of PE, SP, MS or MT, 35 for the states served by
// the other contingency authoriser, 0 otherwise; for the other types the value set, else the
// key's state.
int OrgaoDoEvento(const InfEvento& evento);

// The Id: "ID" + type + the key's characters + the sequence as two digits (three in layout
// 4.00).
std::string IdDoEvento(const InfEvento& evento, int digitosSequencia = 2);

// File name of a kept request: lot + "-cce.xml", key + "-can-eve.xml", key + "-ped-epec.xml".
// Raises DFeException for the other types.
std::string ObterNomeArquivoEvento(const EventoCTe& eventos, TipoEvento tipo);

}  // namespace cte::sefaz
