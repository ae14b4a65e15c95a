#pragma once

#include <string>
#include <vector>

#include "cte/model/enumerations.h"
#include "report/data_sources.h"
#include "platform/date_time.h"

// What the event and number-voiding prints show, as the event and voiding operations hand it
// over, and the datasets their templates read (Eventos, Inutilizacao).
namespace dacte {

enum class TipoEventoImpresso { CartaCorrecao, Cancelamento, Outro };

struct CorrecaoEvento {
    std::string grupoAlterado;
    std::string campoAlterado;
    std::string valorAlterado;
    int nroItemAlterado = 0;
};

struct DadosEvento {
    std::string Id;  // the event identifier; names the PDF
    TipoEventoImpresso tipo = TipoEventoImpresso::Outro;
    std::string chave;       // 44 digits of the CT-e
    std::string TipoEvento;  // "110110" ...
    std::string DescEvento;
    int cOrgao = 0;
    cte::model::TipoAmbiente tpAmb = cte::model::TipoAmbiente::taProducao;
    platform::TDateTime dhEvento = 0;
    int nSeqEvento = 0;
    std::string versaoEvento;
    int cStat = 0;
    std::string xMotivo;
    std::string nProt;
    platform::TDateTime dhRegEvento = 0;
    std::string xJust;
    std::string xCondUso;
    std::vector<CorrecaoEvento> correcoes;  // one printed line each
};

struct DadosInutilizacao {
    std::string ID;  // names the PDF
    std::string CNPJ;
    std::string nProt;
    int Modelo = 57;
    int Serie = 0;
    int Ano = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    std::string xJust;
    std::string versao;
    cte::model::TipoAmbiente tpAmb = cte::model::TipoAmbiente::taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    platform::TDateTime dhRecbto = 0;
};

// Empty datasets with the fields the templates read; the bill's print carries them empty too.
report::Dataset datasetEventos();
report::Dataset datasetInutilizacao();

report::DataSources dadosEvento(const DadosEvento& evento, platform::TDateTime impressao);
report::DataSources dadosInutilizacao(const DadosInutilizacao& inutilizacao,
                                      platform::TDateTime impressao);

}  // namespace dacte
