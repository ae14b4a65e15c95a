#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cte/model/enumerations.h"
#include "platform/date_time.h"

namespace cte::sefaz {

// Answer of the lot reception (retEnviCte).
struct RetEnvCTe {
    std::string versao;
    model::TipoAmbiente tpAmb{};
    int cUF = 0;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string nRec;
    platform::TDateTime dhRecbto = 0;
    int tMed = 0;
};

inline constexpr std::size_t kMaximoDadosMsg = 512000;
inline constexpr int kLoteRecebido = 103;

// enviCTe: the lot number as given and each signed CT-e from "<CTe" to "</CTe>", its
// declaration left out, in list order. Plain text, nothing indented.
std::string MontarEnviCTe(std::string_view idLote, std::string_view versaoDados,
                          const std::vector<std::string>& conhecimentosAssinados);

// The signed CT-e OS alone, from "<CTeOS" to "</CTeOS>".
std::string MontarEnvioCTeOS(std::string_view conhecimentoAssinado);

// Raises DFeException "Tamanho do XML de Dados superior a 500 Kbytes..." above 512 000 bytes.
void ConferirTamanhoDadosMsg(std::string_view dadosMsg);

// False (nothing raised) when the root element is missing or cannot be read.
bool LerRetEnvCTe(std::string_view xml, RetEnvCTe& retorno);

std::string ResumoRecepcao(const RetEnvCTe& retorno);

}  // namespace cte::sefaz
