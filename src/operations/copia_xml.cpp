// Copies an authorised CT-e's XML to the configured DiretorioXML, never overwriting.
#include "operations/copia_xml.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "operations/texto_campo.h"
#include "platform/paths.h"
#include "report/atomic_file.h"

namespace operations {

namespace {

std::string lerArquivo(std::string_view caminho) {
    std::ifstream arquivo(platform::resolvePath(caminho), std::ios::binary);
    std::ostringstream conteudo;
    conteudo << arquivo.rdbuf();
    if (!arquivo) {
        throw std::runtime_error(fmt::format("Não foi possível ler o arquivo {}.", caminho));
    }
    return conteudo.str();
}

}  // namespace

bool copiarParaDiretorioXML(std::string_view diretorioXML, std::string_view chave,
                            std::string_view arquivoXml) {
    std::string destino = trim(diretorioXML);
    if (destino.empty()) {
        return false;
    }
    if (destino.back() != '/' && destino.back() != '\\') {
        destino += '/';
    }
    destino += std::string(chave) + "-CTE.XML";
    if (platform::fileExists(destino)) {
        return false;
    }
    report::writeFileAtomically(platform::resolvePath(destino).string(), lerArquivo(arquivoXml));
    return true;
}

}  // namespace operations
