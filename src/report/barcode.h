#pragma once

#include <string>
#include <vector>

namespace report {

struct Bar {
    double x = 0, width = 0;  // in modules
};

// The bars of a Code 128 symbol in subset C for an even number of digits (the access key),
// in modules from the left edge, quiet zones excluded.
struct Code128Symbol {
    std::vector<Bar> bars;
    double widthInModules = 0;
};

// Throws ReportError for a value that is empty or not an even number of digits.
Code128Symbol encodeCode128C(const std::string& digits);

}  // namespace report
