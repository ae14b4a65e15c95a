#pragma once

#include "cte/model/conhecimentos.h"
#include "cte/sefaz/schema_names.h"

#include <string>
#include <string_view>

namespace cte::sefaz {

// Validates the text against the schema file; true when valid, else false with the reason in
// `mensagem` (a text that does not parse gives "Não foi possível carregar o arquivo." with the
// line and column). An empty path or a missing file raise DFeException. Each schema file is
// compiled once per process and shared by every thread.
bool ValidarXml(std::string_view xml, const std::string& arquivoSchema, std::string& mensagem);

// The checks a signed CT-e goes through before it is sent: its modal against the modal
// schema (normal and substitute CT-e), then its CTe (or CTeOS) element against the layout
// schema, a cteProc wrapper left out. A failure keeps ErroValidacao and
// ErroValidacaoCompleto on the document and raises CTeException with the complete text when
// `exibirErroSchema`, else the short one.
void ValidarConhecimento(model::Conhecimento& conhecimento, NomesSchema& schemas,
                         bool exibirErroSchema = true);

}  // namespace cte::sefaz
