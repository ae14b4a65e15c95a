// Maps the host's skin names to a Qt style and palette.
#include "ui/qt/skin_qt.h"

#include <QStyleFactory>
#include <utility>

#include "ui/qt/texto_qt.h"

namespace ui::qt {

namespace {

// Fusion comes built into Qt Widgets, so it can serve as the base for the host's skins and as the
// fallback.
const QString kFusion = QStringLiteral("Fusion");

// The skins of the host's skin pack, by the colour they give the windows.
constexpr std::pair<std::string_view, TomSkin> kSkinsDoHost[] = {
    {"Black", TomSkin::Escuro},
    {"Blue", TomSkin::Azul},
    {"Blueprint", TomSkin::Azul},
    {"Caramel", TomSkin::Quente},
    {"Coffee", TomSkin::Quente},
    {"Darkroom", TomSkin::Escuro},
    {"DarkSide", TomSkin::Escuro},
    {"DevExpressDarkStyle", TomSkin::Escuro},
    {"DevExpressStyle", TomSkin::Claro},
    {"Foggy", TomSkin::Claro},
    {"GlassOceans", TomSkin::Azul},
    {"HighContrast", TomSkin::Escuro},
    {"iMaginary", TomSkin::Claro},
    {"Lilian", TomSkin::Quente},
    {"LiquidSky", TomSkin::Azul},
    {"LondonLiquidSky", TomSkin::Azul},
    {"McSkin", TomSkin::Claro},
    {"Metropolis", TomSkin::Claro},
    {"MetropolisDark", TomSkin::Escuro},
    {"MoneyTwins", TomSkin::Azul},
    {"Office2007Black", TomSkin::Escuro},
    {"Office2007Blue", TomSkin::Azul},
    {"Office2007Green", TomSkin::Claro},
    {"Office2007Pink", TomSkin::Quente},
    {"Office2007Silver", TomSkin::Claro},
    {"Office2010Black", TomSkin::Escuro},
    {"Office2010Blue", TomSkin::Azul},
    {"Office2010Silver", TomSkin::Claro},
    {"Office2013DarkGray", TomSkin::Escuro},
    {"Office2013LightGray", TomSkin::Claro},
    {"Office2013White", TomSkin::Claro},
    {"Office2016Colorful", TomSkin::Azul},
    {"Office2016Dark", TomSkin::Escuro},
    {"Pumpkin", TomSkin::Quente},
    {"Seven", TomSkin::Azul},
    {"SevenClassic", TomSkin::Azul},
    {"Sharp", TomSkin::Escuro},
    {"SharpPlus", TomSkin::Escuro},
    {"Silver", TomSkin::Claro},
    {"Springtime", TomSkin::Claro},
    {"Stardust", TomSkin::Quente},
    {"Summer2008", TomSkin::Quente},
    {"TheAsphaltWorld", TomSkin::Escuro},
    {"Valentine", TomSkin::Quente},
    {"VisualStudio2013Blue", TomSkin::Azul},
    {"VisualStudio2013Dark", TomSkin::Escuro},
    {"VisualStudio2013Light", TomSkin::Claro},
    {"VS2010", TomSkin::Azul},
    {"Whiteprint", TomSkin::Claro},
    {"Xmas2008Blue", TomSkin::Azul},
    {"Office2019Colorful", TomSkin::Azul},
    {"Office2019Black", TomSkin::Escuro},
};

// Builds the dark palette from its own colours and takes nothing from the chosen style's palette.
QPalette paletaEscura() {
    QPalette paleta;
    const QColor fundo(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor texto(230, 230, 230);
    paleta.setColor(QPalette::Window, fundo);
    paleta.setColor(QPalette::WindowText, texto);
    paleta.setColor(QPalette::Base, base);
    paleta.setColor(QPalette::AlternateBase, fundo);
    paleta.setColor(QPalette::ToolTipBase, base);
    paleta.setColor(QPalette::ToolTipText, texto);
    paleta.setColor(QPalette::Text, texto);
    paleta.setColor(QPalette::Button, fundo);
    paleta.setColor(QPalette::ButtonText, texto);
    paleta.setColor(QPalette::BrightText, QColor(255, 90, 90));
    paleta.setColor(QPalette::Link, QColor(90, 160, 230));
    paleta.setColor(QPalette::Highlight, QColor(42, 130, 218));
    paleta.setColor(QPalette::HighlightedText, Qt::white);
    paleta.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // disabled grey has to be set after the general text colours or they would overwrite it.
    for (const auto papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        paleta.setColor(QPalette::Disabled, papel, QColor(127, 127, 127));
    }
    return paleta;
}

// A light palette whose window and buttons take the family's tint.
QPalette paletaTingida(QPalette paleta, const QColor& fundo, const QColor& destaque) {
    paleta.setColor(QPalette::Window, fundo);
    // A factor of 104 raises the HSV value by 4 percent, so buttons stand out slightly from the
    // window: for the blue family the strongest channel goes from 242 to about 251. Roles not set
    // here keep the style's own colours.
    paleta.setColor(QPalette::Button, fundo.lighter(104));
    paleta.setColor(QPalette::Highlight, destaque);
    paleta.setColor(QPalette::HighlightedText, Qt::white);
    return paleta;
}

}  // namespace

// Tries the host's table, then Qt's styles, then falls back, so a name found in both would take
// the table's entry. Spaces around the name and its case do not matter, but the rest must match in
// full: " office2010black " gives Fusion, Escuro and true, while "Office2010" matches no table
// entry.
AparenciaSkin aparenciaDaSkin(std::string_view nome) {
    const QString pedido = paraQt(nome).trimmed();
    for (const auto& [skin, tom] : kSkinsDoHost) {
        if (pedido.compare(paraQt(skin), Qt::CaseInsensitive) == 0) {
            return {kFusion, tom, true};
        }
    }
    // The keys depend on the Qt build and its style plugins, so the same name may be known on one
    // machine and not on another. The factory's own spelling is returned, not the caller's.
    // "fusion" is not in the table and is found here, with the light family.
    for (const QString& estilo : QStyleFactory::keys()) {
        if (pedido.compare(estilo, Qt::CaseInsensitive) == 0) {
            return {estilo, TomSkin::Claro, true};
        }
    }
    // The false flag lets the caller tell this fallback from a request for Fusion by name, which
    // gives the same style and tone.
    return {kFusion, TomSkin::Claro, false};
}

// Escuro ignores `padrao`, Azul and Quente tint a copy of it, and Claro returns it unchanged.
// Without a default case, compilers can warn when a new TomSkin is not handled; such a value would
// get `padrao`.
QPalette paletaDoTom(TomSkin tom, const QPalette& padrao) {
    switch (tom) {
        case TomSkin::Escuro:
            return paletaEscura();
        case TomSkin::Azul:
            return paletaTingida(padrao, QColor(214, 227, 242), QColor(43, 87, 154));
        case TomSkin::Quente:
            return paletaTingida(padrao, QColor(240, 230, 214), QColor(176, 96, 40));
        case TomSkin::Claro:
            break;
    }
    return padrao;
}

}  // namespace ui::qt
