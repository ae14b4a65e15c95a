#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "report/report_template.h"

namespace report {

// One object as it lands on a page: its final box in millimetres from the page's top-left
// corner and its expanded text (barcode value) or decoded picture.
struct PlacedObject {
    ReportObject object;
    double x = 0, y = 0, width = 0, height = 0;
    std::string text;
    std::shared_ptr<cairo_surface_t> image;
};

struct PreparedPage {
    double width = 210, height = 297;
    std::vector<PlacedObject> objects;
};

// The pages of one or more documents, ready to be drawn, exported or printed.
struct PreparedReport {
    std::vector<PreparedPage> pages;

    // Adds the pages of another document after these; each keeps its own page numbers.
    void append(PreparedReport&& other) {
        for (PreparedPage& page : other.pages) {
            pages.push_back(std::move(page));
        }
    }
};

}  // namespace report
