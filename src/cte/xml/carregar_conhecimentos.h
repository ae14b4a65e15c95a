#pragma once

#include <filesystem>
#include <istream>
#include <string_view>

#include "cte/model/conhecimentos.h"
#include "cte/xml/gerar_xml_conhecimento.h"

namespace cte::xml {

// Reads one document (CTe or CTeOS, signed or not, or its processed wrapper) into the CT-e:
// XMLOriginal keeps it in UTF-8 with the UTF-8 declaration, XMLAssinado the same text when it
// carries a signature (else empty, so that it is signed again), and the model is read from it
// (CTeR). Raises what CTeR raises.
void LerXML(model::Conhecimento& conhecimento, std::string_view documento);

// Appends one CT-e per document of the text, in order; true when the list then holds any. A
// document that cannot be read is taken out of the list again before its error is raised, so
// the list never holds a half-read CT-e; the documents before it stay. With `gerarCTe` each
// CT-e read is written again (GerarXML): XMLOriginal becomes the new text and, when the key
// changed, a CT-e loaded from a file gets the standard name in the same folder.
bool LoadFromString(model::Conhecimentos& lista, std::string_view texto, bool gerarCTe = false,
                    const ConfiguracaoGeracao& configuracao = {});

// The same from a file (each CT-e added keeps the file's name in NomeArq) or from the start of
// a stream. A file that cannot be read raises DFeException naming it.
bool LoadFromFile(model::Conhecimentos& lista, const std::filesystem::path& arquivo,
                  bool gerarCTe = false, const ConfiguracaoGeracao& configuracao = {});
bool LoadFromStream(model::Conhecimentos& lista, std::istream& entrada, bool gerarCTe = false,
                    const ConfiguracaoGeracao& configuracao = {});

}  // namespace cte::xml
