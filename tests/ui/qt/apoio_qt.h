#pragma once

// Drives the desktop windows in tests: one application for the test program, the modal window
// that opens next, and a screenshot of each window looked at.

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {

// The test program's one application, made before the first test and destroyed after the
// last, before the program's static objects go (Qt must not outlive its own globals).
QApplication& aplicacaoQt();

// Where the tests leave their screenshots (build/tests/screenshots).
inline std::filesystem::path pastaCapturas() {
    const std::filesystem::path pasta =
        std::filesystem::path(QV_BINARY_DIR) / "tests" / "screenshots";
    std::filesystem::create_directories(pasta);
    return pasta;
}

inline void capturar(QWidget& janela, const std::string& nome) {
    janela.grab().save(QString::fromStdString((pastaCapturas() / (nome + ".png")).string()));
}

// Calls `acao` with the modal window as soon as one is open and has the keyboard (the call that
// opens it blocks).
inline void quandoAbrir(std::function<void(QWidget&)> acao) {
    auto* espera = new QTimer;
    espera->setInterval(10);
    auto tentativas = std::make_shared<int>(0);
    QObject::connect(espera, &QTimer::timeout, [espera, tentativas, acao = std::move(acao)] {
        QWidget* janela = QApplication::activeModalWidget();
        if (janela == nullptr || !janela->isVisible()) {
            return;
        }
        // A slow run (sanitizers) may get here before the window is active.
        if (!janela->isActiveWindow() && ++*tentativas < 200) {
            janela->activateWindow();
            return;
        }
        espera->stop();
        espera->deleteLater();
        acao(*janela);
    });
    espera->start();
}

// Types the text into the control as key presses, accented letters too (QTest::keyClicks takes
// ASCII only).
inline void digitar(QWidget& alvo, const QString& texto) {
    for (const QChar letra : texto) {
        QKeyEvent pressao(QEvent::KeyPress, 0, Qt::NoModifier, QString(letra));
        QApplication::sendEvent(&alvo, &pressao);
        QKeyEvent soltura(QEvent::KeyRelease, 0, Qt::NoModifier, QString(letra));
        QApplication::sendEvent(&alvo, &soltura);
    }
}

template <typename Controle>
Controle& controle(QWidget& janela, const char* nome) {
    auto* achado = janela.findChild<Controle*>(QString::fromLatin1(nome));
    if (achado == nullptr) {
        throw std::runtime_error(std::string("controle não encontrado: ") + nome);
    }
    return *achado;
}

}  // namespace testing_support
