#pragma once

#include <stdexcept>

namespace report {

// Every failure of the report engine: a template that cannot be read, a field it names that
// does not exist, an output file or printer that cannot be reached. The text is for the user.
class ReportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace report
