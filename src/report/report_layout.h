#pragma once

#include "report/data_sources.h"
#include "report/prepared_report.h"
#include "report/report_template.h"

namespace report {

// Lays the template out over the data: the title once on the first page, above the page
// header; the page header at the top of every page; the body bands in order, data bands once
// per row with their group headers and footers; the page footer at the foot of every page and
// the overlay beneath everything else on each page. A band that does not fit in what is left of a
// page goes to the next one (with its children when it keeps together); a growing section starts
// there and goes on, line by line, on the next page. Laid out twice so that [TotalPages] is known
// everywhere; texts cut off by their boxes are listed in `clipped`. Throws ReportError naming the
// template for a missing dataset, field or variable, a picture that cannot be read, or a band
// taller than a whole page that cannot go on.
PreparedReport prepareReport(const Template& layout, const DataSources& data);

}  // namespace report
