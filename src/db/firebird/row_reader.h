#pragma once

#include <string>
#include <vector>

#include "db/firebird/cell.h"
#include "db/firebird/client_api.h"

namespace db::firebird {

// Turns the output messages of one cursor into cells: CHAR text cut back to its declared
// width in characters (keeping its blanks), text BLOBs read whole, numbers with their scale.
class RowReader {
  public:
    RowReader(Firebird::IMessageMetadata* metadata, Firebird::IAttachment* attachment,
              Firebird::ITransaction* transaction);

    const std::vector<std::string>& columnNames() const { return names_; }
    unsigned messageLength() const { return messageLength_; }
    std::vector<Cell> read(const unsigned char* message) const;

  private:
    struct Column {
        unsigned type = 0;  // without the nullable bit
        unsigned length = 0;
        int scale = 0;
        unsigned characterSet = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    Cell readValue(const Column& column, const unsigned char* field) const;
    std::string readBlob(const unsigned char* field) const;

    Firebird::IAttachment* attachment_;
    Firebird::ITransaction* transaction_;
    std::vector<Column> columns_;
    std::vector<std::string> names_;
    unsigned messageLength_ = 0;
};

}  // namespace db::firebird
