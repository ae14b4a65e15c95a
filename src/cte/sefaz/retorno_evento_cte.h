#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cte/sefaz/evento_cte.h"

namespace cte::sefaz {

// Answer of the event service (retEventoCTe; also retEnvEvento and retEvento), or a stored
// processed event: the event it holds, its signature parts and the results.
struct RetEventoCTe {
    std::string versao;
    model::TipoAmbiente tpAmb = model::TipoAmbiente::taHomologacao;  // of the last result
    int cStat = 0;
    std::string xMotivo;
    bool temEvento = false;  // an eventoCTe (or evento) was read into `evento`
    InfEvento evento;
    model::Signature signature;
    std::vector<RetInfEvento> retEvento;  // at least one, empty when none was answered
    std::string XML;                      // the text read
};

// False (nothing raised) when the text cannot be read.
bool LerRetEventoCTe(std::string_view xml, RetEventoCTe& retorno);

// The processed event: the n-th (from 1) infEvento and signature parts of the signed request
// and the answer's infEvento text, without whitespace.
std::string MontarProcEventoCTe(std::string_view pedidoAssinado, int n,
                                std::string_view infEventoResposta, std::string_view versaoDados);

// The detail group of a written event as a document of its own, for the schema of its type:
// the declaration, then the group with the CT-e name space it inherits inside the event.
std::string DetalheDoEvento(std::string_view evento);

std::string ResumoEvento(const RetEventoCTe& retorno);

}  // namespace cte::sefaz
