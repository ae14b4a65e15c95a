// Reading VeroviRI.ini: defaults written back, a blank serial asks for the certificate.
#include "run/configuracao.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using testing_support::gravarArquivo;
using testing_support::lerArquivo;

// Writes the company's VeroviRI.ini and the shared QVTALP.ini into a temporary drive, has
// LerConfiguracao read them, and checks both what it returns and what it leaves in the files. The
// files go first, since reading also writes: missing or blank keys that have a default are filled
// in on disk. The database engine comes back in contexto and the rest in the returned
// Configuracao. Bad values must stop the reading with a message that names the key.
class ConfiguracaoTest : public ::testing::Test {
  protected:
    // Declared before contexto, which is derived from its path during initialisation.
    testing_support::PastaTemporaria unidade;
    run::ContextoExecucao contexto =
        run::derivarContexto({"\\QV\\FIRMA01", "1", "1", "1"}, unidade.str(), "/opt/QV/CTE/");
    std::filesystem::path verovi() const { return unidade.caminho() / "QV/FIRMA01/VeroviRI.ini"; }
    std::filesystem::path qvtalp() const { return unidade.caminho() / "QV/QVTALP.ini"; }
};

// With the serial present the certificate is not asked for, so a null callback will do.
TEST_F(ConfiguracaoTest, ArquivoSoComSerieRecebeTodosOsPadroes) {
    gravarArquivo(verovi(), "[CERTIFICADO]\r\nSerieCertificado=1A2B3C\r\n");
    gravarArquivo(qvtalp(), "[GERAL]\r\nBDCS=1\r\n");
    const run::Configuracao c = run::LerConfiguracao(contexto, nullptr);

    // Compares the whole file, so the order of keys, the CRLF line ends and the blank line before
    // each new section all count. The missing key of an existing section is added inside that
    // section.
    EXPECT_EQ(lerArquivo(verovi()),
              "[CERTIFICADO]\r\nSerieCertificado=1A2B3C\r\nAvisoVencCertificado=15\r\n"
              "\r\n[CTe]\r\natualizado=\r\ngravarLogCTe=N\r\nNumCopias=1\r\n"
              "ExibirDadosAutorizacao=\r\nExibirNomeFantasiaDacte=N\r\nOBS_CPG=N\r\n"
              "visualizaStatus=\r\nDacteMeiaFolha=N\r\nSSLType=0\r\n"
              "\r\n[PROXY]\r\nHOST=\r\nUSUARIO=\r\nSENHA=\r\nPORTA=\r\n"
              "\r\n[NFE]\r\nemailBackUP=\r\n");
    EXPECT_EQ(lerArquivo(qvtalp()), "[GERAL]\r\nBDCS=1\r\nDIRSERVIDOR=\r\n");
    EXPECT_EQ(c.SerieCertificado, "1A2B3C");
    EXPECT_EQ(c.AvisoVencCertificado, 15);
    EXPECT_EQ(c.NumCopias, "1");
    // Blank by default and absent from the text above: this key is read but not written back.
    EXPECT_EQ(c.DiretorioXML, "");
    // BDCS=1 shows up in the context that was passed in, not in the returned configuration.
    EXPECT_EQ(contexto.BancoDados, db::Banco::Firebird);
    EXPECT_FALSE(c.FirebirdEmbarcado) << "o servidor local, a menos que se peça";
}

// "S" and "1" turn the embedded engine on; "N" and a blank value leave it off.
TEST_F(ConfiguracaoTest, FirebirdEmbarcadoSoQuandoPedidoENuncaGravado) {
    struct Caso {
        const char* valor;
        bool embarcado;
    };
    gravarArquivo(verovi(), "[CERTIFICADO]\r\nSerieCertificado=1A2B3C\r\n");
    for (const Caso caso : {Caso{"S", true}, Caso{"1", true}, Caso{"N", false}, Caso{"", false}}) {
        // BDCS and DIRSERVIDOR are filled in so that no default has to be added to this file. It
        // must then come back unchanged, even where FirebirdEmbarcado is blank.
        const std::string texto =
            std::string("[GERAL]\r\nBDCS=1\r\nDIRSERVIDOR=/srv\r\nFirebirdEmbarcado=") +
            caso.valor + "\r\n";
        gravarArquivo(qvtalp(), texto);
        EXPECT_EQ(run::LerConfiguracao(contexto, nullptr).FirebirdEmbarcado, caso.embarcado)
            << caso.valor;
        EXPECT_EQ(lerArquivo(qvtalp()), texto);
    }
}

// Section and key names match whatever their case, and the file keeps its own spelling. A value of
// spaces alone counts as blank and is replaced by the default.
TEST_F(ConfiguracaoTest, ChavesEmBrancoSaoSobrescritasEAsPreenchidasFicam) {
    gravarArquivo(verovi(),
                  "[certificado]\r\nserieCertificado=99\r\navisovenccertificado=   \r\n"
                  "[cte]\r\n; coment\xE1rio do suporte\r\nGRAVARLOGCTE=s\r\nNumCopias=\r\n"
                  "DiretorioXML=  /srv/xml  \r\n");
    const run::Configuracao c = run::LerConfiguracao(contexto, nullptr);
    const std::string texto = lerArquivo(verovi());
    EXPECT_NE(texto.find("avisovenccertificado=15\r\n"), std::string::npos) << texto;
    // The comment holds a lone byte 0xE1, which is not valid UTF-8. It must survive the rewriting
    // byte for byte, in its place among the keys.
    EXPECT_NE(texto.find("; coment\xE1rio do suporte\r\nGRAVARLOGCTE=s\r\nNumCopias=1\r\n"),
              std::string::npos)
        << texto;
    EXPECT_EQ(c.gravarLogCTe, "s");
    // The spaces around the value are trimmed, those in the file being no part of the path.
    EXPECT_EQ(c.DiretorioXML, "/srv/xml");
}

TEST_F(ConfiguracaoTest, SerieEmBrancoPedeOCertificadoEGravaOEscolhido) {
    // Only the folder is made. The missing file has to be created by the reading itself.
    std::filesystem::create_directories(verovi().parent_path());
    int perguntas = 0;
    const run::Configuracao c = run::LerConfiguracao(contexto, [&] {
        ++perguntas;
        return std::string("00AB12");
    });
    // One question for the whole reading, and its answer is both returned and stored.
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(c.SerieCertificado, "00AB12");
    EXPECT_NE(lerArquivo(verovi()).find("SerieCertificado=00AB12\r\n"), std::string::npos);
}

// Each case breaks an integer key in a different file: "quinze" in VeroviRI.ini, "x1" in
// QVTALP.ini.
TEST_F(ConfiguracaoTest, ValorNaoInteiroAbandonaComMensagemClara) {
    struct Caso {
        const char* verovi;
        const char* qvtalp;
        const char* chave;
    };
    const Caso casos[] = {
        {"[CERTIFICADO]\r\nSerieCertificado=1\r\nAvisoVencCertificado=quinze\r\n", "",
         "AvisoVencCertificado"},
        {"[CERTIFICADO]\r\nSerieCertificado=1\r\n", "[GERAL]\r\nBDCS=x1\r\n", "BDCS"},
    };
    for (const auto& caso : casos) {
        gravarArquivo(verovi(), caso.verovi);
        gravarArquivo(qvtalp(), caso.qvtalp);
        try {
            run::LerConfiguracao(contexto, nullptr);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << caso.chave;
        } catch (const std::runtime_error& erro) {
            EXPECT_NE(std::string(erro.what()).find(caso.chave), std::string::npos) << erro.what();
            EXPECT_NE(std::string(erro.what()).find("não é um número inteiro"), std::string::npos);
        }
    }
}

// The authority time-out is ours: read when given, 60 s when not, never written back; a value
// that is no number of seconds from 1 to 3600 stops the run naming the key.
TEST_F(ConfiguracaoTest, TimeOutSegundosLidoSemGravar) {
    // The limits are tried from outside, with 0 and 3601, and "30s" shows that digits followed by
    // other text are refused as well.
    const struct {
        const char* linha;
        int segundos;  // 0: refused
    } casos[] = {{"", 60},
                 {"TimeOutSegundos=\r\n", 60},
                 {"TimeOutSegundos= 90 \r\n", 90},
                 {"TimeOutSegundos=0\r\n", 0},
                 {"TimeOutSegundos=3601\r\n", 0},
                 {"TimeOutSegundos=30s\r\n", 0}};
    for (const auto& caso : casos) {
        const std::string texto =
            std::string("[CERTIFICADO]\r\nSerieCertificado=1\r\n[CTe]\r\n") + caso.linha;
        gravarArquivo(verovi(), texto);
        try {
            const run::Configuracao c = run::LerConfiguracao(contexto, nullptr);
            EXPECT_EQ(c.TimeOutSegundos, caso.segundos) << caso.linha;
            const std::string gravado = lerArquivo(verovi());
            // The right side is true when the case has a line of its own, so the key may be in the
            // file only if the test put it there.
            EXPECT_EQ(gravado.find("TimeOutSegundos") != std::string::npos, *caso.linha != 0)
                << gravado;
        } catch (const std::runtime_error& erro) {
            // An exception is right only for the cases marked 0; for others this fails and prints
            // the message.
            EXPECT_EQ(caso.segundos, 0) << caso.linha << erro.what();
            EXPECT_NE(std::string(erro.what()).find("TimeOutSegundos"), std::string::npos);
        }
    }
}

// BDCS names one of the two engines; any other number is refused before a run starts.
TEST_F(ConfiguracaoTest, BdcsForaDosDoisBancosAbandona) {
    // One value on each side of the accepted 0 and 1.
    for (const char* valor : {"2", "-1"}) {
        gravarArquivo(verovi(), "[CERTIFICADO]\r\nSerieCertificado=1\r\n");
        gravarArquivo(qvtalp(), std::string("[GERAL]\r\nBDCS=") + valor + "\r\n");
        try {
            run::LerConfiguracao(contexto, nullptr);
            ADD_FAILURE() << valor;
        } catch (const std::runtime_error& erro) {
            EXPECT_NE(std::string(erro.what()).find("BDCS"), std::string::npos) << erro.what();
            EXPECT_NE(std::string(erro.what()).find("nem 1 (Firebird)"), std::string::npos);
        }
    }
}

}  // namespace

namespace {

class LeiauteTest : public ConfiguracaoTest {
  protected:
    // Puts the keys at the head of [CTe], ahead of NumCopias. Each key passed in must bring its
    // own CRLF, or the next one would run into its value.
    run::Configuracao ler(const std::string& chavesCTe) {
        gravarArquivo(verovi(), "[CERTIFICADO]\r\nSerieCertificado=1A2B3C\r\n[CTe]\r\n" +
                                    chavesCTe + "NumCopias=1\r\n");
        gravarArquivo(qvtalp(), "[GERAL]\r\nBDCS=0\r\n");
        return run::LerConfiguracao(contexto, nullptr);
    }
};

// Without any of the layout keys the defaults apply, and rates are printed with four decimals.
TEST_F(LeiauteTest, SemAChaveO300EAsAliquotasDe2026) {
    const run::Configuracao c = ler("");
    EXPECT_FALSE(c.leiaute.versao400());
    EXPECT_EQ(c.leiaute.versao, 3.00);
    EXPECT_EQ(c.leiaute.IBSCBS.CST, "000");
    EXPECT_EQ(c.leiaute.IBSCBS.cClassTrib, "000001");
    EXPECT_EQ(c.leiaute.IBSCBS.pCBS.toString(), "0.9000");
    EXPECT_EQ(c.leiaute.IBSCBS.pIBSUF.toString(), "0.1000");
    EXPECT_EQ(c.leiaute.IBSCBS.pIBSMun.toString(), "0.0000");
    EXPECT_EQ(lerArquivo(verovi()).find("VersaoLayout"), std::string::npos)
        << "nossa chave nunca é gravada";
}

TEST_F(LeiauteTest, O400EATributacaoDaEmpresaSaoLidosSemGravar) {
    // Spaces around 4.00 are accepted, and a rate may use a comma or a point: "0,8" reads as
    // 0.8000.
    const std::string chaves =
        "VersaoLayout= 4.00 \r\nCSTIBSCBS=200\r\ncClassTribIBSCBS=200032\r\nAliquotaCBS=0,8\r\n"
        "AliquotaIBSUF=0.1250\r\nAliquotaIBSMun=0\r\n";
    const run::Configuracao c = ler(chaves);
    EXPECT_TRUE(c.leiaute.versao400());
    EXPECT_EQ(c.leiaute.IBSCBS.CST, "200");
    EXPECT_EQ(c.leiaute.IBSCBS.cClassTrib, "200032");
    EXPECT_EQ(c.leiaute.IBSCBS.pCBS.toString(), "0.8000");
    EXPECT_EQ(c.leiaute.IBSCBS.pIBSUF.toString(), "0.1250");
    EXPECT_EQ(c.leiaute.IBSCBS.pIBSMun.toString(), "0.0000");
    // Keys and values stay exactly as typed, spaces and comma included.
    EXPECT_NE(lerArquivo(verovi()).find(chaves + "NumCopias=1\r\n"), std::string::npos);
}

TEST_F(LeiauteTest, ValorForaDoEsperadoAbandonaNomeandoAChave) {
    struct Caso {
        const char* chaves;
        const char* mensagem;
    };
    // The layout is matched more strictly than as a number: "4" is refused although 4.00 is
    // accepted. The other rows try a code that is too short, a letter among digits, a negative
    // rate and a word.
    const Caso casos[] = {
        {"VersaoLayout=3.10\r\n", "\"3.10\" da chave VersaoLayout da seção [CTe]"},
        {"VersaoLayout=4\r\n", "não é 3.00 nem 4.00"},
        {"CSTIBSCBS=00\r\n", "\"00\" da chave CSTIBSCBS da seção [CTe]"},
        {"cClassTribIBSCBS=00000A\r\n", "uma classificação tributária de 6 dígitos"},
        {"AliquotaCBS=-0.9\r\n", "\"-0.9\" da chave AliquotaCBS"},
        {"AliquotaIBSUF=um\r\n", "um percentual entre 0 e 999,9999"},
    };
    for (const Caso& caso : casos) {
        try {
            ler(caso.chaves);
            ADD_FAILURE() << caso.chaves;
        } catch (const std::runtime_error& erro) {
            EXPECT_NE(std::string(erro.what()).find(caso.mensagem), std::string::npos)
                << erro.what();
            EXPECT_NE(std::string(erro.what()).find("VeroviRI.ini"), std::string::npos);
        }
    }
}

}  // namespace
