// The application of the desktop windows' tests, alive from the first test to the last.
#include "ui/qt/apoio_qt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace testing_support {

namespace {

class AmbienteQt final : public ::testing::Environment {
  public:
    void SetUp() override {
        // Without a display the windows are drawn off screen; the end-to-end runs bring Xvfb.
        if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        aplicacao_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { aplicacao_.reset(); }
    QApplication& aplicacao() { return *aplicacao_; }

  private:
    int argc_ = 1;
    char nome_[16] = "teste_janelas";
    char* argv_[2] = {nome_, nullptr};
    std::unique_ptr<QApplication> aplicacao_;
};

AmbienteQt* const ambiente =
    static_cast<AmbienteQt*>(::testing::AddGlobalTestEnvironment(new AmbienteQt));

}  // namespace

QApplication& aplicacaoQt() {
    return ambiente->aplicacao();
}

}  // namespace testing_support
