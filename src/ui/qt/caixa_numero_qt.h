#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>

namespace ui::qt {

// What a box takes, as its mask does: a number of up to 6 digits, a series of up to 3 (both
// zero-filled to that width when left) or a date "dd/mm/yyyy".
enum class MascaraQt { Numero, Serie, Data };

// A box of an operation window; with a search, F8 or its "..." button asks for it.
class CaixaNumeroQt final : public QWidget {
  public:
    CaixaNumeroQt(const QString& nome, MascaraQt mascara, bool pesquisa);

    QString texto() const { return edit_->text(); }
    void definirTexto(const QString& texto) { edit_->setText(texto); }
    QLineEdit& edit() { return *edit_; }
    QToolButton* botaoPesquisa() { return pesquisa_; }

    std::function<void()> aoPesquisar;
    std::function<void()> aoEntrar;  // the box got the focus
    std::function<void()> aoSair;    // the box lost the focus, after its zero fill

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void pesquisar();

    QLineEdit* edit_;
    QToolButton* pesquisa_ = nullptr;
    int digitos_;  // 0: no zero fill
};

// "12" in a box of 6 digits becomes "000012"; an empty box stays empty.
QString preencherZeros(const QString& texto, int digitos);

}  // namespace ui::qt
