#pragma once

#include <stdexcept>

namespace cte::xml {

// Failure of the CT-e layer; the message is Portuguese and goes to the user as it is.
class DFeException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A content check of a CT-e value failed (a key, a code set on a service).
class CTeException : public DFeException {
  public:
    using DFeException::DFeException;
};

}  // namespace cte::xml
