// The report template model: bands, objects, styles, and edits on them.
#include "report/report_template.h"

#include <functional>

#include <fmt/format.h>

#include "report/data_sources.h"
#include "report/report_error.h"

namespace report {
namespace {

// Visits every band of the template, nested ones included, until `visit` returns true.
bool anyBand(Template& report, const std::function<bool(Band&)>& visit) {
    std::function<bool(Band&)> walk = [&](Band& band) {
        if (visit(band)) {
            return true;
        }
        for (Band* extra : {band.groupHeader.get(), band.groupFooter.get()}) {
            if (extra != nullptr && walk(*extra)) {
                return true;
            }
        }
        for (Band& child : band.children) {
            if (walk(child)) {
                return true;
            }
        }
        return false;
    };
    for (std::optional<Band>* single :
         {&report.pageHeader, &report.title, &report.pageFooter, &report.overlay}) {
        if (single->has_value() && walk(**single)) {
            return true;
        }
    }
    for (Band& band : report.body) {
        if (walk(band)) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void notFound(const Template& report, const std::string& name) {
    throw ReportError(
        fmt::format("O modelo de impressão {} não tem o objeto \"{}\".", report.source, name));
}

}  // namespace

void Template::hide(const std::string& name) {
    const bool found = anyBand(*this, [&](Band& band) {
        if (sameName(band.name, name)) {
            band.visible = false;
            return true;
        }
        for (ReportObject& object : band.objects) {
            if (sameName(object.name, name)) {
                object.visible = false;
                return true;
            }
        }
        return false;
    });
    if (!found) {
        notFound(*this, name);
    }
}

void Template::setBandHeight(const std::string& name, double newHeight) {
    const bool found = anyBand(*this, [&](Band& band) {
        if (!sameName(band.name, name)) {
            return false;
        }
        band.height = newHeight;
        return true;
    });
    if (!found) {
        notFound(*this, name);
    }
}

}  // namespace report
