// One run of the program on a temporary installation: parameters, first run, steps, ends.
#include "app/principal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "operations/falha_com_desfecho.h"
#include "platform/shutdown.h"
#include "platform/version.h"
#include "support/catalogo_sem_fluxos.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "ui/scripted/janelas_fechadas.h"
#include "ui/scripted/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using testing_support::gravarArquivo;
using testing_support::lerArquivo;

constexpr const char* kIndisponivel = "Operação ainda não disponível nesta versão.";
constexpr const char* kParametroInvalido =
    "\n Parametro inválido. Favor entre em contato com o suporte";

// A host installation in a temporary folder and one run of the program on it.
class InicializacaoTest : public ::testing::Test {
  protected:
    testing_support::PastaTemporaria unidade;
    testing_support::RelogioManual relogio{platform::encodeDateTime({2026, 12, 14, 8, 0, 0, 0})};
    ui::ScriptedUi tela;
    ui::JanelasFechadas janelas;
    app::Subsistemas subsistemas;
    std::vector<operations::Operacao> catalogo = testing_support::catalogoSemFluxos();
    std::vector<std::string> chamadas;

    fs::path empresa() const { return unidade.caminho() / "QV/FIRMA01"; }

    void criarEmpresaConfigurada() {
        gravarArquivo(empresa() / "VeroviRI.ini", "[CERTIFICADO]\r\nSerieCertificado=1\r\n");
    }

    // Runs start-up and the operation; true when the run ended through EncerrarPrograma.
    bool executar(const std::vector<std::string>& parametros) {
        principal_ = std::make_unique<app::FrmPrincipal>(parametros, unidade.str(), "/opt/QV/CTE/",
                                                         tela.port(), janelas.port(), relogio,
                                                         subsistemas, catalogo);
        try {
            principal_->FormActivate();
        } catch (const platform::ProgramEnd&) {
            return true;
        }
        return false;
    }

    run::ContextoExecucao& contexto() { return principal_->execucao().contexto; }

    app::Subsistemas::Etapa registrar(const std::string& nome) {
        return [this, nome](run::Execucao&) { chamadas.push_back(nome); };
    }

    // The workflow of `codigo` only records that it ran.
    void registrarOperacao(int codigo, const std::string& nome) {
        operacao(codigo) = [this, nome](run::Execucao&, ui::JanelasOperacao&) {
            chamadas.push_back(nome);
            return operations::Desfecho{};
        };
    }

    operations::FuncaoOperacao& operacao(int codigo) {
        return testing_support::entrada(catalogo, codigo).executar;
    }

  private:
    std::unique_ptr<app::FrmPrincipal> principal_;
};

TEST_F(InicializacaoTest, SemParametrosMostraATextoIntrodutorio) {
    subsistemas.abrirBancoDados = registrar("banco");
    EXPECT_FALSE(executar({}));
    EXPECT_TRUE(tela.janelaMostrada);
    EXPECT_EQ(tela.memo().rfind("       CONHECIMENTO TRANSPORTE ELETRÔNICO\n", 0), 0u);
    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(fs::is_empty(unidade.caminho()));
}

TEST_F(InicializacaoTest, InterrogacaoE99ListamAsOperacoesSemTocarArquivos) {
    subsistemas.abrirBancoDados = registrar("banco");
    subsistemas.consultaConhecimento = registrar("consulta");
    subsistemas.configurarComponente = registrar("componente");
    for (const char* pedido : {"?", "99", " ? "}) {
        tela.mensagens.clear();
        EXPECT_TRUE(executar({pedido, "1", "5", "1"})) << pedido;
        ASSERT_EQ(tela.mensagens.size(), 1u);
        EXPECT_EQ(tela.mensagens[0].titulo, "Parâmetros do CTe");
        EXPECT_EQ(contexto().Operacao, run::CodigoOperacao::Parametros);
    }
    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(fs::is_empty(unidade.caminho()));
}

TEST_F(InicializacaoTest, PrimeiraExecucaoCriaVeroviEPastasEAbreAConfiguracao) {
    fs::create_directories(empresa());
    EXPECT_FALSE(executar({"\\QV\\FIRMA01", "1", "12", "1"}));
    EXPECT_EQ(contexto().Operacao, run::CodigoOperacao::Configuracao);
    EXPECT_NE(tela.memo().find(kIndisponivel), std::string::npos);
    const std::string ini = lerArquivo(empresa() / "VeroviRI.ini");
    EXPECT_EQ(ini.rfind("[CERTIFICADO]\r\nSerieCertificado=\r\nAvisoVencCertificado=15\r\n", 0),
              0u);
    for (const char* pasta : {"CTe", "CTe/CTE_CONTIG", "CTe/PDF", "CTe/XML", "CTe/XML/XML_ANT",
                              "CTe/XML/CCe", "CTe/LogCan", "CTe/LogCTe"}) {
        EXPECT_TRUE(fs::is_directory(empresa() / pasta)) << pasta;
    }
    EXPECT_EQ(lerArquivo(unidade.caminho() / "QV/QVTALP.ini"),
              "[GERAL]\r\nBDCS=0\r\nDIRSERVIDOR=\r\n");
}

TEST_F(InicializacaoTest, CodigosForaDaTabelaSaoParametroInvalido) {
    criarEmpresaConfigurada();
    for (const char* operacao : {"30", "0", "abc", ""}) {
        tela.limparMemo();
        EXPECT_FALSE(executar({"\\QV\\FIRMA01", operacao, "1", "1"})) << operacao;
        EXPECT_NE(tela.memo().find(kParametroInvalido), std::string::npos) << operacao;
        EXPECT_TRUE(tela.janelaMostrada);
    }
}

TEST_F(InicializacaoTest, OperacaoSemFluxoDizQueNaoEstaDisponivel) {
    criarEmpresaConfigurada();
    EXPECT_FALSE(executar({"\\QV\\FIRMA01", "5", "1", "1"}));
    EXPECT_EQ(tela.memo(), kIndisponivel);
    EXPECT_TRUE(contexto().UltimaMensagem.empty());
}

TEST_F(InicializacaoTest, SeteCorreComoSeis) {
    criarEmpresaConfigurada();
    registrarOperacao(6, "cancelamento");
    executar({"\\QV\\FIRMA01", "7", "1", "1"});
    EXPECT_EQ(chamadas, std::vector<std::string>{"cancelamento"});
    EXPECT_EQ(contexto().Operacao, run::CodigoOperacao::Cancelamento);
}

TEST_F(InicializacaoTest, EtapasNaOrdemEPuladasOndeAOperacaoDispensa) {
    criarEmpresaConfigurada();
    subsistemas.abrirBancoDados = registrar("banco");
    subsistemas.criarTabelaCTEENV = registrar("cteenv");
    subsistemas.carregaDadosEmpresa = registrar("emitente");
    subsistemas.reiniciarComponente = registrar("reiniciar");
    subsistemas.consultaConhecimento = registrar("consulta");
    subsistemas.configurarComponente = registrar("componente");
    for (int codigo : {5, 9, 11, 13, 14, 15, 18, 19, 20}) {
        registrarOperacao(codigo, "op" + std::to_string(codigo));
    }
    executar({"\\QV\\FIRMA01", "5", "1", "1"});
    EXPECT_EQ(chamadas, (std::vector<std::string>{"banco", "cteenv", "emitente", "reiniciar",
                                                  "consulta", "componente", "op5"}));
    for (const char* codigo : {"9", "11", "13", "14", "15", "18", "19", "20"}) {
        chamadas.clear();
        executar({"\\QV\\FIRMA01", codigo, "", ""});
        EXPECT_EQ(chamadas, (std::vector<std::string>{"banco", "cteenv", "emitente", "reiniciar",
                                                      std::string("op") + codigo}))
            << codigo;
    }
}

TEST_F(InicializacaoTest, CadaCodigoDoCatalogoChegaAoSeuFluxo) {
    criarEmpresaConfigurada();
    for (const operations::Operacao& entrada : operations::catalogoOperacoes()) {
        const int codigo = static_cast<int>(entrada.codigo);
        if (entrada.codigo != run::CodigoOperacao::Parametros) {
            registrarOperacao(codigo, std::to_string(codigo));
        }
    }
    for (const operations::Operacao& entrada : operations::catalogoOperacoes()) {
        const int codigo = static_cast<int>(entrada.codigo);
        if (entrada.codigo == run::CodigoOperacao::Parametros) {
            continue;
        }
        chamadas.clear();
        executar({"\\QV\\FIRMA01", std::to_string(codigo), "1", "1"});
        // "7" runs as 6.
        const int esperado = codigo == 7 ? 6 : codigo;
        EXPECT_EQ(chamadas, std::vector<std::string>{std::to_string(esperado)}) << codigo;
    }
}

// "07" is the host's 7 with a zero before it: cancellation by key, the path of 6.
TEST_F(InicializacaoTest, SeteComZeroAEsquerdaCancelaComoSeis) {
    criarEmpresaConfigurada();
    registrarOperacao(6, "cancelamento");
    for (const char* codigo : {"7", "07", " 7"}) {
        SCOPED_TRACE(codigo);
        chamadas.clear();
        executar({"\\QV\\FIRMA01", codigo, "1", "1"});
        EXPECT_EQ(chamadas, std::vector<std::string>{"cancelamento"});
    }
}

TEST_F(InicializacaoTest, ConsultaPelaChaveEmContingenciaSvcVaiPeloRecibo) {
    criarEmpresaConfigurada();
    registrarOperacao(2, "recibo");
    registrarOperacao(3, "chave");
    for (const int tipo : {8, 1}) {
        chamadas.clear();
        subsistemas.tipoEmissao = [tipo](run::Execucao&) { return tipo; };
        executar({"\\QV\\FIRMA01", "3", "1", "1"});
        EXPECT_EQ(chamadas, std::vector<std::string>{tipo == 8 ? "recibo" : "chave"});
        EXPECT_TRUE(tela.paginasVisiveis.at(ui::PaginaXml::XmlRetorno));
    }
}

TEST_F(InicializacaoTest, FimDoEnvioConformeStatusEExibirDadosAutorizacao) {
    struct Caso {
        int cStat;
        const char* exibir;
        bool encerra;
        bool falhaAposAutorizacao = false;  // e.g. the DACTE could not be printed
    };
    const Caso casos[] = {
        {100, "", true},
        {104, "", true},
        {206, "", true},
        {204, "", false},
        {539, "", false},
        {100, "S", false},
        {0, "", false},
        // Authorised, but the clerk must read what failed after it.
        {100, "", false, true},
    };
    for (const auto& caso : casos) {
        gravarArquivo(empresa() / "VeroviRI.ini",
                      std::string("[CERTIFICADO]\r\nSerieCertificado=1\r\n"
                                  "[CTe]\r\nExibirDadosAutorizacao=") +
                          caso.exibir + "\r\n");
        operacao(1) = [&caso](run::Execucao& execucao, ui::JanelasOperacao&) {
            execucao.guardarMensagemResultado("Status", "resultado " + std::to_string(caso.cStat));
            return operations::Desfecho{.statusAutoridade = caso.cStat,
                                        .falhaAposAutorizacao = caso.falhaAposAutorizacao};
        };
        tela.limparMemo();
        tela.janelaMostrada = false;
        EXPECT_EQ(executar({"\\QV\\FIRMA01", "1", "1", "1"}), caso.encerra) << caso.cStat;
        if (!caso.encerra) {
            EXPECT_TRUE(tela.janelaMostrada);
            EXPECT_EQ(tela.memo(), "Status\nresultado " + std::to_string(caso.cStat) + "\n");
        }
    }
}

TEST_F(InicializacaoTest, FalhaMostraUltimaMensagemOuAPropriaFalha) {
    criarEmpresaConfigurada();
    subsistemas.carregaDadosEmpresa = [](run::Execucao& execucao) {
        execucao.contexto.UltimaMensagem = "Emitente sem CNPJ";
        throw std::runtime_error("interrompido");
    };
    executar({"\\QV\\FIRMA01", "1", "1", "1"});
    EXPECT_EQ(tela.memo(), "Emitente sem CNPJ");
    // The button that prints the memo has its caption, never a blank one.
    EXPECT_TRUE(tela.botaoVisivel);
    EXPECT_EQ(tela.legendaBotao, "&Visualizar");

    subsistemas.carregaDadosEmpresa = [](run::Execucao&) {
        throw std::runtime_error("Pasta da empresa não encontrada");
    };
    executar({"\\QV\\FIRMA01", "1", "1", "1"});
    EXPECT_EQ(tela.memo(), "Pasta da empresa não encontrada");
    EXPECT_TRUE(tela.janelaMostrada);
}

TEST_F(InicializacaoTest, FalhaComStatus204EncerraSemMostrar) {
    criarEmpresaConfigurada();
    operacao(1) = [](run::Execucao&, ui::JanelasOperacao&) -> operations::Desfecho {
        throw operations::FalhaComDesfecho("duplicidade", {.statusAutoridade = 204});
    };
    EXPECT_TRUE(executar({"\\QV\\FIRMA01", "1", "1", "1"}));

    // Without the authority's status the failure is shown.
    operacao(1) = [](run::Execucao&, ui::JanelasOperacao&) -> operations::Desfecho {
        throw operations::FalhaComDesfecho("duplicidade", {.statusAutoridade = 539});
    };
    EXPECT_FALSE(executar({"\\QV\\FIRMA01", "1", "1", "1"}));
    EXPECT_EQ(tela.memo(), "duplicidade");
}

TEST_F(InicializacaoTest, SchemaAusenteAvisaQuandoOLayoutE3) {
    criarEmpresaConfigurada();
    std::string versao;
    subsistemas.carregaDadosEmpresa = [](run::Execucao& e) { e.contexto.VersaoLayout = "3"; };
    subsistemas.definirVersaoDocumento = [&](const std::string& v) { versao = v; };
    executar({"\\QV\\FIRMA01", "16", "1", "1"});
    EXPECT_EQ(versao, "3.00");
    EXPECT_NE(tela.memo().find("Favor atualizar os schemas da Versão 3.0 no diretório:\n"
                               "/opt/QV/CTE/Schemas/V300/\n\nEntre em contato com o suporte."),
              std::string::npos)
        << tela.memo();
}

// The caption names only the newer layout; the schema looked for and the document version
// follow the company's layout.
TEST_F(InicializacaoTest, LeiauteDaEmpresaNoTituloENosSchemas) {
    struct Caso {
        std::string ini;
        std::string sufixoTitulo;
        std::string versao;
        std::string aviso;
    };
    const std::vector<Caso> casos = {
        {"", "", "3.00",
         "Favor atualizar os schemas da Versão 3.0 no diretório:\n/opt/QV/CTE/Schemas/V300/\n"},
        {"[CTe]\r\nVersaoLayout=3.00\r\n", "", "3.00",
         "Favor atualizar os schemas da Versão 3.0 no diretório:\n/opt/QV/CTE/Schemas/V300/\n"},
        {"[CTe]\r\nVersaoLayout=4.00\r\n", " - Leiaute 4.00", "4.00",
         "Favor atualizar os schemas da Versão 4.0 no diretório:\n/opt/QV/CTE/Schemas/V400/\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ini);
        gravarArquivo(empresa() / "VeroviRI.ini",
                      "[CERTIFICADO]\r\nSerieCertificado=1\r\n" + caso.ini);
        std::string versao;
        subsistemas.carregaDadosEmpresa = [](run::Execucao& e) { e.contexto.VersaoLayout = "3"; };
        subsistemas.definirVersaoDocumento = [&](const std::string& v) { versao = v; };
        tela.limparMemo();
        tela.titulo.clear();
        executar({"\\QV\\FIRMA01", "16", "1", "1"});
        EXPECT_EQ(tela.titulo,
                  "QV CTe - Versão: " + platform::programVersion() + caso.sufixoTitulo);
        EXPECT_EQ(versao, caso.versao);
        EXPECT_NE(tela.memo().find(caso.aviso), std::string::npos) << tela.memo();
    }
}

TEST_F(InicializacaoTest, SkinDoUsuarioQuandoOPacoteExiste) {
    criarEmpresaConfigurada();
    gravarArquivo(unidade.caminho() / "QV/QVTALP.ini", "[SKIN]\r\nSKIN_007=Office2010Blue\r\n");
    executar({"\\QV\\FIRMA01", "16", "1", "1", "007"});
    EXPECT_TRUE(tela.skinsPedidas.empty());

    gravarArquivo(unidade.caminho() / "QV/SKIN/AllSkins.skinres", "");
    executar({"\\QV\\FIRMA01", "16", "1", "1", " 007 "});
    EXPECT_EQ(tela.skinsPedidas, std::vector<std::string>{"Office2010Blue"});
}

}  // namespace
