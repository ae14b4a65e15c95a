// Applies the user's configured skin when the installation has the skin pack.
#include "app/skin.h"

#include <algorithm>
#include <cctype>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/texto_campo.h"

namespace app {

namespace {

// Unidade + PastaEmpresa up to, not including, the first "FIRMA" (any case) + "QVTALP.ini".
std::string caminhoQvtalpSkins(const run::ContextoExecucao& contexto) {
    std::string maiusculas = contexto.PastaEmpresa;
    std::transform(maiusculas.begin(), maiusculas.end(), maiusculas.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::size_t firma = maiusculas.find("FIRMA");
    const std::string prefixo =
        firma == std::string::npos ? std::string() : contexto.PastaEmpresa.substr(0, firma);
    return platform::normalizePath(contexto.Unidade + "/" + prefixo + "/QVTALP.ini");
}

}  // namespace

void aplicarSkinUsuario(const run::ContextoExecucao& contexto, ui::MainWindow& janela) {
    if (!platform::fileExists(
            platform::normalizePath(contexto.Unidade + "/QV/SKIN/AllSkins.skinres"))) {
        return;
    }
    const platform::IniFile ini(caminhoQvtalpSkins(contexto));
    const std::string skin =
        ini.readString("SKIN", "SKIN_" + platform::trim(contexto.CodigoUsuario));
    if (!skin.empty()) {
        janela.aplicarSkin(skin);
    }
}

}  // namespace app
