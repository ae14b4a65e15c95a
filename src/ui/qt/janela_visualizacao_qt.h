#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <string>
#include <vector>

#include "dacte/dacte_fr.h"
#include "report/prepared_report.h"
#include "ui/port/envio_email_relatorio.h"
#include "ui/qt/impressoras_cups.h"

namespace ui::qt {

// Where the preview's buttons send the pages; the real ones by default, others in tests.
struct SaidasVisualizacao {
    std::function<std::vector<Impressora>()> impressoras = impressorasCups;
    std::function<void(const report::PreparedReport&, const std::string& impressora, int copias,
                       const std::string& titulo)>
        imprimir;
    std::function<void(const report::PreparedReport&, const std::string& arquivo,
                       const std::string& titulo)>
        exportarPdf;
    std::function<std::string(const QString& sugestao)> escolherArquivoPdf;
    // The direct mail of "Enviar E-mail"; no mail button without it.
    EnvioEmailRelatorio* email = nullptr;
};

// The print preview: the report engine's pages on screen, page by page, with zoom, print to a
// chosen printer with copies, export to PDF and mail.
class DialogoVisualizacaoQt final : public QDialog {
  public:
    DialogoVisualizacaoQt(const report::PreparedReport& relatorio, const QString& titulo,
                          const SaidasVisualizacao& saidas);

    int pagina() const { return pagina_; }
    double zoom() const { return zoom_; }
    void irPara(int pagina);
    void definirZoom(double zoom);
    QLabel& imagem() { return *imagem_; }

  protected:
    void keyPressEvent(QKeyEvent* evento) override;

  private:
    void desenhar();
    void imprimir();
    void exportar();
    void enviarEmail();

    const report::PreparedReport& relatorio_;
    QString titulo_;
    const SaidasVisualizacao& saidas_;
    QScrollArea* rolagem_;
    QLabel* imagem_;
    QLabel* contagem_;
    QComboBox* zooms_;
    int pagina_ = 0;
    double zoom_ = 1.0;
};

// The preview of the desktop form, called from the operation's thread.
class JanelaVisualizacaoQt final : public dacte::VisualizadorRelatorio {
  public:
    explicit JanelaVisualizacaoQt(SaidasVisualizacao saidas = {});
    void mostrar(const report::PreparedReport& relatorio, const std::string& titulo) override;

  private:
    SaidasVisualizacao saidas_;
};

}  // namespace ui::qt
