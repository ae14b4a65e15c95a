#pragma once

#include <string>
#include <vector>

// Each subcommand of cte-tool: takes the words after its name, prints its result, returns the
// exit status (0 done, 1 the check failed, 2 the call was wrong).
namespace cte_tool {

using Argumentos = std::vector<std::string>;

// chave: check an access key or build one from its parts.
extern const char* const usoChave;
int chave(const Argumentos& args);

// certificado: make a test authority and an A1 company certificate.
extern const char* const usoCertificado;
int certificado(const Argumentos& args);

// xml: sign a document with a company certificate, check its signature, or check a CT-e
// against the schemas.
extern const char* const usoXml;
int xml(const Argumentos& args);
int xmlValidar(const Argumentos& args);

// empresa-demo: write the demo company (DBF installation, optionally a Firebird database).
extern const char* const usoEmpresaDemo;
int empresaDemo(const Argumentos& args);

// dbf: show a table's structure, list its records, seek through an index tag.
extern const char* const usoDbf;
int dbf(const Argumentos& args);

// dacte: print the DACTE of a stored or processed CT-e to PDF.
extern const char* const usoDacte;
int dacte(const Argumentos& args);

}  // namespace cte_tool
