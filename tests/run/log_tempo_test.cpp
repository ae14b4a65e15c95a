// The timing log: lines, intervals and markers, and the summary shown only with logtempo.
#include "run/log_tempo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RelogioManual;

// Drives the timing log with a manual clock, so that every printed time can be worked out in
// advance. A log is started with ZeraTempoLogGeral, fed with AdicionaTempoLog as the clock moves
// on, and closed by an empty text or "*FIM*", which returns the summary. Each test starts its
// clock at the fixed hour given here.
platform::TDateTime dezHoras() {
    return platform::encodeDateTime({2026, 12, 14, 10, 0, 0, 0});
}

// Splits at the carriage return alone, which is what ends a line in the log. A leading one gives
// an empty first element.
std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> resultado;
    std::stringstream fluxo(texto);
    std::string linha;
    while (std::getline(fluxo, linha, '\r')) {
        resultado.push_back(linha);
    }
    return resultado;
}

TEST(LogTempo, LinhasIntervalosEMarcadores) {
    RelogioManual relogio(dezHoras());
    run::LogTempo log(relogio, "\\QV\\FIRMA01", nullptr);
    log.ZeraTempoLogGeral("Log Tempo");

    struct Passo {
        double ms;
        const char* texto;
    };
    // The first bracket of a line is the total and the second the time since the last call, even
    // one that left no line: B shows 00:030 in all (10 + 20) but 00:020 for itself. The total
    // shows seconds within the minute, so 102135 ms after F reads 42:135.
    const Passo passos[] = {
        {10, "curto demais"},  // under 17.28 ms: no line
        {20, "B"},             // "ss:zzz" interval, no marker
        {5, "marca="},         // short, but ends with '='
        {40, "C"},             // over 34.56 ms
        {60, "D"},             // over 51.84 ms
        {2000, "E"},           // over 0.864 s
        {100000, "F"},         // over 86.4 s: the full time
    };
    for (const auto& passo : passos) {
        relogio.avancarMs(passo.ms);
        log.AdicionaTempoLog(passo.texto);
    }

    const std::vector<std::string> esperado = {
        "",
        "(00:000 ) 10:00:00:000 > (0:00:000)  - Log Tempo=",
        "(00:030 ) 10:00:00:030 > (00:020)  - B",
        "(00:035 ) 10:00:00:035 > (005)  - marca=",
        "(00:075 ) 10:00:00:075 > (00:040)  - C<<----",
        "(00:135 ) 10:00:00:135 > (00:060)  - D<<<----",
        "(02:135 ) 10:00:02:135 > (02:000)  - E<<<<----",
        "(42:135 ) 10:01:42:135 > (00:01:40:000)  - F<<<<----",
    };
    EXPECT_EQ(linhas(log.sMsgLogTempoGeral), esperado);
}

// The summary is returned either way; vgbExibeLog decides only whether the callback gets it too.
TEST(LogTempo, ResumoComTotalEMostradoSoComLogtempo) {
    for (const bool exibe : {false, true}) {
        RelogioManual relogio(dezHoras());
        std::vector<std::string> mostrados;
        run::LogTempo log(relogio, "\\QV\\FIRMA01",
                          [&](const std::string& resumo) { mostrados.push_back(resumo); });
        log.vgbExibeLog = exibe;
        log.ZeraTempoLogGeral("Log Tempo");
        relogio.avancarMs(1500);
        log.AdicionaTempoLog("Passo");
        relogio.avancarMs(250);
        // An empty text closes the log: the total is 1500 + 250 = 1750 ms, shown as 01:750, and
        // the collected text is emptied.
        const std::string resumo = log.AdicionaTempoLog("");

        EXPECT_NE(resumo.find("\r\r(01:750 ) 00:00:00:250 > (00:00:00:250)  -  Final ----->>>\r"),
                  std::string::npos)
            << resumo;
        EXPECT_NE(resumo.find("\r01:750 - Tempo Total Execução em segundos "), std::string::npos);
        EXPECT_TRUE(log.sMsgLogTempoGeral.empty());
        EXPECT_EQ(mostrados.size(), exibe ? 1u : 0u);
    }
}

// The timing file goes to the folder it is given; with none (the program never sets one) it is
// not written at all, least of all at the root of the file system.
TEST(LogTempo, ArquivoSoNaPastaDada) {
    namespace fs = std::filesystem;
    // Noted beforehand, so that a folder already on the machine does not make the last check fail.
    const bool raizTinha = fs::exists("/logTempo");
    const testing_support::PastaTemporaria pasta;
    RelogioManual relogio(dezHoras());
    run::LogTempo comPasta(relogio, "1", nullptr);
    comPasta.ParametroEmpresa = pasta.str();
    // Gives the file its name: the line goes to logTempo/nota.txt under the folder above.
    comPasta.ParametroNota = "nota";
    comPasta.ZeraTempoLogGeral("Log Tempo");
    EXPECT_TRUE(fs::exists(pasta.caminho() / "logTempo" / "nota.txt"));

    run::LogTempo semPasta(relogio, "1", nullptr);
    semPasta.ZeraTempoLogGeral("Log Tempo");
    relogio.avancarMs(100);
    semPasta.AdicionaTempoLog("Fim");
    if (!raizTinha) {
        EXPECT_FALSE(fs::exists("/logTempo"));
    }
}

TEST(LogTempo, FimTambemProduzResumo) {
    RelogioManual relogio(dezHoras());
    run::LogTempo log(relogio, "", nullptr);
    log.ZeraTempoLogGeral("Log Tempo");
    EXPECT_NE(log.AdicionaTempoLog("*FIM*").find("Final ----->>>"), std::string::npos);
}

}  // namespace
