// LogCTe.txt: three-line Windows-1252 entries, only when enabled, existing file kept.
#include "run/log_eventos.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

using testing_support::lerArquivo;

// Checks the event log byte for byte, with a clock moved by hand. Each GravaLogCTe adds a date
// line, an event line and a line holding one space to CTe/LogCTe/LogCTe.txt under the company
// folder. The second constructor argument switches the log on, and a file that already exists
// settles the folder spelling and the encoding of what is added.
class LogEventosTest : public ::testing::Test {
  protected:
    testing_support::PastaTemporaria pasta;
    testing_support::RelogioManual relogio{platform::encodeDateTime({2026, 12, 14, 9, 5, 7, 0})};
    std::filesystem::path arquivo() const { return pasta.caminho() / "CTe/LogCTe/LogCTe.txt"; }
};

TEST_F(LogEventosTest, EntradaDeTresLinhasEmWindows1252) {
    run::LogEventos log(pasta.str(), "s", relogio);
    log.GravaLogCTe("Transmitindo o XML");
    // 61 seconds carry into the minutes: 09:05:07 becomes 09:06:08.
    relogio.avancarMs(61000);
    log.GravaLogCTe("Gravando os dados do XML já autorizado");
    EXPECT_EQ(lerArquivo(arquivo()),
              " Data: 14/12/2026 09:05:07\r\n Evento: Transmitindo o XML\r\n \r\n"
              " Data: 14/12/2026 09:06:08\r\n"
              " Evento: Gravando os dados do XML j\xE1 autorizado\r\n \r\n");
}

TEST_F(LogEventosTest, DesligadoNaoCriaPastaNemArquivo) {
    // "SIM" leaves the log off although it starts with S; the other tests switch it on with a
    // single "s" or "S".
    for (const char* valor : {"N", "", "SIM"}) {
        run::LogEventos(pasta.str(), valor, relogio).GravaLogCTe("Criando o XML");
        EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "CTe")) << valor;
    }
}

TEST_F(LogEventosTest, ArquivoExistenteMantemConteudoECodificacao) {
    // A file that another tool left without a final line break, saved as UTF-8 with BOM.
    testing_support::gravarArquivo(arquivo(), "\xEF\xBB\xBF Evento: anterior");
    // The unfinished last line first gets its line break. The BOM then makes the accented letter
    // two bytes, C3 A1, where a new file gets the single byte E1.
    run::LogEventos(pasta.str(), "S", relogio).GravaLogCTe("Consulta realizada já");
    EXPECT_EQ(lerArquivo(arquivo()),
              "\xEF\xBB\xBF Evento: anterior\r\n Data: 14/12/2026 09:05:07\r\n"
              " Evento: Consulta realizada j\xC3\xA1\r\n \r\n");
}

TEST_F(LogEventosTest, PastaExistenteEmOutraCaixaEReaproveitada) {
    std::filesystem::create_directories(pasta.caminho() / "cte/logcte");
    run::LogEventos(pasta.str(), "S", relogio).GravaLogCTe("XML enviado");
    // The folder is matched whatever its case, so no second CTe tree appears beside it on a
    // case-sensitive file system.
    EXPECT_TRUE(std::filesystem::exists(pasta.caminho() / "cte/logcte/LogCTe.txt"));
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "CTe"));
}

}  // namespace
