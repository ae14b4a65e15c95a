#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ui::qt {

// The program's texts are UTF-8 with CR LF line breaks; the widgets want QString and LF.
inline QString paraQt(std::string_view texto) {
    QString convertido = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
    convertido.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    convertido.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return convertido;
}

inline std::string deQt(const QString& texto) {
    return texto.toStdString();
}

}  // namespace ui::qt
