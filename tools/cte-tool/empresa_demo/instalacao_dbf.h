#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "cte-tool/empresa_demo/empresa_demo.h"

// The demo company as the host ERP installs it on DBF tables:
//   <raiz>/QV/QVTALP.ini            back-end selection (DBF)
//   <raiz>/QV/SICEP.DBF, IMPCP.DBF  the tables shared by every company
//   <raiz>/QV/FIRMA01/VeroviRI.ini  the company's settings (certificate serial to be filled)
//   <raiz>/QV/FIRMA01/*.DBF         the company's tables, each with its .CDX
//   <raiz>/QV/FIRMA01/CTE/CTEENV.DBF, CTE/XML/CCe/CCEENV.DBF  the mail queues
namespace demo {

struct InstalacaoDbf {
    std::filesystem::path pastaEmpresa;
    std::map<std::string, std::uint32_t> registros;  // rows written per table
};

// Refuses (db::Error) a root that already holds a QV folder: nothing of an existing
// installation is ever overwritten.
InstalacaoDbf gravaInstalacaoDbf(const std::filesystem::path& raiz, const EmpresaDemo& empresa);

// Where a host table's file lives inside the installation.
std::filesystem::path caminhoTabelaDbf(const std::filesystem::path& raiz, const TabelaHost& tabela);

}  // namespace demo
