#pragma once

#include <vector>

#include "db/backend.h"
#include "db/firebird/client_api.h"

namespace db::firebird {

// The input message of a statement, built from the bound values: each value travels in its
// own type (UTF-8 text, BIGINT, DOUBLE PRECISION, DATE) and the engine converts it to the
// parameter's type, so no value is ever part of the statement text.
class ParameterMessage {
  public:
    explicit ParameterMessage(const std::vector<Value>& values);

    Firebird::IMessageMetadata* metadata() const { return metadata_.get(); }  // null: none
    unsigned char* buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }

  private:
    Ref<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
};

}  // namespace db::firebird
