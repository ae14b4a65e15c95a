#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cte/model/enumerations.h"
#include "cte/xml/xml_generator.h"
#include "platform/date_time.h"

namespace cte::sefaz {

struct PedidoInutilizacao {
    model::TipoAmbiente tpAmb = model::TipoAmbiente::taHomologacao;
    int cUF = 0;
    int ano = 0;  // above 2000 the century is dropped
    std::string CNPJ;
    int modelo = 57;
    int serie = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    std::string xJust;
};

struct InutilizacaoEscrita {
    std::string XML;  // inutCTe, unsigned
    std::string Id;
    std::vector<std::string> alertas;
};

// "ID" + state + CNPJ + model + series + first + last number, zero-padded; no year.
std::string IdInutilizacao(const PedidoInutilizacao& pedido);

InutilizacaoEscrita GerarInutCTe(const PedidoInutilizacao& pedido, std::string_view versaoDados,
                                 const xml::GeradorOpcoes& opcoes = {});

// The justification trimmed; DFeException when it is empty or shorter than 15 characters.
std::string JustificativaInutilizacao(std::string_view texto);

// The CNPJ's digits; CTeException "CNPJ: <digits>, inválido." when they fail the check.
std::string CNPJInutilizacao(std::string_view cnpj);

// CTeException "Modelo Inválido: <n>" unless 57 or 67.
void ConferirModeloInutilizacao(int modelo);

// Answer of the voiding (retInutCTe, or a bare infInut).
struct RetInutCTe {
    std::string versao;
    model::TipoAmbiente tpAmb{};
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    int ano = 0;
    std::string CNPJ;
    int mod = 0;
    int serie = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    platform::TDateTime dhRecbto = 0;
    std::string nProt;
    std::string xJust;
    std::string XML;  // the retInutCTe element as received
};

bool LerRetInutCTe(std::string_view xml, RetInutCTe& retorno);

inline constexpr int kInutilizacaoHomologada = 102;
inline constexpr int kInutilizacaoJaHomologada = 682;

// The processed voiding document: declaration, "ProcInutCTe", the signed request and the
// answer element as received.
std::string MontarProcInutCTe(std::string_view pedidoAssinado, std::string_view retInutCTe,
                              std::string_view versaoDados);

std::string ResumoInutilizacao(const RetInutCTe& retorno);

}  // namespace cte::sefaz
