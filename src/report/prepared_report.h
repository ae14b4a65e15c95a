#pragma once

#include <cairo.h>

#include <iterator>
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

// A text that does not fit its box even after wrapping, stretching or shrinking: what is
// outside the box is cut off on the page.
struct ClippedField {
    std::string band;
    std::string object;     // the object's name; empty when the template gave it none
    double x = 0, y = 0;    // where it landed on its page, millimetres
    int page = 0;           // from 1, within its own document
    std::string textStart;  // the first characters of its text
};

struct PreparedPage {
    double width = 210, height = 297;
    std::vector<PlacedObject> objects;
};

// The pages of one or more documents, ready to be drawn, exported or printed.
struct PreparedReport {
    std::vector<PreparedPage> pages;
    std::vector<ClippedField> clipped;  // in the order they were placed

    // Adds the pages of another document after these; each keeps its own page numbers.
    void append(PreparedReport&& other) {
        for (PreparedPage& page : other.pages) {
            pages.push_back(std::move(page));
        }
        std::move(other.clipped.begin(), other.clipped.end(), std::back_inserter(clipped));
    }
};

}  // namespace report
