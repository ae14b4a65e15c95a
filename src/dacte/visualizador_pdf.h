#pragma once

#include <string>

#include "dacte/dacte_fr.h"
#include "ui/port/message_window.h"

namespace dacte {

// The preview where there is no window: the pages go to a PDF in `pasta` (created when
// missing) and its path is shown to the user. Only the ten latest previews stay there.
class VisualizadorPDF final : public VisualizadorRelatorio {
  public:
    VisualizadorPDF(std::string pasta, ui::MessageWindow& mensagens)
        : pasta_(std::move(pasta)), mensagens_(mensagens) {}

    void mostrar(const report::PreparedReport& relatorio, const std::string& titulo) override;
    const std::string& ultimoArquivo() const { return ultimoArquivo_; }

  private:
    std::string pasta_;
    ui::MessageWindow& mensagens_;
    std::string ultimoArquivo_;
};

}  // namespace dacte
