// Looks at the private X server for the desktop runs: saves a window as PNG, or prints the
// text the program put on the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const bool capturar = argc == 4 && std::strcmp(argv[1], "capturar") == 0;
    const bool copiado = argc == 2 && std::strcmp(argv[1], "copiado") == 0;
    if (!capturar && !copiado) {
        std::cerr << "uso: janela-x capturar JANELA ARQUIVO.png | janela-x copiado\n";
        return 2;
    }
    QGuiApplication aplicacao(argc, argv);
    if (copiado) {
        std::cout << QGuiApplication::clipboard()->text().toStdString();
        return 0;
    }
    const WId janela = std::stoull(argv[2]);
    const QPixmap imagem = QGuiApplication::primaryScreen()->grabWindow(janela);
    return !imagem.isNull() && imagem.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
