#pragma once

#include <string>

#include "run/execucao.h"

namespace run {

// Opens the back-end BancoDados chooses and keeps it in the run: the DBF tables of the company
// folder (with the host's root folder for the shared tables), or the Firebird database
// DIRSERVIDOR + NomeBaseFDB + ".fdb". Any other value opens nothing. A Firebird connection
// that fails is told in an error box and ends the run.
void abrirBancoDados(Execucao& execucao);

// DBF only: creates the mail queue table or widens its EMAIL column. A creation failure is
// shown in an error box and the run goes on; a failed widening becomes the run's last message,
// which keeps a CT-e from being sent.
void criarTabelaCTEENV(Execucao& execucao);

// The Firebird database path: a drive-letter folder ("C:\QV\DADOS") is taken on the
// installation volume, a server folder ("host:path") is kept as it is. A folder without a host
// is reached through the local server ("localhost:" + path), since the host's own server holds
// the database open; `embarcado` opens the file in this process instead.
std::string caminhoBancoFirebird(const std::string& unidade, const std::string& dirServidor,
                                 const std::string& nomeBase, bool embarcado);

}  // namespace run
