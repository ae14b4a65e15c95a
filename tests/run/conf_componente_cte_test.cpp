// The CT-e component set up from the run and VeroviRI.ini: models, folders, SSL, logo.
#include "run/conf_componente_cte.h"

#include <gtest/gtest.h>

#include "platform/shutdown.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace run {
namespace {

using cte::model::TipoAmbiente;
using cte::model::TipoEmissao;
using cte::sefaz::TipoSSL;

// Fills a run context, a configuration and a company record with plain values, has
// ConfComponenteCTe set up destino_ from them, and checks the models, folders, service state, SSL
// and logo that land there. A test changes the fields first and calls configurar() last, since the
// input is put together at that call. The files created on the temporary drive decide which
// warning, program end or logo is expected. The tables of cases run through fixtures derived from
// this one, so no case sees the files or messages of another.
class ConfComponenteTest : public ::testing::Test {
  protected:
    ConfComponenteTest() {
        contexto_.Unidade = unidade_.str();
        contexto_.PastaPrograma = unidade_.str() + "/QV/CTE/";
        // Given with backslashes and without the drive, as a Windows path. PastasProxyECopias
        // expects it back under unidade_ with forward slashes.
        contexto_.PastaEmpresa = "\\QV\\FIRMA01";
        contexto_.Operacao = run::CodigoOperacao::CriaEnvia;
        configuracao_.DacteMeiaFolha = "N";
        configuracao_.NumCopias = "2";
        empresa_.UF = "SP";
        empresa_.CFG_CTE = "P";
        empresa_.VersaoLayout = "3";
    }

    // The tests depend only on the file being there, so one letter is enough content.
    void criar(const std::string& relativo) {
        testing_support::gravarArquivo(unidade_.caminho() / relativo, "x");
    }
    void criarModelo(const char* nome) { criar(std::string("QV/CTE/Report/") + nome); }

    // Builds the input anew at each call, so changes made to the fields between two calls take
    // effect. The issue type and the observation go in as callbacks, which lets a test see whether
    // they are asked for at all.
    void configurar() {
        const EntradaConfComponente entrada{contexto_,
                                            configuracao_,
                                            empresa_,
                                            [this] {
                                                // Counted so that ModeloPorOperacaoTest can tell
                                                // that its operations never ask for the type.
                                                ++leiturasTipo_;
                                                return tipo_;
                                            },
                                            [this] { return obs_; },
                                            tela_};
        ConfComponenteCTe(destino_, entrada);
    }

    const cte::sefaz::ConfiguracoesCTe& conf() const { return destino_.componente.Configuracoes; }
    std::string modelo(const char* nome) const {
        return contexto_.PastaPrograma + "Report/" + nome;
    }

    // Must stay ahead of destino_: members are initialised in the order they are declared, and
    // destino_ takes its certificate folder from this path.
    testing_support::PastaTemporaria unidade_;
    ContextoExecucao contexto_;
    Configuracao configuracao_;
    cte::builders::DadosEmpresa empresa_;
    ui::ScriptedUi tela_;
    ComponenteExecucao destino_{cte::sefaz::RepositorioCertificados(unidade_.caminho() / "CERT")};
    // Code the type callback answers with. The cases below pair 4 with teNormal, 5 with teFSDA, 7
    // with teSVCRS and 8 with teSVCSP.
    int tipo_ = 1;
    int leiturasTipo_ = 0;
    std::string obs_;
};

struct CasoOperacao {
    const char* operacao;
    const char* modelo;  // empty: unchanged
};

class ModeloPorOperacaoTest : public ConfComponenteTest,
                              public ::testing::WithParamInterface<CasoOperacao> {};

// Type 8 and state MG are set on purpose: had the type been read, the form of issue would no
// longer be teNormal. No model file exists here and still no message is expected, so these
// operations set the name without a warning.
TEST_P(ModeloPorOperacaoTest, SemLerOTipoDeEmissao) {
    contexto_.Operacao = run::lerCodigoOperacao(GetParam().operacao);
    tipo_ = 8;
    empresa_.UF = "MG";
    configurar();
    // Operations 4 and 99 carry an empty name, and the model must then still be blank after the
    // set-up.
    EXPECT_EQ(destino_.dacte.Modelo, *GetParam().modelo ? modelo(GetParam().modelo) : "");
    EXPECT_EQ(leiturasTipo_, 0);
    EXPECT_EQ(conf().Geral.FormaEmissao, TipoEmissao::teNormal);
    EXPECT_EQ(conf().WebServices.UF(), "MG");
    EXPECT_TRUE(tela_.mensagens.empty());
}

INSTANTIATE_TEST_SUITE_P(Casos, ModeloPorOperacaoTest,
                         ::testing::Values(CasoOperacao{"9", "DACTE_3_00-Contig.fr3"},
                                           CasoOperacao{"20", "DACTE_3_02.fr3"},
                                           CasoOperacao{"22", "DACTE_Rascunho.fr3"},
                                           CasoOperacao{"24", "DACTE_OS_Rascunho.fr3"},
                                           CasoOperacao{"4", ""}, CasoOperacao{"99", ""}));

// Configures twice on the same destination and screen without any model file. Only one warning may
// come out of the two passes, and the normal model is chosen all the same.
TEST_F(ConfComponenteTest, ContingenciaAusenteAvisadaUmaVezSoQuandoNormal) {
    configurar();
    configurar();
    ASSERT_EQ(tela_.mensagens.size(), 1U);
    EXPECT_EQ(tela_.mensagens[0].titulo, "Conhecimento de Transporte Eletrônico");
    EXPECT_EQ(tela_.mensagens[0].texto,
              "Arquivo 'DACTE_3_00-Contig.fr3' não encontrado no diretório: " +
                  contexto_.PastaPrograma + "Report/ !");
    EXPECT_EQ(destino_.dacte.Modelo, modelo("DACTE_3_02.fr3"));
}

struct CasoMeiaFolha {
    const char* meiaFolha;
    const char* modelo;
    const char* usuario;
};

class MeiaFolhaTest : public ConfComponenteTest,
                      public ::testing::WithParamInterface<CasoMeiaFolha> {};

// The observation has 301 characters, one more than fits without a notice. Both model files are
// created first, so that no missing-file message mixes with the result.
TEST_P(MeiaFolhaTest, ModeloEUsuario) {
    criarModelo("DACTE_3_00-Contig.fr3");
    criarModelo("DACTE2Vias_3_00.fr3");
    configuracao_.DacteMeiaFolha = GetParam().meiaFolha;
    obs_ = std::string(301, 'a');
    configurar();
    EXPECT_EQ(destino_.dacte.Modelo, modelo(GetParam().modelo));
    EXPECT_EQ(destino_.dacte.Usuario, GetParam().usuario);
    // The notice about the long observation belongs to the two-copy model alone: the "N" case has
    // the same 301 characters and expects none.
    const bool duasVias = std::string(GetParam().modelo) == "DACTE2Vias_3_00.fr3";
    EXPECT_EQ(tela_.informacoes.size(), duasVias ? 1U : 0U);
    EXPECT_TRUE(tela_.mensagens.empty());
}

// "1", "2" and "12" all choose the two-copy model, but only "1" fills in the user.
INSTANTIATE_TEST_SUITE_P(Casos, MeiaFolhaTest,
                         ::testing::Values(CasoMeiaFolha{"1", "DACTE2Vias_3_00.fr3", "Q.V."},
                                           CasoMeiaFolha{"2", "DACTE2Vias_3_00.fr3", ""},
                                           CasoMeiaFolha{"12", "DACTE2Vias_3_00.fr3", ""},
                                           CasoMeiaFolha{"N", "DACTE_3_02.fr3", ""}));

// The length is counted in characters, not bytes: each "ç" takes two bytes in UTF-8, so a byte
// count of 450 would pass the limit of 300 and wrongly show the notice.
TEST_F(ConfComponenteTest, ObservacaoDe300CaracteresNaoAvisa) {
    criarModelo("DACTE_3_00-Contig.fr3");
    criarModelo("DACTE2Vias_3_00.fr3");
    configuracao_.DacteMeiaFolha = "2";
    obs_ = std::string(150, 'a');
    for (int i = 0; i < 150; ++i) {
        obs_ += "ç";  // 300 characters in 450 bytes
    }
    configurar();
    EXPECT_TRUE(tela_.informacoes.empty());
}

struct CasoSemModelo {
    // Becomes the suffix of the test name through the generator below, so it may hold only
    // letters, digits and underscores.
    const char* nome;
    int tipo;
    const char* meiaFolha;
    const char* mensagem;
};

class SemModeloObrigatorioTest : public ConfComponenteTest,
                                 public ::testing::WithParamInterface<CasoSemModelo> {};

// Where the model is indispensable the run tells the user and then ends with ProgramEnd, unlike
// the plain warning of the normal issue type.
TEST_P(SemModeloObrigatorioTest, EncerraDepoisDaMensagem) {
    tipo_ = GetParam().tipo;
    configuracao_.DacteMeiaFolha = GetParam().meiaFolha;
    EXPECT_THROW(configurar(), platform::ProgramEnd);
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(tela_.mensagens.empty());
    // Looks at the last message, as the DuasVias case lacks the contingency model too and may have
    // warned of it before. This text ends in a space after the exclamation mark, which the plain
    // warning does not have.
    EXPECT_EQ(tela_.mensagens.back().texto,
              std::string("Arquivo '") + GetParam().mensagem +
                  "' não encontrado no diretório: " + contexto_.PastaPrograma + "Report/ ! ");
}

INSTANTIATE_TEST_SUITE_P(Casos, SemModeloObrigatorioTest,
                         ::testing::Values(CasoSemModelo{"FSDA", 5, "N", "DACTE_3_00-Contig.fr3"},
                                           CasoSemModelo{"DuasVias", 7, "1",
                                                         "DACTE2Vias_3_00.fr3"}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

struct CasoServico {
    const char* operacao;
    int tipo;
    const char* uf;
    TipoEmissao forma;
    const char* ufServico;
};

class EstadoDoServicoTest : public ConfComponenteTest,
                            public ::testing::WithParamInterface<CasoServico> {};

// The form of issue follows the type alone, while the service state moves to SP only when
// operation 3, type 8 and MG come together. Changing any one of the three, as the other rows do,
// leaves the company's own state.
TEST_P(EstadoDoServicoTest, SvcSpSoNaConsultaDeMG) {
    // Without this file the type 5 case would end in ProgramEnd before there was anything to
    // compare.
    criarModelo("DACTE_3_00-Contig.fr3");
    contexto_.Operacao = run::lerCodigoOperacao(GetParam().operacao);
    tipo_ = GetParam().tipo;
    empresa_.UF = GetParam().uf;
    configurar();
    EXPECT_EQ(conf().Geral.FormaEmissao, GetParam().forma);
    EXPECT_EQ(conf().WebServices.UF(), GetParam().ufServico);
}

INSTANTIATE_TEST_SUITE_P(Casos, EstadoDoServicoTest,
                         ::testing::Values(CasoServico{"3", 8, "MG", TipoEmissao::teSVCSP, "SP"},
                                           CasoServico{"1", 8, "MG", TipoEmissao::teSVCSP, "MG"},
                                           CasoServico{"3", 7, "MG", TipoEmissao::teSVCRS, "MG"},
                                           CasoServico{"3", 8, "PR", TipoEmissao::teSVCSP, "PR"},
                                           CasoServico{"1", 5, "RS", TipoEmissao::teFSDA, "RS"},
                                           CasoServico{"1", 4, "RS", TipoEmissao::teNormal, "RS"}));

struct CasoValores {
    const char* cfgCte;
    const char* sslType;
    TipoAmbiente ambiente;
    const char* texto;
    TipoSSL ssl;
};

class ValoresTest : public ConfComponenteTest, public ::testing::WithParamInterface<CasoValores> {};

// Both texts of the environment end in a space, which is part of the expected value.
TEST_P(ValoresTest, AmbienteESSL) {
    empresa_.CFG_CTE = GetParam().cfgCte;
    configuracao_.SSLType = GetParam().sslType;
    configurar();
    EXPECT_EQ(conf().WebServices.Ambiente, GetParam().ambiente);
    EXPECT_EQ(destino_.TextoAmbiente, GetParam().texto);
    EXPECT_EQ(conf().WebServices.SSLType, GetParam().ssl);
}

// The environment code is case-sensitive: "P" is production, while "p" and "H" give homologation.
// A blank SSL type counts the same as "0".
INSTANTIATE_TEST_SUITE_P(
    Casos, ValoresTest,
    ::testing::Values(
        CasoValores{"P", "", TipoAmbiente::taProducao, "Produção ", TipoSSL::LT_all},
        CasoValores{"p", "0", TipoAmbiente::taHomologacao, "Homologação ", TipoSSL::LT_all},
        CasoValores{"H", "5", TipoAmbiente::taHomologacao, "Homologação ", TipoSSL::LT_TLSv1_2},
        CasoValores{"P", "3", TipoAmbiente::taProducao, "Produção ", TipoSSL::LT_TLSv1}));

// Covers the values that are copied or converted, then configures again with a copy count that is
// no number.
TEST_F(ConfComponenteTest, PastasProxyECopias) {
    configuracao_.ProxyHost = "proxy.local";
    configuracao_.ProxyPorta = "3128";
    configuracao_.ProxyUsuario = "qv";
    configuracao_.ProxySenha = "segredo";
    configuracao_.TimeOutSegundos = 45;
    configurar();
    // The configuration holds seconds and the component milliseconds: 45 becomes 45000.
    EXPECT_EQ(conf().WebServices.TimeOut, 45000);
    EXPECT_EQ(conf().Arquivos.PathSalvar, unidade_.str() + "/QV/FIRMA01/CTe/XML/");
    EXPECT_EQ(conf().Arquivos.PathSchemas, contexto_.PastaPrograma + "Schemas/V300/");
    EXPECT_EQ(destino_.dacte.PastaPDF, unidade_.str() + "/QV/FIRMA01/CTe/PDF/");
    EXPECT_FALSE(conf().Geral.Salvar);
    EXPECT_TRUE(conf().WebServices.AjustaAguardaConsultaRet);
    EXPECT_EQ(conf().WebServices.Tentativas, 5);
    EXPECT_FALSE(conf().Geral.ValidarDigest);
    EXPECT_EQ(conf().WebServices.ProxyHost, "proxy.local");
    EXPECT_EQ(conf().WebServices.ProxyPort, "3128");
    EXPECT_EQ(conf().WebServices.ProxyPass, "segredo");
    EXPECT_EQ(destino_.dacte.NumCopias, 2);
    EXPECT_TRUE(destino_.dacte.Retrato);
    // A position of 0 means the text starts with this prefix; the version after it is left open.
    EXPECT_EQ(destino_.dacte.Sistema.find("QV CTe - Versão "), 0U);

    empresa_.VersaoLayout = "2";
    // The throw comes after the schema folder was set: V200 is already in place below, so a failed
    // set-up leaves the destination partly changed.
    configuracao_.NumCopias = "duas";
    EXPECT_THROW(configurar(), std::runtime_error);
    EXPECT_EQ(conf().Arquivos.PathSchemas, contexto_.PastaPrograma + "Schemas/V200/");
}

// The company that issues 4.00 has its documents checked by the 4.00 package and written in it.
TEST_F(ConfComponenteTest, Leiaute400MudaSchemasEVersaoDoComponente) {
    configurar();
    EXPECT_NE(conf().Geral.VersaoDF, cte::sefaz::VersaoCTe::ve400);
    // The layout of the configuration wins over the company's VersaoLayout, which is still "3"
    // here and gave V300 in the test above.
    configuracao_.leiaute.versao = 4.00;
    configurar();
    EXPECT_EQ(conf().Arquivos.PathSchemas, contexto_.PastaPrograma + "Schemas/V400/");
    EXPECT_EQ(conf().Geral.VersaoDF, cte::sefaz::VersaoCTe::ve400);
    // Comparing doubles for equality is sound here because 4.00 has an exact binary form.
    EXPECT_EQ(cte::sefaz::NumeroVersaoDF(conf().Geral.VersaoDF), 4.00);
}

struct CasoLogo {
    std::vector<const char*> arquivos;
    const char* escolhido;  // empty: no logo
};

class LogoTest : public ConfComponenteTest, public ::testing::WithParamInterface<CasoLogo> {};

// The search goes company PNG, root PNG, company BMP, root BMP: the format counts before the
// folder. So a company BMP loses to a root PNG, yet wins over a root BMP.
TEST_P(LogoTest, PrimeiroQueExiste) {
    for (const char* arquivo : GetParam().arquivos) {
        criar(arquivo);
    }
    configurar();
    EXPECT_EQ(destino_.dacte.Logo,
              *GetParam().escolhido ? unidade_.str() + "/" + GetParam().escolhido : "");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LogoTest,
    ::testing::Values(CasoLogo{{}, ""},
                      CasoLogo{{"QV/FIRMA01/logocliente.bmp", "QV/logocliente.png"},
                               "QV/logocliente.png"},
                      CasoLogo{{"QV/FIRMA01/logocliente.png", "QV/logocliente.png"},
                               "QV/FIRMA01/logocliente.png"},
                      CasoLogo{{"QV/FIRMA01/logocliente.bmp", "QV/logocliente.bmp"},
                               "QV/FIRMA01/logocliente.bmp"},
                      CasoLogo{{"QV/logocliente.bmp"}, "QV/logocliente.bmp"}));

}  // namespace
}  // namespace run
