#pragma once

#include <string>

namespace platform {

// The program's version as "major.minor.release.build", from the build.
std::string programVersion();

}  // namespace platform
