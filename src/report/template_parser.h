#pragma once

// Report templates are XML files written by hand. A small example:
//
//   <report>
//     <page size="A4" orientation="portrait" margins="7 6 7 7"/>   <!-- top right bottom left -->
//     <page-header height="20">
//       <text x="0" y="0" width="120" height="6" size="12" bold="true">[Empresa."Nome"]</text>
//       <text x="160" y="0" width="37" height="6" align="right">FL [Page] / [TotalPages]</text>
//       <barcode x="0" y="8" width="90" height="10">[Identificacao."Id"]</barcode>
//     </page-header>
//     <title height="10"> ... </title>                   <!-- once, above the first header -->
//     <band name="Obs" height="8" stretch="true"> ... </band>  <!-- a section printed once -->
//     <data dataset="Notas" height="4" group-by='[Notas."CNPJ"]' keep-together="true">
//       <group-header height="5" repeat="true"> ... </group-header>
//       <text x="0" y="0" width="40" height="4">[Notas."Numero"|000000000]</text>
//       <group-footer height="3"> ... </group-footer>
//       <child height="4"> ... </child>                 <!-- after each row -->
//     </data>
//     <page-footer height="5"> ... </page-footer>
//     <overlay> <text rotation="90" ...>[Marca]</text> </overlay>
//   </report>
//
// Units: millimetres for positions and sizes, points for font sizes and line widths. Numbers
// use '.' for decimals; true/false for flags; colours as #RRGGBB.
//
// Bands (page-header, title, band, data, group-header, group-footer, child, page-footer,
// overlay) take: name, height, visible, print-if (a condition such as
// '[Parametros."PrintCanhoto"] = "0"'), stretch (grow to hold grown objects),
// keep-together (the band and its children go to the next page together),
// page-break-before, page-break-after. page-header also takes print-on-first-page; data takes
// dataset and group-by; group-header takes repeat (again on each new page); band takes fill
// (grow: down to the bands that follow, which then end at the page's foot; repeat: copies
// while they leave room for those bands). Objects sit directly in their band; a band without
// a data set prints once, in the order written.
//
// Objects take name, visible, print-if, x, y, width, height and stretch:
//   <text> font, size, bold, italic, align (left|center|right|justify),
//          valign (top|center|bottom), wrap, padding, rotation (0|90|180|270), color,
//          border, line-width, hide-zeros, shrink (an unwrapped line set smaller to fit its
//          box), xml:space="preserve"; the content is the text,
//          each line trimmed unless preserved; a stretching text grows downwards and pushes
//          the objects below it.
//   <line> x1 y1 x2 y2, line-width, color
//   <rect> line-width, color, radius, fill
//   <image> file (a PNG path, may hold expressions), data (base64 PNG) or field
//          ('Dataset."Field"' holding PNG bytes); keep-aspect
//   <barcode> type="code128c" (the default; the content is an even number of digits) or
//          "qrcode" (the content is any text; drawn square in the box with a quiet zone of a
//          tenth of its side)
// Texts hold expressions as text_expression.h describes.

#include <string>
#include <string_view>

#include "report/report_error.h"
#include "report/report_template.h"

namespace report {

// The text is not XML, or its root is not <report>: a file of some other kind.
class ForeignTemplateError : public ReportError {
  public:
    ForeignTemplateError(const std::string& what, bool fastReport)
        : ReportError(what), fastReport_(fastReport) {}
    // A template of the original Windows report designer (root TfrxReport).
    bool fastReport() const { return fastReport_; }

  private:
    bool fastReport_;
};

// `sourceName` names the template in error messages. Throws ForeignTemplateError, or
// ReportError naming the template and the line for faults inside a template of ours.
Template parseTemplate(std::string_view xml, const std::string& sourceName);

}  // namespace report
