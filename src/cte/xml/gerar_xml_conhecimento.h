#pragma once

#include <string>

#include "cte/model/conhecimentos.h"
#include "cte/xml/xml_generator.h"

namespace cte::xml {

// What the component's configuration hands to the writer of each document.
struct ConfiguracaoGeracao {
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    std::string FormatoAlerta = std::string(kFormatoAlertaPadrao);
    bool NormatizarMunicipios = false;
    std::string PathArquivoMunicipios;
};

// Writes the document with CTeW: the text becomes XMLOriginal, the alert lines (joined with
// CR LF) Alertas, and a document that had a file name gets the name of its new key, in the
// same folder, when the key changed. Returns the text.
std::string GerarXML(model::Conhecimento& conhecimento, const ConfiguracaoGeracao& configuracao);

}  // namespace cte::xml
