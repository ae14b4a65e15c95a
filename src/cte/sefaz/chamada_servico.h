#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cte/sefaz/configuracoes_cte.h"
#include "cte/sefaz/transporte_soap.h"

namespace cte::sefaz {

// What one service fixes for its calls.
struct DescricaoServico {
    std::string_view classe;             // named in the log ("Inicio CTeStatusServico")
    std::string_view nomeServico;        // "CteStatusServico", in the service name space
    std::string_view sufixoAcao;         // "/cteStatusServicoCT"
    std::string_view elementoResultado;  // "cteStatusServicoCTResult"
    std::string_view arqEnv;             // "ped-sta"
    std::string_view arqResp;            // "sta"
    bool leiaute400 = false;             // no header; the same envelope for every service
};

// One call: URL and data version found, the request body, the header's state code and where
// its files would be kept.
struct PedidoServico {
    std::string URL;
    std::string versaoDados;
    int cUF = 0;
    std::string dadosMsg;
    std::string dadosLegiveis;    // kept as the request file instead of a compressed dadosMsg
    std::string prefixoArquivos;  // empty: the local time as yyyymmddhhnnss
    std::string pastaArquivos;    // empty: PathSalvar
    bool envelopeEvento = false;  // the event service's own envelope
};

struct RespostaServico {
    std::string envelope;   // the raw answer
    std::string resultado;  // the result element, unescaped, its markup normalised
};

// Builds the envelope, keeps the request files the settings ask for, posts it and cuts the
// result element out of the answer (keeping the answer files). Transport failures and a
// failed validity check of the certificate propagate; `verificarValidade` runs before posting.
RespostaServico ExecutarChamada(const DescricaoServico& descricao, const PedidoServico& pedido,
                                const ConfiguracoesCTe& conf, TransporteSoap& transporte,
                                const std::function<void()>& verificarValidade);

}  // namespace cte::sefaz
