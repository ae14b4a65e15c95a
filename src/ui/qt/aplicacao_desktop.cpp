// The desktop application and the worker thread the operation runs on.
#include "ui/qt/aplicacao_desktop.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QStyleFactory>
#include <QTranslator>
#include <exception>
#include <thread>

namespace ui::qt {

struct AplicacaoDesktop::Estado {
    QApplication aplicacao;
    QTranslator traducaoQt;
    Estado(int& argc, char** argv) : aplicacao(argc, argv) {}
};

AplicacaoDesktop::AplicacaoDesktop(int& argc, char** argv)
    : estado_(std::make_unique<Estado>(argc, argv)) {
    QApplication::setApplicationName(QStringLiteral("QV CTe"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The standard dialogs' own texts (file chooser, print dialog) in Portuguese when Qt has them.
    if (estado_->traducaoQt.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&estado_->traducaoQt);
    }
}

AplicacaoDesktop::~AplicacaoDesktop() = default;

void AplicacaoDesktop::executar(const std::function<void()>& operacao) {
    std::exception_ptr falha;
    std::thread trabalho([&] {
        try {
            operacao();
        } catch (...) {
            falha = std::current_exception();
        }
        QMetaObject::invokeMethod(&estado_->aplicacao, &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    });
    QApplication::exec();
    trabalho.join();
    if (falha) {
        std::rethrow_exception(falha);
    }
}

}  // namespace ui::qt
