// Lays out and measures report text with Pango so PDF, images and measuring agree.
#include "report/text_layout.h"

#include <algorithm>

namespace report {
namespace {

// Every text goes through makeTextLayout, which turns a TextStyle and a box width into a
// configured Pango layout; the functions after it build one on a per-thread measuring context and
// read its extents or line positions back. Pango counts in 1/PANGO_SCALE of a user unit, here a
// millimetre, so lengths are multiplied on the way in and divided on the way out. makeTextLayout
// takes padding off the width only; heights are left to its callers.
constexpr double kMillimetresPerPoint = 25.4 / 72.0;

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};

// A context used only to measure; its device unit is the millimetre.
cairo_t* measuringContext() {
    // Built on a thread's first call and destroyed when that thread ends; callers borrow the
    // pointer and must not destroy it.
    thread_local std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context = [] {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cairo = cairo_create(surface);
        // Drops only this reference; the cairo context holds its own and keeps the surface alive.
        cairo_surface_destroy(surface);
        return std::unique_ptr<cairo_t, decltype(&cairo_destroy)>(cairo, &cairo_destroy);
    }();
    return context.get();
}

}  // namespace

LayoutPtr makeTextLayout(cairo_t* cairo, const TextStyle& style, const std::string& text,
                         double boxWidth) {
    LayoutPtr layout(pango_cairo_create_layout(cairo));
    PangoContext* context = pango_layout_get_context(layout.get());
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting fits metrics and outlines to the device grid, which would make line breaks depend on
    // the resolution.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    // The layout was created before these context changes and must be told to drop anything
    // computed from the old settings.
    pango_layout_context_changed(layout.get());

    std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> font(
        pango_font_description_new());
    pango_font_description_set_family(font.get(), style.font.c_str());
    pango_font_description_set_weight(font.get(),
                                      style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(),
                                     style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size bypasses the context's dpi: 12 points become 12 * 25.4 / 72 = 4.233 mm,
    // about 4335 Pango units.
    pango_font_description_set_absolute_size(font.get(),
                                             style.size * kMillimetresPerPoint * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());

    // Clamped because Pango reads a negative width as "no width": a 10 mm box with 6 mm padding
    // would give -2 and stop wrapping.
    const double inner = std::max(0.0, boxWidth - 2 * style.padding);
    if (style.wrap) {
        pango_layout_set_width(layout.get(), static_cast<int>(inner * PANGO_SCALE));
        // Breaks between words, and inside a word only when it is too wide for a line by itself.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    switch (style.align) {
        case HorizontalAlign::Left:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
            break;
        case HorizontalAlign::Center:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
            break;
        case HorizontalAlign::Right:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
            break;
        case HorizontalAlign::Justify:
            // Left alignment still places the lines that justifying does not stretch, such as a
            // paragraph's last.
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
            pango_layout_set_justify(layout.get(), TRUE);
            break;
    }
    // Data reaches here from outside; Pango needs valid UTF-8.
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout.get(), valid, -1);
    // The layout keeps its own copy of the text.
    g_free(valid);
    return layout;
}

double measureTextHeight(const TextStyle& style, const std::string& text, double boxWidth) {
    const LayoutPtr layout = makeTextLayout(measuringContext(), style, text, boxWidth);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout.get(), &width, &height);
    // Padding counts twice, above and below. Empty text still measures one line high.
    return static_cast<double>(height) / PANGO_SCALE + 2 * style.padding;
}

TextSplit splitTextAt(const TextStyle& style, const std::string& text, double boxWidth,
                      double height) {
    const LayoutPtr layout = makeTextLayout(measuringContext(), style, text, boxWidth);
    // Line indexes are byte offsets into this string, which may be longer than `text` where
    // invalid bytes were replaced, so both parts are cut from it.
    const std::string laidOut = pango_layout_get_text(layout.get());  // as made valid
    const double usable = height - 2 * style.padding;
    std::size_t cut = laidOut.size();
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    do {
        PangoRectangle logical{};
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // Compares each line's bottom edge, measured from the layout's top. With 5 mm lines,
        // height 12 and padding 1, usable is 10: bottoms 5 and 10 fit, 15 does not, so the cut
        // falls at the third line's start.
        if (static_cast<double>(logical.y + logical.height) / PANGO_SCALE > usable + 1e-6) {
            cut = static_cast<std::size_t>(pango_layout_iter_get_line_readonly(iter)->start_index);
            break;
        }
    } while (pango_layout_iter_next_line(iter) != FALSE);
    pango_layout_iter_free(iter);
    std::string first = laidOut.substr(0, cut);
    while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) {
        first.pop_back();  // a paragraph break at the cut would add an empty line
    }
    // When every line fits, cut equals the size and substr gives an empty rest.
    return {std::move(first), laidOut.substr(cut)};
}

bool textFits(const TextStyle& style, const std::string& text, double along, double across) {
    // Less than this over the box is the edge of a glyph's line box, never a lost character.
    constexpr double kSlack = 0.2;
    // Blank lines at the end carry nothing to lose.
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    // Blank text fits any box, even one of zero size.
    if (end == std::string::npos) {
        return true;
    }
    const LayoutPtr layout =
        makeTextLayout(measuringContext(), style, text.substr(0, end + 1), along);
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    // A text set smaller to fit its width keeps its lines; the smaller lines fit if these do.
    const bool widthFits = style.wrap || style.shrink || width <= along + kSlack;
    // The height is compared with the whole of `across`, padding not deducted: for 10 mm, 10.15
    // passes and 10.25 fails.
    return widthFits && height <= across + kSlack;
}

}  // namespace report
