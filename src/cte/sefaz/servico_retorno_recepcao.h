#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cte/model/conhecimentos.h"
#include "cte/sefaz/pausa.h"
#include "platform/date_time.h"

namespace cte::sefaz {

// One protocol of a receipt answer: its text as received and its values.
struct ProtocoloRecebido {
    std::string XML;  // from "<protCTe" to "</protCTe>"
    model::ProcCTe infProt;
};

// Answer of the receipt query (retConsReciCTe); cMsg and xMsg repeat cStat and xMotivo.
struct RetConsReciCTe {
    std::string versao;
    model::TipoAmbiente tpAmb{};
    std::string verAplic;
    std::string nRec;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    int cMsg = 0;
    std::string xMsg;
    std::vector<ProtocoloRecebido> ProtCTe;  // read when cStat is 104
};

inline constexpr int kLoteProcessado = 104;
inline constexpr int kLoteEmProcessamento = 105;

std::string GerarConsReciCTe(model::TipoAmbiente ambiente, std::string_view nRec,
                             std::string_view versaoDados);

// False (nothing raised) when the root element is missing or cannot be read.
bool LerRetConsReciCTe(std::string_view xml, RetConsReciCTe& retorno);

// The summary of the polling service and the shorter one of the single receipt query.
std::string ResumoRetRecepcao(const RetConsReciCTe& retorno);
std::string ResumoRecibo(const RetConsReciCTe& retorno);

struct EsperaRecibo {
    int AguardarConsultaRet = 0;  // ms before the first query
    int IntervaloTentativas = 0;  // ms between queries; at least 1000 is used
    int Tentativas = 5;           // pauses at most; 0 or less means 5
};

// Queries once, then again after each pause while the answer is 105 and fewer than
// Tentativas pauses were made. Returns the last answer; an exception of `consultar` ends the
// polling with it.
RetConsReciCTe AguardarProcessamentoLote(const std::function<RetConsReciCTe()>& consultar,
                                         const EsperaRecibo& espera, Pausa& pausa);

struct ResultadoProtocolos {
    bool sucesso = false;  // at least one CT-e authorised
    std::string Msg;
    std::string ChaveCTe;  // of the first protocol
    std::string Protocolo;
    int cStat = 0;
};

// Matches the protocols of a processed lot to the CT-e by key: copies the protocol data, and
// for the final statuses 100, 110, 150 and 301 builds the processed document (it replaces
// XMLOriginal) and hands the CT-e to `gravarProcessado`. Protocols of no CT-e are ignored.
// With `validarDigest`, a digest that differs from the CT-e's raises CTeException.
ResultadoProtocolos AtribuirProtocolos(
    const RetConsReciCTe& retorno, model::Conhecimentos& conhecimentos,
    std::string_view versaoDados, bool validarDigest,
    const std::function<void(model::Conhecimento&)>& gravarProcessado);

}  // namespace cte::sefaz
