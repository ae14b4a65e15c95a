#pragma once

// Reads rendered PDFs and pictures back with independent tools (poppler's pdftotext, pdfinfo
// and pdffonts, zbar's zbarimg), so the tests judge what a reader of the file would see.

#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace report_oracle {

struct Word {
    int page = 0;              // from 1
    double left = 0, top = 0;  // points from the page's top-left corner
    std::string text;
};

inline std::string run(const std::string& program, const std::vector<std::string>& args) {
    const testing_support::Saida saida = testing_support::executarPrograma(program, args);
    return saida.status == 0 ? saida.out : "(falhou: " + saida.err + ")";
}

// The text as a reader copies it, pages separated by form feeds.
inline std::string layoutText(const std::string& pdf) {
    return run("/usr/bin/pdftotext", {"-layout", pdf, "-"});
}

inline std::vector<Word> words(const std::string& pdf) {
    const std::string html = run("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
    std::vector<Word> result;
    int page = 0;
    const std::regex token(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), token);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[0].str() == "<page ") {
            ++page;
            continue;
        }
        result.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    }
    return result;
}

inline std::vector<Word> find(const std::vector<Word>& all, const std::string& text) {
    std::vector<Word> found;
    for (const Word& word : all) {
        if (word.text == text) {
            found.push_back(word);
        }
    }
    return found;
}

// "Title: ..." and the other lines of pdfinfo.
inline std::string info(const std::string& pdf) {
    return run("/usr/bin/pdfinfo", {pdf});
}
inline std::string fonts(const std::string& pdf) {
    return run("/usr/bin/pdffonts", {pdf});
}

// The values of the barcodes zbarimg finds in a picture, one a line.
inline std::string barcodes(const std::string& png) {
    return run("/usr/bin/zbarimg", {"--quiet", "--raw", png});
}

}  // namespace report_oracle
