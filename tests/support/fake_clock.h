#pragma once

#include "platform/date_time.h"

namespace testing_support {

// A clock that stands still until the test moves it.
class RelogioManual final : public platform::Clock {
  public:
    explicit RelogioManual(platform::TDateTime inicio) : agora_(inicio) {}
    platform::TDateTime now() const override { return agora_; }
    void avancarMs(double ms) { agora_ += ms / 86400000.0; }

  private:
    platform::TDateTime agora_;
};

}  // namespace testing_support
