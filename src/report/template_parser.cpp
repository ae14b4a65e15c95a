// Parses our hand-written XML report templates, refusing unknown attributes.
#include "report/template_parser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "report/text_expression.h"

namespace report {
namespace {

using XmlDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// A fault inside the template, carried up with its line.
struct TemplateFault : std::runtime_error {
    TemplateFault(const xmlNode* node, const std::string& what)
        : std::runtime_error(what), line(static_cast<int>(xmlGetLineNo(node))) {}
    int line;
};

std::string_view name(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

// Reads the attributes of one element, refusing any it does not know so that a misspelt
// attribute is reported instead of silently ignored.
class Attributes {
  public:
    Attributes(const xmlNode* node, std::set<std::string, std::less<>> known)
        : node_(node), known_(std::move(known)) {
        for (const xmlAttr* attribute = node->properties; attribute != nullptr;
             attribute = attribute->next) {
            const std::string attributeName = reinterpret_cast<const char*>(attribute->name);
            const bool isSpace = attribute->ns != nullptr && attributeName == "space";
            if (!isSpace && known_.count(attributeName) == 0) {
                throw TemplateFault(node, fmt::format("o elemento <{}> não aceita o atributo "
                                                      "\"{}\"",
                                                      name(node), attributeName));
            }
        }
    }

    bool has(const char* key) const { return xmlHasProp(node_, BAD_CAST key) != nullptr; }

    std::string text(const char* key, std::string fallback = {}) const {
        xmlChar* value = xmlGetProp(node_, BAD_CAST key);
        if (value == nullptr) {
            return fallback;
        }
        std::string result = reinterpret_cast<const char*>(value);
        xmlFree(value);
        return result;
    }

    double number(const char* key, double fallback) const {
        if (!has(key)) {
            return fallback;
        }
        const std::string value = text(key);
        char* end = nullptr;
        const double result = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0') {
            throw TemplateFault(node_,
                                fmt::format("o atributo {}=\"{}\" não é um número", key, value));
        }
        return result;
    }

    bool flag(const char* key, bool fallback) const {
        if (!has(key)) {
            return fallback;
        }
        const std::string value = text(key);
        if (value != "true" && value != "false") {
            throw TemplateFault(
                node_, fmt::format("o atributo {}=\"{}\" deve ser true ou false", key, value));
        }
        return value == "true";
    }

    Color color(const char* key, Color fallback) const {
        if (!has(key)) {
            return fallback;
        }
        const std::string value = text(key);
        const auto hexDigit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); };
        if (value.size() != 7 || value[0] != '#' ||
            !std::all_of(value.begin() + 1, value.end(), hexDigit)) {
            throw TemplateFault(node_, fmt::format("a cor {}=\"{}\" deve ser #RRGGBB", key, value));
        }
        const auto channel = [&](std::size_t at) {
            return static_cast<double>(std::strtol(value.substr(at, 2).c_str(), nullptr, 16)) /
                   255.0;
        };
        return {channel(1), channel(3), channel(5)};
    }

    template <typename Enum>
    Enum choice(const char* key, Enum fallback,
                std::initializer_list<std::pair<const char*, Enum>> options) const {
        if (!has(key)) {
            return fallback;
        }
        const std::string value = text(key);
        std::string accepted;
        for (const auto& [optionName, option] : options) {
            if (value == optionName) {
                return option;
            }
            accepted += accepted.empty() ? optionName : fmt::format(", {}", optionName);
        }
        throw TemplateFault(
            node_, fmt::format("o atributo {}=\"{}\" deve ser um de: {}", key, value, accepted));
    }

  private:
    const xmlNode* node_;
    std::set<std::string, std::less<>> known_;
};

const std::set<std::string, std::less<>> kCommonObject = {"name", "visible", "print-if", "x",
                                                          "y",    "width",   "height",   "stretch"};

std::set<std::string, std::less<>> with(std::set<std::string, std::less<>> base,
                                        std::initializer_list<const char*> more) {
    base.insert(more.begin(), more.end());
    return base;
}

std::string elementText(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content == nullptr ? "" : reinterpret_cast<const char*>(content);
    xmlFree(content);
    return text;
}

// Hand-written content is indented with the XML around it: each line is trimmed and blank
// lines at the ends are dropped, unless the element asks for its spaces to be kept.
std::string normaliseContent(const xmlNode* node) {
    const std::string raw = elementText(node);
    if (xmlNodeGetSpacePreserve(node) == 1) {
        return raw;
    }
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= raw.size()) {
        std::size_t end = raw.find('\n', at);
        if (end == std::string::npos) {
            end = raw.size();
        }
        std::string_view line(raw.data() + at, end - at);
        const auto first = line.find_first_not_of(" \t\r");
        lines.emplace_back(first == std::string_view::npos
                               ? std::string_view()
                               : line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::size_t firstLine = 0;
    while (firstLine < lines.size() && lines[firstLine].empty()) {
        ++firstLine;
    }
    std::string text;
    for (std::size_t i = firstLine; i < lines.size(); ++i) {
        text += (i == firstLine ? "" : "\n") + lines[i];
    }
    return text;
}

void checkExpressions(const xmlNode* node, const std::string& text) {
    try {
        parseExpressions(text);
    } catch (const std::invalid_argument& fault) {
        throw TemplateFault(node, fault.what());
    }
}

void readCommon(const Attributes& attributes, ReportObject& object) {
    object.name = attributes.text("name");
    object.visible = attributes.flag("visible", true);
    object.printIf = attributes.text("print-if");
    object.x = attributes.number("x", 0);
    object.y = attributes.number("y", 0);
    object.width = attributes.number("width", 0);
    object.height = attributes.number("height", 0);
    object.stretch = attributes.flag("stretch", false);
}

ReportObject readText(const xmlNode* node) {
    const Attributes attributes(
        node, with(kCommonObject,
                   {"font", "size", "bold", "italic", "align", "valign", "wrap", "shrink",
                    "padding", "rotation", "color", "border", "line-width", "hide-zeros"}));
    ReportObject object;
    readCommon(attributes, object);
    object.kind = ObjectKind::Text;
    TextStyle& style = object.style;
    style.font = attributes.text("font", style.font);
    style.size = attributes.number("size", style.size);
    style.bold = attributes.flag("bold", false);
    style.italic = attributes.flag("italic", false);
    style.align = attributes.choice("align", HorizontalAlign::Left,
                                    {{"left", HorizontalAlign::Left},
                                     {"center", HorizontalAlign::Center},
                                     {"right", HorizontalAlign::Right},
                                     {"justify", HorizontalAlign::Justify}});
    style.valign = attributes.choice("valign", VerticalAlign::Top,
                                     {{"top", VerticalAlign::Top},
                                      {"center", VerticalAlign::Center},
                                      {"bottom", VerticalAlign::Bottom}});
    style.wrap = attributes.flag("wrap", true);
    style.shrink = attributes.flag("shrink", false);
    style.padding = attributes.number("padding", style.padding);
    style.rotation =
        attributes.choice("rotation", 0, {{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}});
    style.color = attributes.color("color", {});
    object.border = attributes.flag("border", false);
    object.lineWidth = attributes.number("line-width", object.lineWidth);
    object.hideZeros = attributes.flag("hide-zeros", false);
    object.content = normaliseContent(node);
    checkExpressions(node, object.content);
    if (style.size <= 0) {
        throw TemplateFault(node, "o tamanho da fonte deve ser maior que zero");
    }
    return object;
}

ReportObject readLine(const xmlNode* node) {
    const Attributes attributes(node, {"name", "visible", "print-if", "x1", "y1", "x2", "y2",
                                       "line-width", "color", "stretch"});
    ReportObject object;
    object.kind = ObjectKind::Line;
    object.name = attributes.text("name");
    object.visible = attributes.flag("visible", true);
    object.printIf = attributes.text("print-if");
    object.x = attributes.number("x1", 0);
    object.y = attributes.number("y1", 0);
    object.width = attributes.number("x2", 0) - object.x;
    object.height = attributes.number("y2", 0) - object.y;
    object.stretch = attributes.flag("stretch", false);
    object.lineWidth = attributes.number("line-width", object.lineWidth);
    object.lineColor = attributes.color("color", {});
    return object;
}

ReportObject readRectangle(const xmlNode* node) {
    const Attributes attributes(node,
                                with(kCommonObject, {"line-width", "color", "radius", "fill"}));
    ReportObject object;
    readCommon(attributes, object);
    object.kind = ObjectKind::Rectangle;
    object.lineWidth = attributes.number("line-width", object.lineWidth);
    object.lineColor = attributes.color("color", {});
    object.radius = attributes.number("radius", 0);
    if (attributes.has("fill")) {
        object.fill = attributes.color("fill", {});
    }
    return object;
}

ReportObject readImage(const xmlNode* node) {
    const Attributes attributes(node,
                                with(kCommonObject, {"file", "data", "field", "keep-aspect"}));
    ReportObject object;
    readCommon(attributes, object);
    object.kind = ObjectKind::Image;
    object.imageFile = attributes.text("file");
    object.imageField = attributes.text("field");
    object.keepAspect = attributes.flag("keep-aspect", true);
    if (attributes.has("data")) {
        gsize length = 0;
        guchar* bytes = g_base64_decode(attributes.text("data").c_str(), &length);
        object.imageData.assign(reinterpret_cast<const char*>(bytes), length);
        g_free(bytes);
    }
    const int sources = int(!object.imageFile.empty()) + int(attributes.has("data")) +
                        int(!object.imageField.empty());
    if (sources != 1) {
        throw TemplateFault(node, "a imagem deve ter um, e só um, dos atributos file, data, field");
    }
    checkExpressions(node, object.imageFile);
    if (!object.imageField.empty()) {
        checkExpressions(node, "[" + object.imageField + "]");
    }
    return object;
}

ReportObject readBarcode(const xmlNode* node) {
    const Attributes attributes(node, with(kCommonObject, {"type"}));
    ReportObject object;
    readCommon(attributes, object);
    object.kind = ObjectKind::Barcode;
    object.barcodeType =
        attributes.choice("type", BarcodeType::Code128C,
                          {{"code128c", BarcodeType::Code128C}, {"qrcode", BarcodeType::QrCode}});
    object.content = normaliseContent(node);
    checkExpressions(node, object.content);
    return object;
}

const std::set<std::string, std::less<>> kCommonBand = {
    "name",    "visible",       "print-if",          "height",
    "stretch", "keep-together", "page-break-before", "page-break-after"};

Band readBand(const xmlNode* node, BandKind kind);

void readBandContent(const xmlNode* node, Band& band) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        const std::string_view element = name(child);
        if (element == "text") {
            band.objects.push_back(readText(child));
        } else if (element == "line") {
            band.objects.push_back(readLine(child));
        } else if (element == "rect") {
            band.objects.push_back(readRectangle(child));
        } else if (element == "image") {
            band.objects.push_back(readImage(child));
        } else if (element == "barcode") {
            band.objects.push_back(readBarcode(child));
        } else if (element == "child") {
            band.children.push_back(readBand(child, BandKind::Child));
        } else if (band.kind == BandKind::Data && element == "group-header" && !band.groupHeader) {
            band.groupHeader = std::make_unique<Band>(readBand(child, BandKind::GroupHeader));
        } else if (band.kind == BandKind::Data && element == "group-footer" && !band.groupFooter) {
            band.groupFooter = std::make_unique<Band>(readBand(child, BandKind::GroupFooter));
        } else {
            throw TemplateFault(
                child, fmt::format("o elemento <{}> não cabe dentro de <{}>", element, name(node)));
        }
    }
}

Band readBand(const xmlNode* node, BandKind kind) {
    std::set<std::string, std::less<>> known = kCommonBand;
    if (kind == BandKind::PageHeader) {
        known.insert("print-on-first-page");
    } else if (kind == BandKind::Data) {
        known.insert({"dataset", "group-by"});
    } else if (kind == BandKind::GroupHeader) {
        known.insert("repeat");
    } else if (kind == BandKind::Section) {
        known.insert("fill");
    }
    const Attributes attributes(node, known);
    Band band;
    band.kind = kind;
    band.name = attributes.text("name");
    band.visible = attributes.flag("visible", true);
    band.printIf = attributes.text("print-if");
    band.height = attributes.number("height", 0);
    band.stretch = attributes.flag("stretch", false);
    band.keepTogether = attributes.flag("keep-together", false);
    band.pageBreakBefore = attributes.flag("page-break-before", false);
    band.pageBreakAfter = attributes.flag("page-break-after", false);
    band.printOnFirstPage = attributes.flag("print-on-first-page", true);
    band.dataset = attributes.text("dataset");
    band.groupBy = attributes.text("group-by");
    band.repeatHeader = attributes.flag("repeat", false);
    band.fill = attributes.choice(
        "fill", Fill::None, {{"none", Fill::None}, {"grow", Fill::Grow}, {"repeat", Fill::Repeat}});
    if (kind == BandKind::Data && band.dataset.empty()) {
        throw TemplateFault(node, "a banda <data> precisa do atributo dataset");
    }
    if (band.height < 0) {
        throw TemplateFault(node, "a altura da banda não pode ser negativa");
    }
    checkExpressions(node, band.printIf);
    checkExpressions(node, band.groupBy);
    readBandContent(node, band);
    if (band.groupHeader) {
        band.repeatHeader = band.groupHeader->repeatHeader;
    }
    return band;
}

PageSetup readPage(const xmlNode* node) {
    const Attributes attributes(
        node, {"size", "orientation", "width", "height", "margins", "margin-left", "margin-right",
               "margin-top", "margin-bottom"});
    PageSetup page;
    const auto size = attributes.choice<std::pair<double, double>>("size", {210, 297},
                                                                   {{"A4", {210, 297}},
                                                                    {"A5", {148, 210}},
                                                                    {"Letter", {215.9, 279.4}},
                                                                    {"Legal", {215.9, 355.6}}});
    page.width = attributes.number("width", size.first);
    page.height = attributes.number("height", size.second);
    if (attributes.choice("orientation", false, {{"portrait", false}, {"landscape", true}})) {
        std::swap(page.width, page.height);
    }
    if (attributes.has("margins")) {
        const std::string margins = attributes.text("margins");
        double values[4] = {};
        if (std::sscanf(margins.c_str(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2],
                        &values[3]) != 4) {
            throw TemplateFault(node, fmt::format("margins=\"{}\" deve ter quatro números: "
                                                  "topo, direita, base, esquerda",
                                                  margins));
        }
        page.marginTop = values[0];
        page.marginRight = values[1];
        page.marginBottom = values[2];
        page.marginLeft = values[3];
    }
    page.marginLeft = attributes.number("margin-left", page.marginLeft);
    page.marginRight = attributes.number("margin-right", page.marginRight);
    page.marginTop = attributes.number("margin-top", page.marginTop);
    page.marginBottom = attributes.number("margin-bottom", page.marginBottom);
    if (page.width - page.marginLeft - page.marginRight <= 0 ||
        page.height - page.marginTop - page.marginBottom <= 0) {
        throw TemplateFault(node, "as margens não deixam espaço na página");
    }
    return page;
}

void placeSingle(std::optional<Band>& slot, const xmlNode* node, BandKind kind) {
    if (slot.has_value()) {
        throw TemplateFault(node,
                            fmt::format("o elemento <{}> aparece mais de uma vez", name(node)));
    }
    slot = readBand(node, kind);
}

Template readReport(const xmlNode* root, const std::string& sourceName) {
    Attributes(root, {});
    Template result;
    result.source = sourceName;
    for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        const std::string_view element = name(node);
        if (element == "page") {
            result.page = readPage(node);
        } else if (element == "page-header") {
            placeSingle(result.pageHeader, node, BandKind::PageHeader);
        } else if (element == "title") {
            placeSingle(result.title, node, BandKind::Title);
        } else if (element == "page-footer") {
            placeSingle(result.pageFooter, node, BandKind::PageFooter);
        } else if (element == "overlay") {
            placeSingle(result.overlay, node, BandKind::Overlay);
        } else if (element == "band") {
            result.body.push_back(readBand(node, BandKind::Section));
        } else if (element == "data") {
            result.body.push_back(readBand(node, BandKind::Data));
        } else {
            throw TemplateFault(node, fmt::format("elemento <{}> desconhecido", element));
        }
    }
    return result;
}

}  // namespace

Template parseTemplate(std::string_view xml, const std::string& sourceName) {
    std::string foreign =
        fmt::format("O arquivo {} não é um modelo de impressão deste programa.", sourceName);
    xmlResetLastError();
    XmlDocument document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                         xmlFreeDoc);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr) {
        if (const xmlError* error = xmlGetLastError(); error != nullptr && error->line > 0) {
            foreign += fmt::format(" O XML está malformado na linha {}.", error->line);
        }
        throw ForeignTemplateError(foreign, false);
    }
    if (name(root) == "TfrxReport") {
        throw ForeignTemplateError(
            fmt::format("O arquivo {} é um modelo do FastReport, que este programa não lê; "
                        "use o modelo no formato deste programa.",
                        sourceName),
            true);
    }
    if (name(root) != "report") {
        throw ForeignTemplateError(foreign, false);
    }
    try {
        return readReport(root, sourceName);
    } catch (const TemplateFault& fault) {
        throw ReportError(fmt::format("O modelo de impressão {} tem um erro na linha {}: {}.",
                                      sourceName, fault.line, fault.what()));
    }
}

}  // namespace report
