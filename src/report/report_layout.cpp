// Lays a report template out over its data into pages.
#include "report/report_layout.h"

#include <algorithm>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "report/barcode.h"
#include "report/image_source.h"
#include "report/qr_code.h"
#include "report/report_error.h"
#include "report/text_expression.h"
#include "report/text_layout.h"

namespace report {
namespace {

// Rounding in millimetre sums must not push a band that just fits onto the next page.
constexpr double kTolerance = 1e-6;

struct MeasuredBand {
    const Band* band = nullptr;
    double height = 0;
    std::vector<PlacedObject> objects;  // y relative to the band's top
};

bool overlapsHorizontally(const ReportObject& a, const ReportObject& b) {
    const double aLeft = std::min(a.x, a.x + a.width);
    const double aRight = std::max(a.x, a.x + a.width);
    const double bLeft = std::min(b.x, b.x + b.width);
    const double bRight = std::max(b.x, b.x + b.width);
    if (aLeft == aRight || bLeft == bRight) {  // a vertical line touches what it sits on
        return bLeft <= aRight && bRight >= aLeft;
    }
    return bLeft < aRight && bRight > aLeft;
}

class Layouter {
  public:
    Layouter(const Template& layout, const DataSources& data, int totalPages)
        : layout_(layout), context_{data, layout.source} {
        context_.totalPages = totalPages;
        const PageSetup& page = layout_.page;
        printableHeight_ = page.height - page.marginTop - page.marginBottom;
        footerHeight_ =
            layout_.pageFooter && layout_.pageFooter->visible ? layout_.pageFooter->height : 0;
    }

    PreparedReport run() {
        startPage();
        for (std::size_t index = 0; index < layout_.body.size(); ++index) {
            const Band& band = layout_.body[index];
            if (band.kind == BandKind::Data) {
                printData(band);
            } else if (band.fill != Fill::None) {
                printFilling(band, index + 1);
            } else {
                printChain(band);
            }
        }
        finishPage();
        return std::move(report_);
    }

  private:
    double limit() const { return printableHeight_ - footerHeight_; }
    bool atBodyTop() const { return cursor_ <= bodyTop_ + kTolerance; }

    void startPage() {
        PreparedPage& page = report_.pages.emplace_back();
        page.width = layout_.page.width;
        page.height = layout_.page.height;
        context_.page = static_cast<int>(report_.pages.size());
        cursor_ = 0;
        if (context_.page == 1 && layout_.title) {
            placeChain(*layout_.title);
        }
        if (layout_.pageHeader && (context_.page > 1 || layout_.pageHeader->printOnFirstPage)) {
            placeChain(*layout_.pageHeader);
        }
        if (repeatingHeader_ != nullptr) {
            placeChain(*repeatingHeader_);
        }
        bodyTop_ = cursor_;
        pendingBreak_ = false;
    }

    void finishPage() {
        if (layout_.pageFooter) {
            placeFixed(*layout_.pageFooter, limit(), layout_.pageFooter->height);
        }
        if (layout_.overlay) {
            placeBeneath(*layout_.overlay, printableHeight_);
        }
    }

    void newPage() {
        finishPage();
        startPage();
    }

    bool shouldPrint(const Band& band) const {
        return band.visible && (band.printIf.empty() || evaluateCondition(band.printIf, context_));
    }

    // The band and its printable children, each measured; the band itself `extra` taller.
    std::vector<MeasuredBand> measureChain(const Band& band, double extra = 0) {
        std::vector<MeasuredBand> chain;
        if (!shouldPrint(band)) {
            return chain;
        }
        chain.push_back(measure(band, band.height + extra, true));
        for (const Band& child : band.children) {
            std::vector<MeasuredBand> childChain = measureChain(child);
            std::move(childChain.begin(), childChain.end(), std::back_inserter(chain));
        }
        return chain;
    }

    static double totalHeight(const std::vector<MeasuredBand>& chain) {
        double total = 0;
        for (const MeasuredBand& measured : chain) {
            total += measured.height;
        }
        return total;
    }

    // Prints a chain in the page body, moving to new pages as needed. `keepWith` is measured
    // together with it when it keeps together (a group header and its first row).
    void printChain(const Band& band, const Band* keepWith = nullptr) {
        if (!shouldPrint(band)) {
            return;
        }
        if (pendingBreak_ || (band.pageBreakBefore && !atBodyTop())) {
            newPage();
        }
        std::vector<MeasuredBand> chain = measureChain(band);
        double together = band.keepTogether ? totalHeight(chain) : chain.front().height;
        if (keepWith != nullptr) {
            const std::vector<MeasuredBand> next = measureChain(*keepWith);
            together += keepWith->keepTogether ? totalHeight(next)
                                               : (next.empty() ? 0 : next.front().height);
        }
        // A growing section may start here and go on (splitAt); a row moves whole unless it
        // is taller than a page.
        const bool mayGoOn = band.stretch && !band.keepTogether && keepWith == nullptr &&
                             band.kind != BandKind::Data;
        if (!mayGoOn && cursor_ + together > limit() + kTolerance && !atBodyTop()) {
            newPage();
            chain = measureChain(band);  // page numbers may have changed what it holds
        }
        for (MeasuredBand& measured : chain) {
            while (cursor_ + measured.height > limit() + kTolerance) {
                const bool split =
                    !band.keepTogether && (measured.band->kind != BandKind::Data || atBodyTop());
                std::optional<MeasuredBand> rest =
                    split ? splitAt(measured, limit() - cursor_) : std::nullopt;
                if (rest) {
                    place(measured, cursor_);
                    newPage();
                    measured = std::move(*rest);
                } else if (!atBodyTop()) {
                    newPage();
                } else {
                    throw ReportError(fmt::format(
                        "A banda \"{}\" do modelo de impressão {} não cabe em uma página ({:.1f} "
                        "mm de altura, {:.1f} mm livres).",
                        measured.band->name, layout_.source, measured.height, limit() - cursor_));
                }
            }
            place(measured, cursor_);
            cursor_ += measured.height;
        }
        if (band.pageBreakAfter) {
            pendingBreak_ = true;
        }
    }

    // A stretching band whose growing text runs past `room` ends at `room` with the lines that
    // fit; what follows goes on in the band returned, to be placed at the top of the next page.
    // Nothing when no line of such a text fits, so that the band moves whole.
    static std::optional<MeasuredBand> splitAt(MeasuredBand& measured, double room) {
        if (!measured.band->stretch) {
            return std::nullopt;
        }
        // How much taller the rest of a cut text is than the part of its box past the cut: the
        // lines that did not fit start afresh below its top padding.
        double gap = 0;
        bool cutsText = false;
        std::vector<TextSplit> splits(measured.objects.size());
        for (std::size_t i = 0; i < measured.objects.size(); ++i) {
            const PlacedObject& placed = measured.objects[i];
            const double bottom = placed.y + placed.height;
            if (placed.object.kind != ObjectKind::Text || !placed.object.stretch ||
                placed.y >= room || bottom <= room + kTolerance) {
                continue;
            }
            const TextStyle& style = placed.object.style;
            splits[i] = splitTextAt(style, placed.text, placed.width, room - placed.y);
            if (splits[i].first.empty()) {
                return std::nullopt;
            }
            const double restHeight = measureTextHeight(style, splits[i].rest, placed.width);
            gap = std::max(gap, restHeight - (bottom - room));
            cutsText = true;
        }
        if (!cutsText) {
            return std::nullopt;
        }
        MeasuredBand rest{measured.band, measured.height - room + gap, {}};
        std::vector<PlacedObject> kept;
        for (std::size_t i = 0; i < measured.objects.size(); ++i) {
            PlacedObject& placed = measured.objects[i];
            const double top = std::min(placed.y, placed.y + placed.height);
            const double bottom = std::max(placed.y, placed.y + placed.height);
            if (bottom <= room + kTolerance) {
                kept.push_back(std::move(placed));
                continue;
            }
            if (top >= room) {
                placed.y += gap - room;
                rest.objects.push_back(std::move(placed));
                continue;
            }
            // Crossing the cut: a cut text and a frame go on both pages, anything else moves on.
            PlacedObject following = placed;
            following.y = 0;
            if (placed.object.stretch) {
                following.height = bottom - room + gap;
            }
            if (!splits[i].rest.empty()) {
                following.text = splits[i].rest;
                placed.text = splits[i].first;
            }
            if (placed.object.stretch) {
                placed.y = top;
                placed.height = room - top;
                kept.push_back(std::move(placed));
            }
            rest.objects.push_back(std::move(following));
        }
        measured.objects = std::move(kept);
        measured.height = room;
        return rest;
    }

    // A section that takes the room the bands after it leave free on this page.
    void printFilling(const Band& band, std::size_t restFrom) {
        if (!shouldPrint(band)) {
            return;
        }
        if (pendingBreak_ || (band.pageBreakBefore && !atBodyTop())) {
            newPage();
        }
        const double rest = bodyHeight(restFrom);
        if (band.fill == Fill::Grow) {
            std::vector<MeasuredBand> chain = measureChain(band);
            const double free = limit() - cursor_ - rest - totalHeight(chain);
            if (free > kTolerance) {
                chain = measureChain(band, free);
            }
            for (MeasuredBand& measured : chain) {
                place(measured, cursor_);
                cursor_ += measured.height;
            }
        } else {
            for (;;) {
                std::vector<MeasuredBand> chain = measureChain(band);
                const double height = totalHeight(chain);
                if (height <= kTolerance || cursor_ + height + rest > limit() + kTolerance) {
                    break;
                }
                for (MeasuredBand& measured : chain) {
                    place(measured, cursor_);
                    cursor_ += measured.height;
                }
            }
        }
        pendingBreak_ = band.pageBreakAfter;
    }

    // Height the body bands from `from` on take on this page, up to the first page break.
    double bodyHeight(std::size_t from) {
        double total = 0;
        for (std::size_t index = from; index < layout_.body.size(); ++index) {
            const Band& band = layout_.body[index];
            if (band.pageBreakBefore && shouldPrint(band)) {
                break;
            }
            total +=
                band.kind == BandKind::Data ? dataHeight(band) : totalHeight(measureChain(band));
            if (band.pageBreakAfter && shouldPrint(band)) {
                break;
            }
        }
        return total;
    }

    // What printData() would take, headers and footers included, if it all went on one page.
    double dataHeight(const Band& band) {
        const Dataset* dataset = band.visible ? context_.data.find(band.dataset) : nullptr;
        if (dataset == nullptr) {
            return 0;
        }
        const std::string key = lowerName(band.dataset);
        double total = 0;
        std::string group;
        for (std::size_t row = 0; row < dataset->rowCount(); ++row) {
            context_.rows[key] = row;
            const std::string rowGroup =
                band.groupBy.empty() ? std::string() : expandText(band.groupBy, context_);
            const bool startsGroup = row == 0 || rowGroup != group;
            group = rowGroup;
            if (startsGroup && row > 0 && band.groupFooter) {
                total += totalHeight(measureChain(*band.groupFooter));
            }
            if (startsGroup && band.groupHeader) {
                total += totalHeight(measureChain(*band.groupHeader));
            }
            total += totalHeight(measureChain(band));
        }
        if (dataset->rowCount() > 0 && band.groupFooter) {
            total += totalHeight(measureChain(*band.groupFooter));
        }
        context_.rows.erase(key);
        return total;
    }

    void printData(const Band& band) {
        if (!band.visible) {
            return;
        }
        const Dataset* dataset = context_.data.find(band.dataset);
        if (dataset == nullptr) {
            throw ReportError(fmt::format(
                "O modelo de impressão {} usa o conjunto de dados \"{}\", que não foi preenchido.",
                layout_.source, band.dataset));
        }
        const std::string key = lowerName(band.dataset);
        std::string group;
        for (std::size_t row = 0; row < dataset->rowCount(); ++row) {
            context_.rows[key] = row;
            const std::string rowGroup =
                band.groupBy.empty() ? std::string() : expandText(band.groupBy, context_);
            const bool startsGroup = row == 0 || rowGroup != group;
            if (startsGroup && row > 0 && band.groupFooter) {
                repeatingHeader_ = nullptr;
                context_.rows[key] = row - 1;
                printChain(*band.groupFooter);
                context_.rows[key] = row;
            }
            group = rowGroup;
            if (startsGroup && band.groupHeader) {
                repeatingHeader_ = nullptr;
                printChain(*band.groupHeader, &band);
                repeatingHeader_ = band.repeatHeader ? band.groupHeader.get() : nullptr;
            }
            printChain(band);
        }
        if (dataset->rowCount() > 0 && band.groupFooter) {
            repeatingHeader_ = nullptr;
            printChain(*band.groupFooter);
        }
        repeatingHeader_ = nullptr;
        context_.rows.erase(key);
    }

    // Headers at the top of a page: always placed, whatever room is left.
    void placeChain(const Band& band) {
        for (MeasuredBand& measured : measureChain(band)) {
            place(measured, cursor_);
            cursor_ += measured.height;
        }
    }

    void placeFixed(const Band& band, double top, double height) {
        if (!shouldPrint(band)) {
            return;
        }
        MeasuredBand measured = measure(band, height, false);
        place(measured, top);
    }

    // The overlay (a watermark) goes under everything already on the page, so it never hides
    // what the page says.
    void placeBeneath(const Band& band, double height) {
        if (!shouldPrint(band)) {
            return;
        }
        MeasuredBand measured = measure(band, height, false);
        std::vector<PlacedObject>& objects = report_.pages.back().objects;
        std::vector<PlacedObject> content = std::move(objects);
        objects.clear();
        place(measured, 0);
        std::move(content.begin(), content.end(), std::back_inserter(objects));
    }

    void place(MeasuredBand& measured, double top) {
        PreparedPage& page = report_.pages.back();
        for (PlacedObject& placed : measured.objects) {
            placed.x += layout_.page.marginLeft;
            placed.y += layout_.page.marginTop + top;
            noteIfClipped(*measured.band, placed);
            page.objects.push_back(std::move(placed));
        }
        measured.objects.clear();
    }

    void noteIfClipped(const Band& band, const PlacedObject& placed) {
        if (placed.object.kind != ObjectKind::Text) {
            return;
        }
        const TextStyle& style = placed.object.style;
        const bool sideways = style.rotation == 90 || style.rotation == 270;
        if (textFits(style, placed.text, sideways ? placed.height : placed.width,
                     sideways ? placed.width : placed.height)) {
            return;
        }
        report_.clipped.push_back({band.name, placed.object.name, placed.x, placed.y, context_.page,
                                   textStart(placed.text)});
    }

    // Enough of the text for the user to find it, cut on a character boundary.
    static std::string textStart(const std::string& text) {
        constexpr std::size_t kCharacters = 40;
        std::size_t end = 0;
        for (std::size_t count = 0; end < text.size() && count < kCharacters; ++count) {
            ++end;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                ++end;
            }
        }
        return end < text.size() ? text.substr(0, end) + "..." : text;
    }

    MeasuredBand measure(const Band& band, double nominalHeight, bool mayStretch) {
        MeasuredBand measured{&band, nominalHeight, {}};
        std::vector<const ReportObject*> objects;
        for (const ReportObject& object : band.objects) {
            if (object.visible &&
                (object.printIf.empty() || evaluateCondition(object.printIf, context_))) {
                objects.push_back(&object);
            }
        }
        // Growth is worked out from the top down; drawing keeps the template's order, so what
        // is written later is drawn over what is written earlier.
        const auto top = [](const ReportObject* object) {
            return std::min(object->y, object->y + object->height);
        };
        std::vector<std::size_t> fromTop(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            fromTop[i] = i;
        }
        std::stable_sort(fromTop.begin(), fromTop.end(), [&](std::size_t a, std::size_t b) {
            return top(objects[a]) < top(objects[b]);
        });
        std::vector<double> growth(objects.size(), 0);
        std::vector<double> shift(objects.size(), 0);
        measured.objects.resize(objects.size());
        for (std::size_t order = 0; order < fromTop.size(); ++order) {
            const std::size_t i = fromTop[order];
            const ReportObject& object = *objects[i];
            PlacedObject placed{object, object.x, object.y, object.width, object.height, {}, {}};
            fill(placed);
            if (mayStretch && object.kind == ObjectKind::Text && object.stretch &&
                object.style.rotation == 0) {
                const double needed = measureTextHeight(object.style, placed.text, object.width);
                growth[i] = std::max(0.0, needed - object.height);
                placed.height += growth[i];
            }
            // Pushed down by every growing text above it that it sits under.
            for (std::size_t earlier = 0; earlier < order; ++earlier) {
                const std::size_t above = fromTop[earlier];
                const ReportObject& other = *objects[above];
                const double otherBottom = std::max(other.y, other.y + other.height);
                if (growth[above] + shift[above] > 0 && top(&object) >= otherBottom - kTolerance &&
                    overlapsHorizontally(other, object)) {
                    shift[i] = std::max(shift[i], shift[above] + growth[above]);
                }
            }
            placed.y += shift[i];
            measured.objects[i] = std::move(placed);
        }
        if (mayStretch && band.stretch) {
            for (const PlacedObject& placed : measured.objects) {
                measured.height =
                    std::max(measured.height, std::max(placed.y, placed.y + placed.height));
            }
        }
        // Objects that follow the band keep their distance to its foot.
        const double bandGrowth = measured.height - band.height;
        for (PlacedObject& placed : measured.objects) {
            if (placed.object.stretch && placed.object.kind != ObjectKind::Text) {
                placed.height += bandGrowth;
            }
        }
        return measured;
    }

    void fill(PlacedObject& placed) {
        const ReportObject& object = placed.object;
        switch (object.kind) {
            case ObjectKind::Text:
                placed.text = expandText(object.content, context_, object.hideZeros);
                break;
            case ObjectKind::Barcode:
                placed.text = expandText(object.content, context_);
                // A value it cannot encode fails here, early.
                if (!placed.text.empty() && object.barcodeType == BarcodeType::Code128C) {
                    encodeCode128(placed.text);
                } else if (!placed.text.empty()) {
                    encodeQrCode(placed.text);
                }
                break;
            case ObjectKind::Image:
                placed.image = image(object);
                break;
            case ObjectKind::Line:
            case ObjectKind::Rectangle:
                break;
        }
    }

    std::shared_ptr<cairo_surface_t> image(const ReportObject& object) {
        if (!object.imageData.empty()) {
            return cached("data:" + object.imageData, [&] {
                return decodeImage(object.imageData,
                                   fmt::format("\"{}\" do modelo {}", object.name, layout_.source));
            });
        }
        if (!object.imageField.empty()) {
            const Value value = evaluateValue(object.imageField, context_);
            const auto* bytes = std::get_if<std::string>(&value);
            if (bytes == nullptr || bytes->empty()) {
                return nullptr;
            }
            return cached("field:" + *bytes, [&] {
                return decodeImage(*bytes, fmt::format("do campo {}", object.imageField));
            });
        }
        const std::string path = expandText(object.imageFile, context_);
        if (path.find_first_not_of(' ') == std::string::npos) {
            return nullptr;
        }
        return cached("file:" + path, [&] { return loadImageFile(path); });
    }

    template <typename Decode>
    std::shared_ptr<cairo_surface_t> cached(const std::string& key, Decode decode) {
        auto& slot = images_[key];
        if (!slot) {
            slot = decode();
        }
        return slot;
    }

    const Template& layout_;
    ExpressionContext context_;
    PreparedReport report_;
    std::map<std::string, std::shared_ptr<cairo_surface_t>> images_;
    double printableHeight_ = 0;
    double footerHeight_ = 0;
    double cursor_ = 0;
    double bodyTop_ = 0;
    bool pendingBreak_ = false;
    const Band* repeatingHeader_ = nullptr;
};

}  // namespace

PreparedReport prepareReport(const Template& layout, const DataSources& data) {
    // The first pass counts the pages; a later one may need another when the count it prints
    // changes how much the pages hold.
    int totalPages = 0;
    for (int pass = 0; pass < 3; ++pass) {
        PreparedReport prepared = Layouter(layout, data, totalPages).run();
        const int counted = static_cast<int>(prepared.pages.size());
        if (counted == totalPages) {
            return prepared;
        }
        totalPages = counted;
    }
    return Layouter(layout, data, totalPages).run();
}

}  // namespace report
