// Draws a prepared report page on a cairo surface.
#include "report/page_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report/barcode.h"
#include "report/qr_code.h"
#include "report/text_layout.h"

namespace report {
namespace {

constexpr double kMillimetresPerPoint = 25.4 / 72.0;

void setColor(cairo_t* cairo, const Color& color) {
    cairo_set_source_rgb(cairo, color.red, color.green, color.blue);
}

void setLine(cairo_t* cairo, const ReportObject& object) {
    setColor(cairo, object.lineColor);
    cairo_set_line_width(cairo, object.lineWidth * kMillimetresPerPoint);
}

void roundedRectangle(cairo_t* cairo, double x, double y, double width, double height,
                      double radius) {
    radius = std::min({radius, width / 2, height / 2});
    if (radius <= 0) {
        cairo_rectangle(cairo, x, y, width, height);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, x + width - radius, y + radius, radius, -quarter, 0);
    cairo_arc(cairo, x + width - radius, y + height - radius, radius, 0, quarter);
    cairo_arc(cairo, x + radius, y + height - radius, radius, quarter, 2 * quarter);
    cairo_arc(cairo, x + radius, y + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cairo);
}

void paintText(cairo_t* cairo, const PlacedObject& placed) {
    const TextStyle& style = placed.object.style;
    const bool sideways = style.rotation == 90 || style.rotation == 270;
    // The text runs along the box's width, or along its height when turned sideways.
    const double along = sideways ? placed.height : placed.width;
    const double across = sideways ? placed.width : placed.height;

    cairo_save(cairo);
    cairo_rectangle(cairo, placed.x, placed.y, placed.width, placed.height);
    cairo_clip(cairo);
    cairo_translate(cairo, placed.x + placed.width / 2, placed.y + placed.height / 2);
    cairo_rotate(cairo, -style.rotation * std::numbers::pi / 180);
    cairo_translate(cairo, -along / 2, -across / 2);

    LayoutPtr layout = makeTextLayout(cairo, style, placed.text, along);
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    double textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    const double inner = along - 2 * style.padding;
    if (style.shrink && !style.wrap && textWidth > inner && textWidth > 0) {
        TextStyle smaller = style;
        smaller.size = style.size * inner / textWidth * 0.98;
        layout = makeTextLayout(cairo, smaller, placed.text, along);
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    }
    const double textHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    double x = style.padding;
    if (!style.wrap) {
        // Unwrapped lines are aligned here: Pango aligns only within a set width.
        if (style.align == HorizontalAlign::Right) {
            x += inner - textWidth;
        } else if (style.align == HorizontalAlign::Center) {
            x += (inner - textWidth) / 2;
        }
    }
    double y = style.padding;
    if (style.valign == VerticalAlign::Bottom) {
        y = across - style.padding - textHeight;
    } else if (style.valign == VerticalAlign::Center) {
        y = (across - textHeight) / 2;
    }
    setColor(cairo, style.color);
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, layout.get());
    cairo_restore(cairo);

    if (placed.object.border) {
        setLine(cairo, placed.object);
        cairo_rectangle(cairo, placed.x, placed.y, placed.width, placed.height);
        cairo_stroke(cairo);
    }
}

// Square, centred in its box: 22 of 25 mm of content within its quiet zone, as the DACTE asks.
void paintQrCode(cairo_t* cairo, const PlacedObject& placed) {
    const QrSymbol symbol = encodeQrCode(placed.text);
    const double side = std::min(placed.width, placed.height);
    const double module = side * 0.88 / symbol.size;
    const double left = placed.x + (placed.width - side) / 2 + side * 0.06;
    const double top = placed.y + (placed.height - side) / 2 + side * 0.06;
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_rectangle(cairo, left - side * 0.06, top - side * 0.06, side, side);
    cairo_fill(cairo);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    for (const Module& dark : symbol.dark) {
        cairo_rectangle(cairo, left + dark.x * module, top + dark.y * module, dark.width * module,
                        dark.height * module);
    }
    cairo_fill(cairo);
}

void paintBarcode(cairo_t* cairo, const PlacedObject& placed) {
    if (placed.text.empty()) {
        return;
    }
    if (placed.object.barcodeType == BarcodeType::QrCode) {
        paintQrCode(cairo, placed);
        return;
    }
    const Code128Symbol symbol = encodeCode128(placed.text);
    const double module = placed.width / symbol.widthInModules;
    cairo_set_source_rgb(cairo, 0, 0, 0);
    for (const Bar& bar : symbol.bars) {
        cairo_rectangle(cairo, placed.x + bar.x * module, placed.y, bar.width * module,
                        placed.height);
    }
    cairo_fill(cairo);
}

void paintImage(cairo_t* cairo, const PlacedObject& placed) {
    if (!placed.image) {
        return;
    }
    const double imageWidth = cairo_image_surface_get_width(placed.image.get());
    const double imageHeight = cairo_image_surface_get_height(placed.image.get());
    if (imageWidth <= 0 || imageHeight <= 0) {
        return;
    }
    double scaleX = placed.width / imageWidth;
    double scaleY = placed.height / imageHeight;
    double x = placed.x;
    double y = placed.y;
    if (placed.object.keepAspect) {
        const double scale = std::min(scaleX, scaleY);
        x += (placed.width - imageWidth * scale) / 2;
        y += (placed.height - imageHeight * scale) / 2;
        scaleX = scaleY = scale;
    }
    cairo_save(cairo);
    cairo_translate(cairo, x, y);
    cairo_scale(cairo, scaleX, scaleY);
    cairo_set_source_surface(cairo, placed.image.get(), 0, 0);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

}  // namespace

void paintPage(cairo_t* cairo, const PreparedPage& page) {
    cairo_save(cairo);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    for (const PlacedObject& placed : page.objects) {
        const ReportObject& object = placed.object;
        switch (object.kind) {
            case ObjectKind::Text:
                paintText(cairo, placed);
                break;
            case ObjectKind::Line:
                setLine(cairo, object);
                cairo_move_to(cairo, placed.x, placed.y);
                cairo_line_to(cairo, placed.x + placed.width, placed.y + placed.height);
                cairo_stroke(cairo);
                break;
            case ObjectKind::Rectangle:
                roundedRectangle(cairo, placed.x, placed.y, placed.width, placed.height,
                                 object.radius);
                if (object.fill) {
                    setColor(cairo, *object.fill);
                    cairo_fill_preserve(cairo);
                }
                if (object.lineWidth > 0) {
                    setLine(cairo, object);
                    cairo_stroke(cairo);
                }
                cairo_new_path(cairo);
                break;
            case ObjectKind::Image:
                paintImage(cairo, placed);
                break;
            case ObjectKind::Barcode:
                paintBarcode(cairo, placed);
                break;
        }
    }
    cairo_restore(cairo);
}

}  // namespace report
