#pragma once

#include <string>
#include <string_view>

#include "cte/sefaz/configuracoes_cte.h"
#include "platform/date_time.h"

namespace cte::sefaz {

enum class TipoArquivo { CTe, Evento, Inutilizacao };

// What the folder of a kept file depends on.
struct DestinoArquivo {
    TipoArquivo tipo = TipoArquivo::CTe;
    std::string CNPJ;  // the document's emitter (digits or punctuated)
    ModeloCTe modelo = ModeloCTe::moCTe;
    platform::TDateTime data = 0;  // emission date or today
    std::string literalEvento;     // sub-folder of an event type (events only)
};

// PathCTe / PathEvento / PathInu (else PathSalvar), then the sub-folders the settings ask for
// in their configured order; with a trailing '/'. Nothing is created.
std::string PastaArquivo(const ConfiguracoesCTe& conf, const DestinoArquivo& destino);

// Writes a kept document: "<-><->" marks removed, the UTF-8 declaration in front unless the
// text declares UTF-8 already, missing folders created. A name without a folder goes to
// `pastaPadrao`. Raises DFeException "Erro ao salvar." + CR LF + the cause, naming the file.
void GravarArquivo(std::string_view nomeArquivo, std::string_view conteudo,
                   std::string_view pastaPadrao);

}  // namespace cte::sefaz
