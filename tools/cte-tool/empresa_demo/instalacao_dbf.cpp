// Lays out the demo company as the host ERP installs it on DBF tables, never overwriting.
#include "cte-tool/empresa_demo/instalacao_dbf.h"

#include <fmt/format.h>

#include "cte-tool/empresa_demo/gravador_dbf.h"
#include "db/backend.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace demo {

namespace {

constexpr const char* kPastaSistema = "QV";
constexpr const char* kPastaEmpresa = "FIRMA01";
// Replaced by the serial of the company's own certificate when it is installed.
constexpr const char* kSerieCertificadoProvisoria = "0000000000000000";

std::filesystem::path pastaDe(const std::filesystem::path& raiz, PastaTabela pasta) {
    const std::filesystem::path sistema = raiz / kPastaSistema;
    switch (pasta) {
        case PastaTabela::Raiz:
            return sistema;
        case PastaTabela::Empresa:
            return sistema / kPastaEmpresa;
        case PastaTabela::CTe:
            return sistema / kPastaEmpresa / "CTE";
        case PastaTabela::CartaCorrecao:
            return sistema / kPastaEmpresa / "CTE" / "XML" / "CCe";
    }
    return sistema;
}

void gravaIni(const std::filesystem::path& caminho, const char* secao, const char* chave,
              const char* valor) {
    platform::IniFile ini(caminho.string());
    ini.writeString(secao, chave, valor);
}

}  // namespace

std::filesystem::path caminhoTabelaDbf(const std::filesystem::path& raiz,
                                       const TabelaHost& tabela) {
    return pastaDe(raiz, tabela.pasta) / (std::string(tabela.nome) + ".DBF");
}

InstalacaoDbf gravaInstalacaoDbf(const std::filesystem::path& raiz, const EmpresaDemo& empresa) {
    const std::filesystem::path sistema = platform::resolvePath((raiz / kPastaSistema).string());
    if (std::filesystem::exists(sistema)) {
        throw Error(fmt::format(
            "A pasta {} já existe; a empresa de demonstração só é criada numa pasta nova.",
            sistema.string()));
    }
    for (PastaTabela pasta :
         {PastaTabela::Raiz, PastaTabela::Empresa, PastaTabela::CTe, PastaTabela::CartaCorrecao}) {
        platform::createFolders(pastaDe(raiz, pasta).string());
    }
    gravaIni(pastaDe(raiz, PastaTabela::Raiz) / "QVTALP.ini", "GERAL", "BDCS", "0");
    gravaIni(pastaDe(raiz, PastaTabela::Empresa) / "VeroviRI.ini", "CERTIFICADO",
             "SerieCertificado", kSerieCertificadoProvisoria);
    // The demo carrier's drivers take the travel report along.
    gravaIni(pastaDe(raiz, PastaTabela::Empresa) / "VeroviRI.ini", "CTe",
             "EmitentesRelatorioViagem", "23.456.789/0001-95");

    InstalacaoDbf instalacao{pastaDe(raiz, PastaTabela::Empresa), {}};
    for (const TabelaHost& tabela : tabelasHost()) {
        GravadorTabelaDbf gravador(caminhoTabelaDbf(raiz, tabela), tabela);
        empresa.percorre(tabela, [&gravador](const Linha& linha) { gravador.acrescenta(linha); });
        instalacao.registros[std::string(tabela.nome)] = gravador.conclui();
    }
    return instalacao;
}

}  // namespace demo
