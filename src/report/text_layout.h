#pragma once

#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "report/report_template.h"

namespace report {

struct PangoLayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, PangoLayoutDeleter>;

// The Pango layout of a text object's text on a context whose user unit is the millimetre.
// Glyph positions are not rounded to device pixels, so a text breaks into the same lines on
// the PDF, on a page image of any resolution and when it is measured.
// `boxWidth` is the width of the text box in millimetres (its height when rotated by 90/270).
LayoutPtr makeTextLayout(cairo_t* cairo, const TextStyle& style, const std::string& text,
                         double boxWidth);

// Height in millimetres the text needs inside a box of `boxWidth`, its padding included.
double measureTextHeight(const TextStyle& style, const std::string& text, double boxWidth);

// A text cut where a page ends: the lines that fit in `height` millimetres of its box (its
// padding included) and the rest, which starts at a line of its own. `first` is empty when no
// line fits, `rest` when all do.
struct TextSplit {
    std::string first;
    std::string rest;
};
TextSplit splitTextAt(const TextStyle& style, const std::string& text, double boxWidth,
                      double height);

// Whether the text is drawn whole inside a box of `along` by `across` millimetres (along the
// text's lines and across them). Padding may be given up; lines may not.
bool textFits(const TextStyle& style, const std::string& text, double along, double across);

}  // namespace report
