#pragma once

// Which engine holds the company's tables: the statements differ slightly between them.
namespace db {

enum class Banco { Dbf = 0, Firebird = 1 };

}  // namespace db
