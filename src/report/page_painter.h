#pragma once

#include <cairo.h>

#include "report/prepared_report.h"

namespace report {

// Draws a prepared page on a cairo context whose user unit is the millimetre, with the page's
// top-left corner at the origin. The page is left white where nothing is drawn.
void paintPage(cairo_t* cairo, const PreparedPage& page);

}  // namespace report
