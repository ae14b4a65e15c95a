// Writing one CT-e of the demo carrier and reading it back, against libxml2 parsing the same
// text into a tree (xmlReadMemory). Prints the medians and both ratios (the target: each below
// 1). Loading through the document list (splitting the text, checking its encoding) is shown
// beside them.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include <fmt/format.h>

#include "../tests/support/cte_exemplos.h"
#include "cte/model/conhecimentos.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/cte_writer.h"
#include "median_reporter.h"

namespace {

const cte::model::CTe& documento() {
    static const cte::model::CTe cte = cte_exemplos::cteRodoviarioProcessado();
    return cte;
}

const std::string& texto() {
    static const std::string xml = [] {
        cte::model::CTe cte = documento();
        cte::xml::CTeW escritor(cte);
        escritor.GerarXml();
        return escritor.gerador.ArquivoFormatoXML;
    }();
    return xml;
}

void escrever(benchmark::State& state) {
    cte::model::CTe cte = documento();
    for (auto _ : state) {
        cte::xml::CTeW escritor(cte);
        escritor.GerarXml();
        benchmark::DoNotOptimize(escritor.gerador.ArquivoFormatoXML.data());
    }
}
BENCHMARK(escrever)->Repetitions(9);

void ler(benchmark::State& state) {
    for (auto _ : state) {
        cte::model::Conhecimento conhecimento;
        cte::xml::LerXML(conhecimento, texto());
        benchmark::DoNotOptimize(conhecimento.CTe.ide.nCT);
    }
}
BENCHMARK(ler)->Repetitions(9);

void carregarLista(benchmark::State& state) {
    for (auto _ : state) {
        cte::model::Conhecimentos lista;
        cte::xml::LoadFromString(lista, texto());
        benchmark::DoNotOptimize(lista.Count());
    }
}
BENCHMARK(carregarLista)->Repetitions(9);

void libxml2(benchmark::State& state) {
    for (auto _ : state) {
        xmlDoc* arvore = xmlReadMemory(texto().data(), static_cast<int>(texto().size()), nullptr,
                                       nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(arvore);
        xmlFreeDoc(arvore);
    }
}
BENCHMARK(libxml2)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
    auto medians = runBenchmarks(argc, argv);          // a benchmark filtered out reads as 0
    const double escrita = medians["escrever"] * 1e6;  // microseconds
    const double leitura = medians["ler"] * 1e6;
    const double carga = medians["carregarLista"] * 1e6;
    const double arvore = medians["libxml2"] * 1e6;
    if (arvore > 0) {
        fmt::print(
            "\nCT-e of {} bytes: libxml2 xmlReadMemory {:.1f} us\n"
            "  write {:.1f} us: {:.2f}x libxml2 (target below 1)\n"
            "  read back {:.1f} us: {:.2f}x libxml2 (target below 1)\n"
            "  load through the list {:.1f} us: {:.2f}x libxml2\n",
            texto().size(), arvore, escrita, escrita / arvore, leitura, leitura / arvore, carga,
            carga / arvore);
    }
    return 0;
}
