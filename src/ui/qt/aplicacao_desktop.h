#pragma once

#include <functional>
#include <memory>

namespace ui::qt {

// The desktop's application: Fusion style, Portuguese texts, the process not ended when a
// window closes. Made once, before any window, on the thread that will run the windows.
class AplicacaoDesktop {
  public:
    AplicacaoDesktop(int& argc, char** argv);
    ~AplicacaoDesktop();
    AplicacaoDesktop(const AplicacaoDesktop&) = delete;
    AplicacaoDesktop& operator=(const AplicacaoDesktop&) = delete;

    // Runs `operacao` on a worker thread while the windows keep answering on this one; returns
    // when it has ended. What it throws is thrown here.
    void executar(const std::function<void()>& operacao);

  private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

}  // namespace ui::qt
