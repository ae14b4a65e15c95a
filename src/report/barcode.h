#pragma once

#include <string>
#include <vector>

namespace report {

struct Bar {
    double x = 0, width = 0;  // in modules
};

// The bars of the access key's Code 128 symbol, in modules from the left edge, quiet zones
// excluded: subset C throughout for an even number of digits; a key with letters (an
// alphanumeric CNPJ) takes subset B for them and subset C for its runs of digits.
struct Code128Symbol {
    std::vector<Bar> bars;
    double widthInModules = 0;
};

// Throws ReportError for a value that is empty, has characters other than digits and capital
// letters, or is an odd number of digits.
Code128Symbol encodeCode128(const std::string& value);

}  // namespace report
