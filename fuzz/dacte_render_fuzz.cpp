// DACTE rendering of odd field contents: texts of any bytes and length, odd numbers and list
// sizes in a stored CT-e either print to a PDF or fail with ReportError, never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cte/model/conhecimentos.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "dacte/dacte_fr.h"
#include "dacte/modelos_dacte.h"
#include "platform/date_time.h"
#include "report/pdf_export.h"
#include "report/report_error.h"

namespace {

namespace fs = std::filesystem;
using namespace cte::model;

const fs::path& pasta() {
    static const fs::path criada = [] {
        fs::path p = fs::temp_directory_path() / ("dacte-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        for (const dacte::ModeloEmbutido& modelo : dacte::modelosDACTE()) {
            std::ofstream(p / std::string(modelo.nome), std::ios::binary) << modelo.texto;
        }
        return p;
    }();
    return criada;
}

const CTe& base() {
    static const CTe lido = [] {
        std::ifstream entrada(
            fs::path(QV_SOURCE_DIR) / "tests/cte/xml/fixtures/cte_rodoviario_assinado.xml",
            std::ios::binary);
        const std::string texto{std::istreambuf_iterator<char>(entrada), {}};
        Conhecimentos lista;
        cte::xml::LoadFromString(lista, texto);
        return lista[0].CTe;
    }();
    return lido;
}

// The input cut into texts at each NUL byte.
std::vector<std::string> textos(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> partes(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            partes.emplace_back();
        } else {
            partes.back() += static_cast<char>(data[i]);
        }
    }
    return partes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static const platform::SystemClock relogio;
    const std::vector<std::string> t = textos(data + 2, size - 2);
    const auto texto = [&](std::size_t i) { return t[i % t.size()]; };
    CTe cte = base();
    cte.emit.xNome = texto(0);
    cte.emit.xFant = texto(1);
    cte.rem.xNome = texto(2);
    cte.dest.xNome = texto(3);
    cte.compl_.xObs = texto(4);
    cte.ide.xMunIni = texto(5);
    cte.ide.natOp = texto(6);
    cte.rem.enderReme.xLgr = texto(7);
    cte.infCTeNorm.infCarga.proPred = texto(8);
    cte.ide.nCT = static_cast<int>(data[0]) * 7919 * (data[1] & 0x7F);
    for (std::size_t i = 0; i < data[1] % 40; ++i) {
        cte.vPrest.Comp.Add() = {
            .xNome = texto(9 + i),
            .vComp = Currency::fromInteger(static_cast<std::int64_t>(i) * 1000003)};
        cte.infCTeNorm.infDoc.infNF.Add().nDoc = texto(i);
    }
    if ((data[0] & 1) != 0) {
        cte.compl_.ObsCont.Add() = {.xCampo = texto(10), .xTexto = texto(11)};
    }
    const auto& modelos = dacte::modelosDACTE();
    dacte::CTeDACTEFR renderizador(relogio);
    renderizador.FastFile =
        (pasta() / std::string(modelos[data[0] % modelos.size()].nome)).string();
    renderizador.Usuario = texto(12);
    renderizador.Sistema = "QV";
    try {
        const report::PreparedReport paginas = renderizador.GetPreparedReport(&cte);
        report::exportPdf(paginas, (pasta() / "dacte.pdf").string(), {"t", "t", "t", "t", "t"});
    } catch (const report::ReportError&) {
    }
    return 0;
}
