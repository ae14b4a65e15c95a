#pragma once

#include <string_view>

namespace operations {

// Saves a text the run keeps (raw answers of the authority, event results): when the trimmed
// text is not empty, creates the file's folder when it is missing (one level) and replaces the
// file with the text as UTF-8 preceded by the byte order mark EF BB BF, line breaks as they
// are. The file is replaced whole or not at all and stays writable, since a later run writes
// the same name again. Throws std::runtime_error naming the file or folder.
void GravarArquivoTexto(std::string_view texto, std::string_view caminho);

}  // namespace operations
