// The report engine: bands and paging, PDF with embedded fonts, images, barcodes, errors.
#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>

#include <fmt/format.h>

#include "dacte/pdf_oracle.h"
#include "platform/date_time.h"
#include "report/data_sources.h"
#include "report/page_image.h"
#include "report/pdf_export.h"
#include "report/printer.h"
#include "report/report_error.h"
#include "report/report_layout.h"
#include "report/template_loader.h"
#include "support/temp_dir.h"

namespace report {
namespace {

using report_oracle::Word;
using testing_support::PastaTemporaria;

// Runs the report engine from end to end: a layout, read from the sample file or from inline XML,
// is joined with data by prepareReport, and the prepared pages are then exported to PDF, drawn as
// PNG or sent to a printer. The checks read words with their page and position, metadata and fonts
// back out of the PDF, and pixels and barcodes out of the image. sampleData supplies what the
// sample layout asks for, and RenderedSample holds the output folder and the shortcut to a
// finished PDF. This key feeds the barcode and is also the reading expected back from it.
constexpr const char* kKey = "35261212345678000190570010000012341000012345";
const std::string kSample = std::string(QV_SOURCE_DIR) + "/tests/report/fixtures/amostra.fr3";

// A 4x4 PNG of one colour, made here so that the test owns its picture.
std::string solidPng(double red, double green, double blue) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, red, green, blue);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    std::string bytes;
    // Cairo hands the PNG over in pieces, so the callback appends to the string passed as its
    // closure. The lambda captures nothing because cairo takes a plain function pointer.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// One row of the Notas dataset. Rows of the same emitente must stand next to each other for the
// report to print them as one group.
struct Nota {
    const char* emitente;
    double numero;
    double valor;
};

// Builds the datasets and variables that the sample layout reads. Each dataset is filled before
// the next one is added, so no reference returned by add is used after a later add. Tests that
// need bad data start from this complete set and change a single field, so that only that field
// can cause the error.
DataSources sampleData(const std::vector<Nota>& notas, const std::string& obs = "Entrega urgente") {
    DataSources data;
    Dataset& emitente = data.add(Dataset("Emitente", {"XNome"}));
    emitente.set(emitente.appendRow(), "XNome", std::string("TRANSPORTES EXEMPLO LTDA"));
    Dataset& identificacao = data.add(Dataset("Identificacao", {"Id", "Chave"}));
    identificacao.appendRow();
    // The bare digits go to the barcode, while Chave holds the same key in groups of four for the
    // printed text.
    identificacao.set(0, "Id", std::string(kKey));
    identificacao.set(0, "Chave",
                      std::string("3526 1212 3456 7800 0190 5700 1000 0012 3410 "
                                  "0001 2345"));
    Dataset& parametros = data.add(Dataset("Parametros", {"Logo", "MostrarFisco", "Mensagem0"}));
    parametros.appendRow();
    // The raw bytes of the picture travel in an ordinary string field; pure red lets a pixel check
    // recognise them on the page.
    parametros.set(0, "Logo", solidPng(1, 0, 0));
    parametros.set(0, "MostrarFisco", std::string("1"));
    parametros.set(0, "Mensagem0", std::string("SEM VALOR FISCAL"));
    Dataset& informacoes = data.add(Dataset("Informacoes", {"OBS"}));
    informacoes.set(informacoes.appendRow(), "OBS", obs);
    Dataset& notasFiscais = data.add(Dataset("Notas", {"Emitente", "Numero", "Valor"}));
    // An empty list leaves Notas present but without rows, which is not the same as the dataset
    // being absent.
    for (const Nota& nota : notas) {
        const std::size_t row = notasFiscais.appendRow();
        notasFiscais.set(row, "Emitente", std::string(nota.emitente));
        notasFiscais.set(row, "Numero", nota.numero);
        notasFiscais.set(row, "Valor", nota.valor);
    }
    data.setVariable("Impressao", DateValue{platform::encodeDateTime({2026, 12, 1, 10, 20, 30})});
    data.setVariable("Usuario", std::string("MARIA"));
    return data;
}

// Numbers the notes from 1 and gives the first half to A and the rest to B, so there are two
// unbroken groups. With 90 notes, 1 to 45 are A and 46 to 90 are B; an odd count gives B the extra
// one.
std::vector<Nota> manyNotes(int count) {
    std::vector<Nota> notas;
    for (int i = 1; i <= count; ++i) {
        notas.push_back({i <= count / 2 ? "A" : "B", double(i), 10.0 * i});
    }
    return notas;
}

class RenderedSample : public ::testing::Test {
  protected:
    // Takes either the path of a layout file or the layout XML itself, as loadTemplate accepts
    // both. The output name is fixed, so a second call in the same test replaces the first PDF:
    // read what you need from one before asking for the next.
    std::string pdfOf(const DataSources& data, const std::string& fastFile = kSample) {
        const std::string path = pasta_.str() + "/saida.pdf";
        exportPdf(prepareReport(loadTemplate(fastFile, "DACTE"), data), path,
                  {"Conhecimento de Transporte Eletrônico", "Conhecimento de Transporte Eletrônico",
                   "Conhecimento de Transporte Eletrônico", "QV Sistemas", "QV Sistemas"});
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so this folder is not shared between
    // tests and the fixed file names inside it do not clash.
    PastaTemporaria pasta_;
};

// Position of each text in the copied text, in reading order.
std::size_t positionOf(const std::string& text, const std::string& piece) {
    const std::size_t at = text.find(piece);
    // EXPECT is used because the ASSERT macros need a function returning void. A missing piece
    // therefore returns npos, the largest value, and the pieces after it in an ordered check are
    // reported as out of order too.
    EXPECT_NE(at, std::string::npos) << "sem \"" << piece << "\" em:\n" << text;
    return at;
}

TEST_F(RenderedSample, EveryBandPrintsInOrderOnOnePage) {
    const std::string pdf = pdfOf(sampleData({{"A", 1, 150.5}, {"A", 2, 0}, {"B", 3, 1234.5}}));
    const std::string text = report_oracle::layoutText(pdf);
    // The pieces are listed from the top of the page down. "GRUPO A" also occurs inside "FIM-GRUPO
    // A", so if the header were lost the search would stop at the group's footer, and NOTA-001,
    // which lies before it, would fail the order check.
    const char* const order[] = {"DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO",
                                 "TITULO-CANHOTO",
                                 "TRANSPORTES EXEMPLO LTDA",
                                 "FL 1 / 1",
                                 "3526 1212 3456 7800 0190 5700",
                                 "OBSERVAÇÕES",
                                 "Entrega urgente",
                                 "DEPOIS-DA-OBS",
                                 "GRUPO A",
                                 "NOTA-001",
                                 "150,50",
                                 "NOTA-002",
                                 "FIM-GRUPO A",
                                 "GRUPO B",
                                 "NOTA-003",
                                 "1.234,50",
                                 "FIM-GRUPO B",
                                 "RESERVADO AO FISCO",
                                 "DETALHE-DO-FISCO",
                                 "DATA E HORA DA IMPRESSÃO: 01/12/2026 10:20:30 MARIA"};
    std::size_t previous = 0;
    for (const char* piece : order) {
        const std::size_t at = positionOf(text, piece);
        EXPECT_GE(at, previous) << piece << " fora de ordem";
        previous = at;
    }
    EXPECT_EQ(text.find("NUNCA-IMPRESSA"), std::string::npos);  // print-if false
    // The second note has value 0 and must print no amount. The other amounts are chosen so that
    // they do not contain this text: 150,50 and 1.234,50 pass, but a value such as 100 would print
    // 100,00 and break the check.
    EXPECT_EQ(text.find("0,00"), std::string::npos);            // hide-zeros
    // The run of spaces is part of the tool's column layout and must match exactly.
    EXPECT_NE(report_oracle::info(pdf).find("Pages:           1\n"), std::string::npos);
    const std::vector<Word> words = report_oracle::words(pdf);
    EXPECT_EQ(report_oracle::find(words, "VALOR").size(), 1u);  // the rotated watermark
}

TEST_F(RenderedSample, OverflowContinuesWithHeadersAndPageNumbers) {
    const std::string pdf = pdfOf(sampleData(manyNotes(90)));
    const std::vector<Word> words = report_oracle::words(pdf);
    // Words come in page order, so the page of the last one is the page count.
    const int pages = words.back().page;
    ASSERT_GE(pages, 2);
    const std::string text = report_oracle::layoutText(pdf);
    for (int page = 1; page <= pages; ++page) {
        // The total belongs to the text of page 1 as well, so the engine has to know the page
        // count before the page texts are final.
        const std::string number = "FL " + std::to_string(page) + " / " + std::to_string(pages);
        EXPECT_NE(text.find(number), std::string::npos) << number;
    }
    int previousPage = 0;
    double previousTop = 0;
    for (int i = 1; i <= 90; ++i) {
        const std::string label = fmt::format("NOTA-{:03}", i);
        const std::vector<Word> found = report_oracle::find(words, label);
        ASSERT_EQ(found.size(), 1u) << label;
        // Tops start again from the head of each page, so the page is compared first and the top
        // only within one page. Starting from page 0 lets the first note pass.
        const bool after = found[0].page > previousPage ||
                           (found[0].page == previousPage && found[0].top > previousTop);
        EXPECT_TRUE(after) << label << " fora de ordem";
        previousPage = found[0].page;
        previousTop = found[0].top;
    }
    std::vector<int> pagesWithHeader;
    std::vector<int> pagesWithFooter;
    for (const Word& word : words) {
        // The whole word is compared, which leaves out the "FIM-GRUPO" of the group footers. A
        // page where A ends and B begins can hold two headers, so headers are looked up page by
        // page, while footers are counted.
        if (word.text == "GRUPO") {
            pagesWithHeader.push_back(word.page);
        }
        if (word.text == "IMPRESSÃO:") {
            pagesWithFooter.push_back(word.page);
        }
    }
    // The group header repeats at the top of every page its group runs on.
    for (int page = 1; page <= pages; ++page) {
        EXPECT_NE(std::find(pagesWithHeader.begin(), pagesWithHeader.end(), page),
                  pagesWithHeader.end())
            << "página " << page << " sem cabeçalho do grupo";
    }
    EXPECT_EQ(pagesWithFooter.size(), static_cast<std::size_t>(pages));
    // The title band belongs to the start of the document and must not repeat on continuation
    // pages.
    EXPECT_EQ(report_oracle::find(words, "TITULO-CANHOTO").size(), 1u);
    // Nothing runs into the page footer.
    for (const Word& word : words) {
        if (word.text.rfind("NOTA-", 0) == 0) {
            // Word tops are in points, 72 to the inch, so the 284 mm left by the subtraction
            // become about 805 points.
            const double footerTop = (297 - 7 - 6) * 72 / 25.4;
            EXPECT_LT(word.top, footerTop) << word.text;
        }
    }
}

// Two documents are prepared apart from one layout and then joined. Numbering is settled when each
// is prepared, so append must leave the page texts as they are.
TEST_F(RenderedSample, DocumentsAddedToOneReportKeepTheirOwnPageNumbers) {
    const Template layout = loadTemplate(kSample, "DACTE");
    PreparedReport lot = prepareReport(layout, sampleData(manyNotes(90)));
    // Taken before append, which makes lot.pages grow; afterwards the first document's own count
    // could no longer be read from it.
    const std::size_t firstPages = lot.pages.size();
    lot.append(prepareReport(layout, sampleData({{"A", 1, 1}})));
    ASSERT_EQ(lot.pages.size(), firstPages + 1);
    const std::string path = pasta_.str() + "/lote.pdf";
    exportPdf(lot, path, {});
    const std::vector<Word> words = report_oracle::words(path);
    const std::string text = report_oracle::layoutText(path);
    EXPECT_NE(text.find(fmt::format("FL {0} / {0}", firstPages)), std::string::npos);
    // The last page is the second document's only page.
    std::string lastPage = text.substr(text.rfind('\f', text.size() - 2) + 1);
    // The text has a form feed after each page. Searching back from size - 2 skips the final one
    // and finds the one that closes the page before. In "A\fB\f" the search starts at index 2,
    // finds index 1, and the cut gives "B\f".
    EXPECT_NE(lastPage.find("FL 1 / 1"), std::string::npos) << lastPage;
    EXPECT_EQ(report_oracle::find(words, "TITULO-CANHOTO").size(), 2u);
}

TEST_F(RenderedSample, StretchingTextPushesWhatIsBelowIt) {
    std::string longObs;
    for (int i = 0; i < 60; ++i) {
        longObs += fmt::format("observação{} ", i);
    }
    // The words of the short version are read out before the next call writes over the same PDF.
    const std::vector<Word> shortWords = report_oracle::words(pdfOf(sampleData({{"A", 1, 1}})));
    const std::vector<Word> longWords =
        report_oracle::words(pdfOf(sampleData({{"A", 1, 1}}, longObs)));
    double lastObsTop = 0;
    for (const Word& word : longWords) {
        // A prefix test, since each word carries its own number, from observação0 to observação59.
        // The largest top among them marks the last line of the text.
        if (word.text.rfind("observação", 0) == 0) {
            lastObsTop = std::max(lastObsTop, word.top);
        }
    }
    const double shortBelow = report_oracle::find(shortWords, "DEPOIS-DA-OBS").at(0).top;
    const double longBelow = report_oracle::find(longWords, "DEPOIS-DA-OBS").at(0).top;
    EXPECT_GT(lastObsTop, shortBelow);  // the long text took several lines
    EXPECT_GT(longBelow, lastObsTop);   // and the object below moved past them
    // The band grew too: the next band starts below the moved object.
    EXPECT_GT(report_oracle::find(longWords, "GRUPO").at(0).top, longBelow);
    EXPECT_NE(report_oracle::find(longWords, "observação59").size(), 0u);  // nothing cut off
}

// One layout variant: the attributes are pasted as they are into the second band's XML, and the
// last three fields are the pages, counted from 1, where the second band, its child and the third
// band must land.
struct PagingCase {
    const char* description;
    const char* secondBandAttributes;
    int firstBandHeight;
    int secondPage, childPage, thirdPage;
};

// WithParamInterface adds only the parameter. TestWithParam would bring a second ::testing::Test
// base beside the one from RenderedSample, and the fixture would be ambiguous.
class Paging : public RenderedSample, public ::testing::WithParamInterface<PagingCase> {};

// A 100 mm page with no margins: a first band, then a 10 mm band with a 10 mm child, then a
// 5 mm band.
TEST_P(Paging, BandsMoveToTheNextPageAsAsked) {
    const PagingCase& item = GetParam();
    const std::string xml = fmt::format(
        R"(<report><page width="100" height="100" margins="0 0 0 0"/>
             <band height="{}"><text width="50" height="5">PRIMEIRA</text></band>
             <band height="10" {}><text width="50" height="5">SEGUNDA</text>
               <child height="10"><text width="50" height="5">FILHA</text></child>
             </band>
             <band height="5"><text width="50" height="5">TERCEIRA</text></band>
           </report>)",
        item.firstBandHeight, item.secondBandAttributes);
    const std::vector<Word> words = report_oracle::words(pdfOf(DataSources(), xml));
    // at(0) throws when a word was not printed, so a lost band fails the test instead of reading
    // past an empty list.
    EXPECT_EQ(report_oracle::find(words, "PRIMEIRA").at(0).page, 1);
    EXPECT_EQ(report_oracle::find(words, "SEGUNDA").at(0).page, item.secondPage)
        << item.description;
    EXPECT_EQ(report_oracle::find(words, "FILHA").at(0).page, item.childPage) << item.description;
    EXPECT_EQ(report_oracle::find(words, "TERCEIRA").at(0).page, item.thirdPage)
        << item.description;
}

// With a first band of 75 mm the heights add up to 75 + 10 + 10 + 5 = 100, a full page that must
// not spill over. With 85 mm the second band ends at 95 and its child would end at 105, so the
// child moves, or both do when kept together. The break cases use 75 mm, where everything would
// fit, so only the attribute can cause the move; a break after the band comes after its child as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, Paging,
    ::testing::Values(PagingCase{"fills the page exactly", "", 75, 1, 1, 1},
                      PagingCase{"child goes on alone", "", 85, 1, 2, 2},
                      PagingCase{"keeps together", "keep-together=\"true\"", 85, 2, 2, 2},
                      PagingCase{"page break before", "page-break-before=\"true\"", 75, 2, 2, 2},
                      PagingCase{"page break after", "page-break-after=\"true\"", 75, 1, 1, 2}));

// A 100 mm page: 20 mm taken, a 10 mm filling section, then 30 mm still to come.
std::string fillingTemplate(const char* fill, int restHeight = 30) {
    return fmt::format(
        R"(<report><page width="100" height="100" margins="0 0 0 0"/>
             <band height="20"><text width="50" height="5">INICIO</text></band>
             <band height="10" fill="{}"><text width="50" height="5">LINHA</text></band>
             <band height="{}"><text width="50" height="5">FIM</text></band>
           </report>)",
        fill, restHeight);
}

// The space to fill is what remains once the bands that follow are set aside: 100 - 20 - 30 = 50
// mm. A growing band becomes that tall, and a repeating one is printed as often as it fits.
TEST_F(RenderedSample, FillingSectionsTakeTheRoomLeftAboveWhatFollows) {
    constexpr double kPointsPerMillimetre = 72 / 25.4;
    const std::vector<Word> grown = report_oracle::words(pdfOf({}, fillingTemplate("grow")));
    // INICIO opens the page, so its top is the offset of a text within its band. Subtracting it
    // leaves pure band distances, and it also serves for the later layouts because their first
    // band is the same.
    const double start = report_oracle::find(grown, "INICIO").at(0).top;
    // The rest ends at the foot of the page: it starts 70 mm down.
    EXPECT_NEAR(report_oracle::find(grown, "FIM").at(0).top - start, 70 * kPointsPerMillimetre,
                0.1);
    EXPECT_EQ(report_oracle::find(grown, "FIM").at(0).page, 1);

    const std::vector<Word> repeated = report_oracle::words(pdfOf({}, fillingTemplate("repeat")));
    EXPECT_EQ(report_oracle::find(repeated, "LINHA").size(), 5u);  // 50 mm free, 10 mm each
    EXPECT_EQ(report_oracle::find(repeated, "FIM").at(0).page, 1);

    // When the rest does not fit anyway, a growing section keeps its height and a repeating
    // one prints nothing more.
    const std::vector<Word> tooMuch = report_oracle::words(pdfOf({}, fillingTemplate("grow", 90)));
    // 80 mm are free and the rest needs 90, so FIM moves to the head of page 2, at the same top
    // INICIO has on page 1. Only the page check that follows tells the two places apart.
    EXPECT_NEAR(report_oracle::find(tooMuch, "FIM").at(0).top - start, 0, 0.1);
    EXPECT_EQ(report_oracle::find(tooMuch, "FIM").at(0).page, 2);
    EXPECT_EQ(
        report_oracle::find(report_oracle::words(pdfOf({}, fillingTemplate("repeat", 90))), "LINHA")
            .size(),
        0u);
}

// A growing text longer than what is left of the page starts there and goes on, line by line,
// on the next pages; what stands under it follows it, inside its frame.
TEST_F(RenderedSample, AGrowingTextGoesOnOnTheNextPagesWithWhatFollowsIt) {
    // ANTES takes 30 of the 60 mm, so the text starts in the lower half of page 1. The frame and
    // the text both stretch, while FIM keeps its height and has to be pushed down.
    const std::string xml = R"(<report><page width="100" height="60" margins="0 0 0 0"/>
        <band name="Antes" height="30"><text width="100" height="5">ANTES</text></band>
        <band name="Obs" height="10" stretch="true">
          <rect width="100" height="10" stretch="true"/>
          <text width="40" height="3" size="6" bold="true">OBS</text>
          <text y="3" width="100" height="4" stretch="true" size="9">[Texto]</text>
          <text y="7" width="100" height="3" size="6">FIM</text>
        </band></report>)";
    std::string texto;
    for (int word = 1; word <= 120; ++word) {
        texto += fmt::format("P{:03} ", word);
    }
    DataSources data;
    data.setVariable("Texto", texto);
    // Prepared here for its page count and its list of clipped fields; pdfOf prepares the same
    // layout and data again, so both views agree on the last page.
    const PreparedReport prepared = prepareReport(loadTemplate(xml, "DACTE"), data);
    EXPECT_TRUE(prepared.clipped.empty());
    const std::vector<Word> words = report_oracle::words(pdfOf(data, xml));
    const int lastPage = static_cast<int>(prepared.pages.size());
    ASSERT_GE(lastPage, 2);
    const std::vector<Word> first = report_oracle::find(words, "P001");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].page, 1);  // starts under ANTES, no blank page part
    double lowestText = 0;
    for (int word = 1; word <= 120; ++word) {
        const std::vector<Word> found = report_oracle::find(words, fmt::format("P{:03}", word));
        ASSERT_EQ(found.size(), 1u) << word;  // every word once: none cut, none repeated
        // Only words on the last page count, because FIM is compared with them by top, and tops on
        // other pages say nothing about what is above it.
        if (found[0].page == lastPage) {
            lowestText = std::max(lowestText, found[0].top);
        }
    }
    const std::vector<Word> end = report_oracle::find(words, "FIM");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].page, lastPage);
    EXPECT_GT(end[0].top, lowestText);
    // These images go to the build directory, not the temporary folder, so that the continuation
    // can be looked at after the run. File names count from 1, page indexes from 0.
    const std::filesystem::path images = std::filesystem::path(QV_BINARY_DIR) / "tests/artefatos";
    std::filesystem::create_directories(images);
    for (std::size_t page = 0; page < prepared.pages.size(); ++page) {
        writePageImage(prepared, page, 100,
                       (images / fmt::format("continuacao-{}.png", page + 1)).string());
    }
}

TEST_F(RenderedSample, ABandTallerThanAPageIsAnErrorNotACutText) {
    // Fixed heights cannot go on: the band would lose what is past the foot of the page.
    const std::string xml = R"(<report><page width="100" height="50" margins="0 0 0 0"/>
        <band name="Enorme" height="60">
          <text width="100" height="60" size="20">[Texto]</text>
        </band></report>)";
    DataSources data;
    data.setVariable("Texto", std::string(30, 'x'));
    // A try block is used instead of EXPECT_THROW because the message matters too: it must name
    // the band. FAIL returns from the test rather than throwing, so the catch cannot swallow it.
    try {
        prepareReport(loadTemplate(xml, "DACTE"), data);
        FAIL() << "sem erro";
    } catch (const ReportError& error) {
        EXPECT_NE(std::string(error.what()).find("A banda \"Enorme\""), std::string::npos)
            << error.what();
    }
}

// Clipping is not an error: the report is still prepared, and each text that lost something is
// listed in prepared.clipped. No file is written, so the test needs no fixture.
TEST(ClippedFields, ATextThatCannotFitItsBoxIsReportedByBandNameAndStart) {
    struct Case {
        const char* object;  // attributes of the one text object
        std::string text;
        bool clipped;
    };
    const std::string longText =
        "RUA DAS PALMEIRAS IMPERIAIS DO JARDIM BOTÂNICO NÚMERO 1234 "
        "FUNDOS BLOCO C APARTAMENTO 402";
    // The same long text is clipped or not depending only on the attributes: shrinking or
    // stretching saves it, while a fixed box loses part of it whether it wraps or not. The rotated
    // box is 60 mm along the direction of the text, still too short for it. An empty text has
    // nothing to lose.
    const Case cases[] = {
        {R"(width="20" height="4")", "Curto", false},
        {R"(width="20" height="4")", "Curto\n\n\n", false},         // blank lines lose nothing
        {R"(width="20" height="4")", "\n\n\nCurto", true},          // but push the text out
        {R"(width="20" height="4" wrap="false")", longText, true},  // runs off the right
        {R"(width="20" height="4")", longText, true},               // wraps under the box
        {R"(width="20" height="4" wrap="false" shrink="true")", longText, false},
        {R"(width="20" height="4" stretch="true")", longText, false},  // grows to hold it
        {R"(width="4" height="60" rotation="90" wrap="false")", longText, true},
        {R"(width="20" height="4" wrap="false")", "", false},
    };
    for (const Case& c : cases) {
        // The band stretches in all the cases, so a text that may grow has room to do so; texts
        // without stretch keep their 4 mm.
        const std::string xml = fmt::format(
            R"(<report><page margins="0 0 0 0"/><band name="Enderecos" height="10" stretch="true">
               <text name="Endereco" x="1" y="1" {} size="8">[Texto]</text></band></report>)",
            c.object);
        DataSources data;
        data.setVariable("Texto", c.text);
        const PreparedReport prepared = prepareReport(loadTemplate(xml, "DACTE"), data);
        SCOPED_TRACE(c.object);
        // ASSERT, because front() below is only defined when the list holds an entry.
        ASSERT_EQ(prepared.clipped.size(), c.clipped ? 1u : 0u);
        if (c.clipped) {
            const ClippedField& field = prepared.clipped.front();
            EXPECT_EQ(field.band, "Enderecos");
            EXPECT_EQ(field.object, "Endereco");
            EXPECT_EQ(field.page, 1);
            // Long texts are cut to 40 characters followed by three dots: the cut falls after "BO"
            // of BOTÂNICO. The shorter clipped text, eight characters with its leading line
            // breaks, is reported whole.
            EXPECT_EQ(field.textStart,
                      c.text == longText ? "RUA DAS PALMEIRAS IMPERIAIS DO JARDIM BO..." : c.text);
        }
    }
}

TEST_F(RenderedSample, PdfCarriesItsMetadataAndEmbedsEveryFont) {
    const std::string pdf = pdfOf(sampleData({{"A", 1, 1}}));
    const std::string info = report_oracle::info(pdf);
    for (const char* line : {"Title:           Conhecimento de Transporte Eletrônico\n",
                             "Subject:         Conhecimento de Transporte Eletrônico\n",
                             "Keywords:        Conhecimento de Transporte Eletrônico\n",
                             "Author:          QV Sistemas\n", "Creator:         QV Sistemas\n"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line << " em:\n" << info;
    }
    const std::string fonts = report_oracle::fonts(pdf);
    std::istringstream lines(fonts);
    std::string line;
    int fontLines = 0;
    bool pastHeader = false;
    // Skips the heading of the font table: rows count only after the dashed line.
    while (std::getline(lines, line)) {
        if (line.rfind("----", 0) == 0) {
            pastHeader = true;
            continue;
        }
        if (!pastHeader || line.empty()) {
            continue;
        }
        std::istringstream tokens(line);
        std::vector<std::string> columns{std::istream_iterator<std::string>(tokens), {}};
        ASSERT_GE(columns.size(), 6u) << line;
        // Counted from the right, because the font type earlier in the row can be several words
        // and shifts the columns from the left. With nine words in a row, the flag is the one at
        // index 4.
        EXPECT_EQ(columns[columns.size() - 5], "yes") << "fonte não embutida: " << line;
        ++fontLines;
    }
    // Without a minimum, an empty font table would pass, as the loop would have had nothing to
    // check.
    EXPECT_GE(fontLines, 2) << fonts;  // regular and bold at least
}

// Reads the size from the PNG header without decoding the picture. After the 8-byte signature and
// the 8 bytes that open the first chunk come width and height, four bytes each, highest first: 00
// 00 03 3B is 827. A string too short for this makes at() throw.
std::pair<int, int> pngSize(const std::string& png) {
    // The cast to unsigned matters where char is signed: a byte of 0x80 or more would turn
    // negative and spoil the combined number.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(png.at(at)); };
    return {byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19),
            byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23)};
}

TEST_F(RenderedSample, PageImagesHaveThePageSizeAtTheResolutionAsked) {
    const PreparedReport prepared =
        prepareReport(loadTemplate(kSample, "DACTE"), sampleData(manyNotes(6)));
    // Pixels are millimetres / 25.4 * dpi, rounded to the nearest: 297 mm give 1169.3 at 100 dpi,
    // so 1169, and 584.6 at 50 dpi, so 585.
    EXPECT_EQ(pngSize(renderPageImage(prepared, 0, 100)), std::make_pair(827, 1169));
    EXPECT_EQ(pngSize(renderPageImage(prepared, 0, 50)), std::make_pair(413, 585));
    // Page indexes start at 0 and six notes fill a single page, so 1 is already out of range. More
    // notes could add a page and make this call succeed.
    EXPECT_THROW(renderPageImage(prepared, 1, 100), ReportError);

    // Kept for a person to look at.
    const std::filesystem::path artefact =
        std::filesystem::path(QV_BINARY_DIR) / "artefacts" / "output" / "amostra.png";
    std::filesystem::create_directories(artefact.parent_path());
    writePageImage(prepared, 0, 150, artefact.string());
    EXPECT_EQ(pngSize(testing_support::lerArquivo(artefact)), std::make_pair(1240, 1754));
}

// The colour (0xRRGGBB) at a point of a page rendered at 100 dpi.
uint32_t colourAt(const PreparedReport& prepared, double xMillimetres, double yMillimetres) {
    // Cairo asks for the PNG in pieces, so the reader keeps the position reached between calls.
    struct Reader {
        std::string bytes;
        std::size_t at = 0;
    } reader{renderPageImage(prepared, 0, 100)};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* self = static_cast<Reader*>(closure);
            std::memcpy(data, self->bytes.data() + self->at, length);
            self->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    // The factor matches the 100 dpi of the rendering above, so the two must change together. The
    // fraction is dropped: 17 mm is 66.9, so column 66.
    const int x = static_cast<int>(xMillimetres / 25.4 * 100);
    const int y = static_cast<int>(yMillimetres / 25.4 * 100);
    uint32_t value = 0;
    // Rows may be padded, so the row offset uses the stride, not width times 4. Copying into a
    // uint32_t gives cairo's native-order pixel as a number, with red above green above blue on
    // any byte order.
    std::memcpy(
        &value,
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4,
        4);
    cairo_surface_destroy(surface);
    // The top byte is alpha or unused and would upset the comparison with a plain colour.
    return value & 0xFFFFFF;
}

TEST_F(RenderedSample, PictureFromAFieldLandsInItsBox) {
    const PreparedReport prepared =
        prepareReport(loadTemplate(kSample, "DACTE"), sampleData({{"A", 1, 1}}));
    // The logo box: left margin 7 mm, below the 14 mm title at the 7 mm top margin, 20 mm wide.
    EXPECT_EQ(colourAt(prepared, 17, 31), 0xFF0000u);
    // This point guards against a picture that is drawn too large or floods the page with red.
    EXPECT_EQ(colourAt(prepared, 40, 60), 0xFFFFFFu);  // blank paper elsewhere
}

TEST_F(RenderedSample, LaterObjectsAreDrawnOverEarlierOnes) {
    // The blue box sits lower but is written first: the red one, written later, covers it.
    const std::string xml = R"(<report><page margins="0 0 0 0"/><band height="40">
        <rect x="0" y="10" width="30" height="20" fill="#0000FF" line-width="0"/>
        <rect x="0" y="0" width="30" height="20" fill="#FF0000" line-width="0"/>
        <rect x="0" y="32" width="30" height="5" radius="2" fill="#00FF00" line-width="0"/>
        </band></report>)";
    const PreparedReport prepared = prepareReport(loadTemplate(xml, "DACTE"), {});
    // Blue covers 10 to 30 mm and red 0 to 20, so both lie under this point. If objects were drawn
    // by position instead of in written order, blue would win here.
    EXPECT_EQ(colourAt(prepared, 15, 15), 0xFF0000u);
    EXPECT_EQ(colourAt(prepared, 15, 25), 0x0000FFu);
    EXPECT_EQ(colourAt(prepared, 15, 35), 0x00FF00u);
    // The corner circle has its centre at (2, 34) and a radius of 2 mm. This point is about 2.5 mm
    // away from it, so it stays white, whereas a square corner would be green.
    EXPECT_EQ(colourAt(prepared, 0.2, 32.2), 0xFFFFFFu);  // outside the rounded corner
}

TEST_F(RenderedSample, BarcodeReadsBackAsTheAccessKey) {
    const PreparedReport prepared =
        prepareReport(loadTemplate(kSample, "DACTE"), sampleData({{"A", 1, 1}}));
    const std::string png = pasta_.str() + "/pagina.png";
    writePageImage(prepared, 0, 300, png);
    // Comparing the whole output, with its one line break, also shows that no second barcode was
    // read from the page.
    EXPECT_EQ(report_oracle::barcodes(png), std::string(kKey) + "\n");
}

TEST_F(RenderedSample, ABarcodeValueThatIsNotPairsOfDigitsIsRefused) {
    DataSources data = sampleData({{"A", 1, 1}});
    // 43 digits, one short of the full key, so the last digit has no partner.
    data.find("Identificacao")
        ->set(0, "Id", std::string("3526121234567800019057001000001234100001234"));
    EXPECT_THROW(prepareReport(loadTemplate(kSample, "DACTE"), data), ReportError);
    // Here the full key has a prefix with letters in front, so the value is refused although all
    // its digits are there.
    data.find("Identificacao")
        ->set(0, "Id", std::string("CTe35261212345678000190570010000012341000012345"));
    EXPECT_THROW(prepareReport(loadTemplate(kSample, "DACTE"), data), ReportError);
}

TEST_F(RenderedSample, MissingDataAndPicturesAreErrorsNamingThem) {
    DataSources data = sampleData({{"A", 1, 1}});
    DataSources withoutNotes;
    // Only Emitente is supplied, so the layout refers to datasets that do not exist. The error
    // must name the layout file, which tells the reader which report asked for them.
    withoutNotes.add(*data.find("Emitente"));
    try {
        prepareReport(loadTemplate(kSample, "DACTE"), withoutNotes);
        FAIL() << "sem erro";
    } catch (const ReportError& error) {
        EXPECT_NE(std::string(error.what()).find("amostra.fr3"), std::string::npos) << error.what();
    }
    const std::string xml =
        R"(<report><band height="10"><image width="10" height="10" file="/nao/existe/logo.png"/></band></report>)";
    try {
        prepareReport(loadTemplate(xml, "DACTE"), data);
        FAIL() << "sem erro";
    } catch (const ReportError& error) {
        EXPECT_EQ(std::string(error.what()), "A imagem /nao/existe/logo.png não foi encontrada.");
    }
    // Done last, because it spoils the shared data. Everything else in it is still complete, so
    // only the picture can raise the error.
    data.find("Parametros")->set(0, "Logo", std::string("não é PNG"));
    EXPECT_THROW(prepareReport(loadTemplate(kSample, "DACTE"), data), ReportError);
}

TEST_F(RenderedSample, AnUnwritablePdfNamesTheFileAndLeavesNoHalfFile) {
    const PreparedReport prepared =
        prepareReport(loadTemplate(kSample, "DACTE"), sampleData({{"A", 1, 1}}));
    const std::string missingFolder = pasta_.str() + "/nao-existe/x-cte.pdf";
    try {
        // The folder does not exist and must not be created: the count below would find it next to
        // the good PDF.
        exportPdf(prepared, missingFolder, {});
        FAIL() << "sem erro";
    } catch (const ReportError& error) {
        EXPECT_NE(std::string(error.what()).find(missingFolder), std::string::npos) << error.what();
    }
    const std::string path = pasta_.str() + "/x-cte.pdf";
    exportPdf(prepared, path, {});
    // Counts what both exports left in the test's folder, so leftovers of the failed one show up
    // as well.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(pasta_.caminho())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // the PDF alone, no temporary file left beside it
    EXPECT_EQ(testing_support::lerArquivo(path).rfind("%PDF-", 0), 0u);
}

// CUPS_SERVER must be set before the printing call, and it stays set for tests that run later in
// the same process. The layout and data are valid, so the report is ready and only the printer's
// name can fail.
TEST(Printing, AnUnknownPrinterIsAClearError) {
    // No print server here: point CUPS at a socket that does not exist.
    ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    const PreparedReport prepared =
        prepareReport(loadTemplate(kSample, "DACTE"), sampleData({{"A", 1, 1}}));
    try {
        printReport(prepared, "IMPRESSORA_QUE_NAO_EXISTE", 2, "DACTE");
        FAIL() << "sem erro";
    } catch (const ReportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Impressora \"IMPRESSORA_QUE_NAO_EXISTE\" não encontrada.");
    }
}

}  // namespace
}  // namespace report
