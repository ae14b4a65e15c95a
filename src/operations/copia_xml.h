#pragma once

#include <string_view>

namespace operations {

// Copies an authorised CT-e's XML to the folder VeroviRI.ini DiretorioXML names, as key +
// "-CTE.XML". Nothing happens when the setting is blank or the folder already holds that file
// (whatever the case of its name): the copy there is never overwritten. Returns whether it
// copied. The copy is written whole or not at all; a failure to read the XML or to write the
// copy is thrown as std::runtime_error naming the file.
bool copiarParaDiretorioXML(std::string_view diretorioXML, std::string_view chave,
                            std::string_view arquivoXml);

}  // namespace operations
