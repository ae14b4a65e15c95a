#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace report {

// Geometry is in millimetres from the top-left corner of the band (or of the printable area
// for overlays); font sizes and line widths are in points.

struct Color {
    double red = 0, green = 0, blue = 0;
};

enum class ObjectKind { Text, Line, Rectangle, Image, Barcode };
enum class HorizontalAlign { Left, Center, Right, Justify };
enum class VerticalAlign { Top, Center, Bottom };
enum class BarcodeType { Code128C, QrCode };

struct TextStyle {
    std::string font = "Liberation Sans";
    double size = 8;
    bool bold = false;
    bool italic = false;
    HorizontalAlign align = HorizontalAlign::Left;
    VerticalAlign valign = VerticalAlign::Top;
    bool wrap = true;
    bool shrink = false;  // an unwrapped line too long for its box is set smaller until it fits
    double padding = 0.5;
    int rotation = 0;  // 0, 90, 180 or 270 degrees, counter-clockwise
    Color color;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    std::string name;
    bool visible = true;
    std::string printIf;  // condition; empty prints always
    double x = 0, y = 0, width = 0, height = 0;
    // Text: grows downwards to hold its text. Other kinds: follow the band's grown height.
    bool stretch = false;

    // Text and barcode: the text with its [expressions].
    std::string content;
    TextStyle style;
    bool hideZeros = false;
    bool border = false;
    BarcodeType barcodeType = BarcodeType::Code128C;

    // Lines, rectangles and text borders.
    double lineWidth = 0.5;
    Color lineColor;
    // Rectangles.
    double radius = 0;
    std::optional<Color> fill;

    // Images: a file path (may hold [expressions]), the decoded PNG bytes of inline base64
    // data, or a field holding the PNG bytes.
    std::string imageFile;
    std::string imageData;
    std::string imageField;
    bool keepAspect = true;
};

enum class BandKind {
    PageHeader,
    Title,
    Section,  // printed once where it stands among the body bands
    Data,     // printed once per row of its dataset
    GroupHeader,
    GroupFooter,
    Child,
    PageFooter,
    Overlay,
};

// How a section takes up the room left above the bands that follow it on its page.
enum class Fill {
    None,
    Grow,    // grows so that the following bands end at the foot of the page
    Repeat,  // printed again while another copy still leaves room for the following bands
};

struct Band {
    BandKind kind = BandKind::Section;
    std::string name;
    bool visible = true;
    std::string printIf;
    double height = 0;
    bool stretch = false;
    bool keepTogether = false;
    bool pageBreakBefore = false;
    bool pageBreakAfter = false;
    bool printOnFirstPage = true;  // page headers
    Fill fill = Fill::None;        // sections
    std::vector<ReportObject> objects;
    std::vector<Band> children;

    // Data bands.
    std::string dataset;
    std::string groupBy;
    std::unique_ptr<Band> groupHeader;
    std::unique_ptr<Band> groupFooter;
    bool repeatHeader = false;  // the group header again at the top of every new page
};

struct PageSetup {
    double width = 210, height = 297;
    double marginLeft = 10, marginRight = 10, marginTop = 10, marginBottom = 10;
};

struct Template {
    std::string source;  // the file name or a note that it came as text, for error messages
    PageSetup page;
    std::optional<Band> pageHeader;
    std::optional<Band> title;
    std::vector<Band> body;  // sections and data bands, in print order
    std::optional<Band> pageFooter;
    std::optional<Band> overlay;

    // Run-time changes a renderer makes before preparing, by band or object name (any case).
    // Both throw ReportError naming the template when nothing has that name.
    void hide(const std::string& name);
    void setBandHeight(const std::string& name, double height);
};

}  // namespace report
