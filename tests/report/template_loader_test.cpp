// Loading report templates: found whatever the case, encodings, faults named by line.
#include "report/template_loader.h"

#include <gtest/gtest.h>

#include "report/report_error.h"
#include "support/temp_dir.h"

namespace report {
namespace {

using testing_support::gravarArquivo;
using testing_support::PastaTemporaria;

// A single band holding one text, with no XML declaration. It serves both as file content and as a
// template passed directly, so the tests that use it expect one band in the body and "Olá" as its
// first object. The accented letter also shows that undeclared input is read as UTF-8.
constexpr const char* kMinimal = R"(<report><band height="5"><text>Olá</text></band></report>)";

// Turns a failed load into its message so that tests can compare text. Only ReportError is caught;
// another exception type escapes and fails the test. A load that succeeds gives "(sem erro)",
// which matches none of the expected messages and so shows up clearly in the failure output.
std::string errorOf(const std::string& fastFile, const char* documentName = "DACTE") {
    try {
        loadTemplate(fastFile, documentName);
    } catch (const ReportError& error) {
        return error.what();
    }
    return "(sem erro)";
}

TEST(TemplateLoading, BlankPathGivesTheRendererTextForEachDocument) {
    EXPECT_EQ(errorOf(""), "Caminho do arquivo de impressão do DACTE não assinalado.");
    // Three spaces count as blank, just like the empty string. The document name goes into the
    // sentence as given, and the article "do" before it does not change.
    EXPECT_EQ(errorOf("   ", "EVENTO"),
              "Caminho do arquivo de impressão do EVENTO não assinalado.");
    EXPECT_EQ(errorOf("", "INUTILIZAÇÃO"),
              "Caminho do arquivo de impressão do INUTILIZAÇÃO não assinalado.");
}

TEST(TemplateLoading, MissingFileIsInvalidWithItsPath) {
    PastaTemporaria pasta;
    // The path ends in .fr3, so it is taken as a file name rather than as template text. Neither
    // the Report folder nor the file exists in the new temporary folder.
    const std::string path = pasta.str() + "/Report/DACTE_3_02.fr3";
    EXPECT_EQ(errorOf(path), "Caminho do arquivo de impressão do DACTE \"" + path + "\" inválido.");
}

// One file content and how the resulting message must begin. expectedStart has to contain "{}",
// because the test replaces that mark with the real path; without it, find gives npos and replace
// throws.
struct ForeignCase {
    const char* description;
    const char* content;
    const char* expectedStart;  // after the file's path
};

TEST(TemplateLoading, FilesOfAnotherKindNameTheFile) {
    const ForeignCase cases[] = {
        {"FastReport",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.9\">"
         "<TfrxReportPage Name=\"Page1\"/></TfrxReport>",
         "O arquivo {} é um modelo do FastReport"},
        {"not XML", "PK\x03\x04 binary",
         "Caminho do arquivo de impressão do DACTE \"{}\" inválido."},
        {"other XML", "<?xml version=\"1.0\"?><html/>",
         "Caminho do arquivo de impressão do DACTE \"{}\" inválido."},
        {"empty", "", "Caminho do arquivo de impressão do DACTE \"{}\" inválido."},
    };
    PastaTemporaria pasta;
    for (const ForeignCase& item : cases) {
        const std::string path = pasta.str() + "/modelo.fr3";
        gravarArquivo(path, item.content);
        std::string expected = item.expectedStart;
        expected.replace(expected.find("{}"), 2, path);
        const std::string message = errorOf(path);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check. The FastReport message may therefore go on after the expected part, and a
        // mismatch gives npos instead of 0.
        EXPECT_EQ(message.rfind(expected, 0), 0u) << item.description << ": " << message;
    }
}

TEST(TemplateLoading, FileIsFoundWhateverTheCaseOfTheNameAndOfTheEnding) {
    PastaTemporaria pasta;
    gravarArquivo(pasta.caminho() / "Report" / "DACTE_3_02.fr3", kMinimal);
    // The folder, the file name and the ending all differ in case from what was written, so on a
    // case-sensitive file system the loader has to match the folder as well as the name.
    const Template loaded = loadTemplate(pasta.str() + "/report/dacte_3_02.FR3", "DACTE");
    ASSERT_EQ(loaded.body.size(), 1u);
    EXPECT_EQ(loaded.body.front().objects.front().content, "Olá");
}

TEST(TemplateLoading, AValueNotEndingInFr3IsTheTemplateItself) {
    // The ending decides how the argument is read: this one ends in "</report>", so it is parsed
    // directly and no file is needed.
    const Template loaded = loadTemplate(kMinimal, "DACTE");
    ASSERT_EQ(loaded.body.size(), 1u);
    EXPECT_EQ(loaded.body.front().objects.front().content, "Olá");
    // Not XML and not a file name: the text fails as a template, it is never opened as a path.
    EXPECT_NE(errorOf("/etc/passwd").find("não é um modelo de impressão"), std::string::npos);
}

// A template given as text and a fragment its error message must contain. A fragment is enough
// because the wording around it is not under test here.
struct FaultCase {
    const char* xml;
    const char* expected;
};

TEST(TemplateLoading, FaultsInsideOurTemplatesNameTheLine) {
    const FaultCase cases[] = {
        {"<report>\n<band heigth=\"5\"/>\n</report>",
         "tem um erro na linha 2: o elemento <band> não aceita o atributo \"heigth\""},
        {"<report>\n<band>\n<text size=\"dez\"/></band></report>",
         "linha 3: o atributo size=\"dez\" não é um número"},
        {"<report><band>\n\n<text>[Ds.\"Campo]</text></band></report>", "linha 3: aspas"},
        {"<report><data height=\"4\"/></report>", "precisa do atributo dataset"},
        {"<report><tabela/></report>", "elemento <tabela> desconhecido"},
        {"<report><band><image x=\"0\"/></band></report>", "um, e só um, dos atributos"},
        {"<report><page margins=\"200 0 200 0\"/></report>", "não deixam espaço"},
        {"<report><band><text align=\"meio\"/></band></report>",
         "align=\"meio\" deve ser um de: left, center, right, justify"},
        {"<report>\n<band>\n<text>sem fim</band></report>", "malformado na linha 3"},
    };
    for (const FaultCase& item : cases) {
        const std::string message = errorOf(item.xml);
        EXPECT_NE(message.find(item.expected), std::string::npos) << message;
    }
}

TEST(TemplateLoading, FilesInTheEncodingTheyDeclareReadAsUtf8) {
    PastaTemporaria pasta;
    const std::string path = pasta.str() + "/latin1.fr3";
    // C7 and D5 are Ç and Õ in ISO-8859-1. The literal is split after D5 because a hex escape
    // takes every hex digit that follows, so the E of "ES" would otherwise become part of the
    // escape.
    gravarArquivo(path,
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                  "<report><band><text>OBSERVA\xC7\xD5"
                  "ES</text></band></report>");
    EXPECT_EQ(loadTemplate(path, "DACTE").body.front().objects.front().content, "OBSERVAÇÕES");
}

TEST(TemplateParsing, ContentLinesAreTrimmedUnlessPreserved) {
    // In the first text every line loses its outer spaces and the blank first and last lines
    // disappear, but the break between the two remaining lines stays. With xml:space="preserve"
    // the two leading spaces and the inner run of five survive.
    const Template loaded = loadTemplate(
        "<report><band>\n"
        "  <text>\n     DECLARO QUE RECEBI\n     OS VOLUMES   \n  </text>\n"
        "  <text xml:space=\"preserve\">  TIPO     NÚM</text>\n"
        "</band></report>",
        "DACTE");
    EXPECT_EQ(loaded.body.front().objects[0].content, "DECLARO QUE RECEBI\nOS VOLUMES");
    EXPECT_EQ(loaded.body.front().objects[1].content, "  TIPO     NÚM");
}

TEST(TemplateParsing, HideAndHeightByNameReachNestedBands) {
    Template loaded = loadTemplate(
        "<report><data dataset=\"D\" name=\"DetailData1\"><child name=\"ChildJustificativa\" "
        "height=\"9\"><text name=\"JustTit\"/></child></data></report>",
        "EVENTO");
    // Names match whatever the case, and the search goes down through the data band to a text in
    // its child band. Height 0 replaces the 9 read from the template.
    loaded.hide("justtit");
    loaded.hide("DetailData1");
    loaded.setBandHeight("ChildJustificativa", 0);
    const Band& data = loaded.body.front();
    EXPECT_FALSE(data.visible);
    EXPECT_FALSE(data.children.front().objects.front().visible);
    EXPECT_EQ(data.children.front().height, 0);
    // A name the template does not have is an error instead of being ignored, so a misspelt name
    // cannot pass unnoticed.
    EXPECT_THROW(loaded.hide("ShapeJust"), ReportError);
}

}  // namespace
}  // namespace report
