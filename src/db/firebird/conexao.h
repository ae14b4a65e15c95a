#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "db/backend.h"

// Opening the company database on Firebird.
//
// The path is a local file ("/dados/EMPRESA.fdb", opened by the engine inside this process)
// or names a server ("servidor:/dados/EMPRESA.fdb", "servidor/3051:/dados/EMPRESA.fdb").
// Text travels as UTF-8. Reads run in read-committed transactions; every write is committed
// before execute() returns, so the process may end at any moment without losing it.
// reservarInclusao holds the table for protected write in a transaction of its own, and the
// connection's statements run in it until it is let go: other connections (other runs, the
// host) still read the table but wait to write to it, so a number read there stays free
// until the row that takes it is in. If the process dies the server rolls that back and the
// table is free again.
//
// The password is deployment configuration, never part of the program. Its two sources, in
// order: the environment variable QVCTE_FIREBIRD_SENHA, then QVTALP.ini [GERAL] key SENHAFB
// (see senhaConfigurada). It is never logged and never appears in an error text.
namespace db::firebird {

inline constexpr const char* kUsuarioPadrao = "SYSDBA";  // the user unless configured otherwise
inline constexpr const char* kVariavelSenha = "QVCTE_FIREBIRD_SENHA";
// How long a write, or a reservation, waits for rows or a table another connection holds.
inline constexpr std::chrono::seconds kEsperaPadrao{15};

// The password to use: QVCTE_FIREBIRD_SENHA when set, else the value of [GERAL] SENHAFB.
std::string senhaConfigurada(std::string_view senhaDoIni);

// Connects; throws db::Error with the server's message and the database path.
std::unique_ptr<Backend> configuraConexaoBD(const std::string& caminhoBanco,
                                            const std::string& usuario, const std::string& senha,
                                            std::chrono::seconds espera = kEsperaPadrao);

// Creates a new, empty database (UTF8, dialect 3, forced writes) and connects to it.
std::unique_ptr<Backend> criaBancoDeDados(const std::string& caminhoBanco,
                                          const std::string& usuario, const std::string& senha,
                                          std::chrono::seconds espera = kEsperaPadrao);

// The text shown when the connection fails, from the message of the db::Error.
std::string mensagemErroConexao(std::string_view falha);

}  // namespace db::firebird
