// Writing the demo company's road CT-e with the writer, against libxml2 parsing the same text
// into a DOM. Prints both medians and their ratio (the target: writing takes less time).

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <map>
#include <string>

#include <fmt/format.h>

#include "../tests/support/cte_exemplos.h"
#include "cte/xml/cte_writer.h"
#include "median_reporter.h"

namespace {

cte::model::CTe& documento() {
    static cte::model::CTe cte = cte_exemplos::cteRodoviarioProcessado();
    return cte;
}

std::string textoEscrito() {
    cte::xml::CTeW escritor(documento());
    escritor.GerarXml();
    return escritor.gerador.ArquivoFormatoXML;
}

void BM_EscreverCTe(benchmark::State& state) {
    for (auto _ : state) {
        cte::xml::CTeW escritor(documento());
        escritor.GerarXml();
        benchmark::DoNotOptimize(escritor.gerador.ArquivoFormatoXML.data());
    }
}
BENCHMARK(BM_EscreverCTe)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_LibxmlDom(benchmark::State& state) {
    const std::string texto = textoEscrito();
    for (auto _ : state) {
        xmlDocPtr dom = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "cte.xml",
                                      nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(dom);
        xmlFreeDoc(dom);
    }
}
BENCHMARK(BM_LibxmlDom)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, double> medianas = runBenchmarks(argc, argv);
    const auto escrita = medianas.find("BM_EscreverCTe");
    const auto dom = medianas.find("BM_LibxmlDom");
    if (escrita != medianas.end() && dom != medianas.end()) {
        fmt::print("writer {:.1f} us, libxml2 DOM {:.1f} us, ratio {:.2f}x (target above 1x)\n",
                   escrita->second * 1e6, dom->second * 1e6, dom->second / escrita->second);
    }
    xmlCleanupParser();
    return 0;
}
