#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cte/model/conhecimentos.h"
#include "cte/sefaz/retorno_evento_cte.h"
#include "platform/date_time.h"

namespace cte::sefaz {

// The older cancellation group of a consultation answer.
struct RetCancCTe {
    std::string Id;
    model::TipoAmbiente tpAmb{};
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    std::string chCTe;
    platform::TDateTime dhRecbto = 0;
    std::string nProt;
};

// Answer of the consultation by key (retConsSitCTe).
struct RetConsSitCTe {
    std::string versao;
    model::TipoAmbiente tpAmb{};
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    std::string chCTe;
    std::string XMLprotCTe;  // from "<protCTe" to "</protCTe>", as answered
    model::ProcCTe protCTe;
    RetCancCTe retCancCTe;
    std::vector<RetEventoCTe> procEventoCTe;  // each read from its own text
    std::string XML;                          // the answer read
};

// Raises CTeException "Chave \"...\" inválida." for a key that fails the key check.
std::string ChaveParaConsulta(std::string_view chave);

std::string GerarConsSitCTe(model::TipoAmbiente ambiente, std::string_view chave,
                            std::string_view versaoDados);

// False (nothing raised) when the root element is missing or the text cannot be read.
bool LerRetConsSitCTe(std::string_view xml, RetConsSitCTe& retorno);

// The answer of the synchronous CT-e OS reception (retCTeOS, retEnviOS or retConsReciCTe),
// read as a consultation answer.
bool LerRetornoCTeOS(std::string_view xml, RetConsSitCTe& retorno);

// The answer of the synchronous 4.00 reception (retCTe, or retCTeOS for model 67), read as a
// consultation answer: its protocol is read whatever status the answer opens with.
bool LerRetornoRecepcaoSinc(std::string_view xml, RetConsSitCTe& retorno);

// Processed (100, 110, 150, 301, 302) or cancelled (101, 151, 155).
bool ConsultaComSucesso(int cStat);

// Protocol, reception date and message of the consultation: a cancellation (the older group,
// then the cancellation events, the last one winning) comes before the authorisation
// protocol.
struct ProtocoloConsulta {
    std::string Protocolo;
    platform::TDateTime DhRecbto = 0;
    std::string Msg;
    bool cancelamento = false;
};
ProtocoloConsulta ProtocoloDaConsulta(const RetConsSitCTe& retorno);

// Brings the held CT-e up to date after a successful consultation; true when its protocol
// and processed document were renewed. With `validarDigest`, a digest that differs raises
// CTeException.
bool AtualizarConhecimentoConsultado(model::Conhecimento& conhecimento,
                                     const RetConsSitCTe& retorno,
                                     const ProtocoloConsulta& protocolo,
                                     std::string_view versaoDados, bool validarDigest);

// The combined document of a CT-e and its events; empty when the answer holds no event.
std::string MontarRetCTeDFe(std::string_view processado, const RetConsSitCTe& retorno);

// One event of the answer as its own file: name (the Id without "ID", the key's letters kept,
// + "-procEventoCTe.xml") and text.
struct ArquivoEvento {
    std::string nome;
    std::string conteudo;
};
std::vector<ArquivoEvento> EventosDaConsulta(const RetConsSitCTe& retorno);

std::string ResumoConsulta(const RetConsSitCTe& retorno, std::string_view chave,
                           const ProtocoloConsulta& protocolo);

}  // namespace cte::sefaz
