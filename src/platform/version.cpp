// The program's version as the build stamps it.
#include "platform/version.h"

#include <fmt/format.h>

#include "platform/version_info.h"

namespace platform {

std::string programVersion() {
    return fmt::format("{}.{}.{}.{}", QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_PATCH,
                       QV_VERSION_TWEAK);
}

}  // namespace platform
