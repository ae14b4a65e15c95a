// Start-up with the real emitter load and bill-of-lading query on the demo company: what the
// run keeps for the builders, and the messages that stop it or only warn.

#include "run/inicio_conhecimento.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "app/principal.h"
#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "db/dbf/dbf_backend.h"
#include "platform/shutdown.h"
#include "run/conf_componente_cte.h"
#include "run/inicio_banco_dados.h"
#include "support/catalogo_sem_fluxos.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "ui/scripted/janelas_fechadas.h"
#include "ui/scripted/scripted_ui.h"

namespace {

class EmissaoNaInicializacao : public ::testing::Test {
  protected:
    testing_support::PastaTemporaria unidade;
    testing_support::RelogioManual relogio{platform::encodeDateTime({2026, 12, 14, 8, 0, 0, 0})};
    ui::ScriptedUi tela;
    ui::JanelasFechadas janelas;
    app::Subsistemas subsistemas;
    std::vector<operations::Operacao> catalogo = testing_support::catalogoSemFluxos();

    void SetUp() override {
        demo::gravaInstalacaoDbf(unidade.caminho(), demo::EmpresaDemo());
        // Layout 3 looks for its schema beside the program.
        testing_support::gravarArquivo(pastaPrograma() / "Schemas/V300/cte_v3.00.xsd", "");
        subsistemas.abrirBancoDados = run::abrirBancoDados;
        subsistemas.carregaDadosEmpresa = run::carregaDadosEmpresa;
        subsistemas.consultaConhecimento = run::consultaConhecimento;
        subsistemas.prepararCTeOS = run::verificaCTeOS;
        subsistemas.tipoEmissao = run::tipoEmissao;
    }

    // A change to the company's tables before the run.
    void alterar(const char* comando) {
        db::dbf::DbfBackend banco({unidade.caminho() / "QV" / "FIRMA01", unidade.caminho() / "QV"});
        banco.execute(comando);
    }

    run::Execucao& executar(const std::string& operacao, const std::string& numero) {
        tela = ui::ScriptedUi();
        principal_ = std::make_unique<app::FrmPrincipal>(
            std::vector<std::string>{"\\QV\\FIRMA01", operacao, numero, "001"}, unidade.str(),
            pastaPrograma().string() + "/", tela.port(), janelas.port(), relogio, subsistemas,
            catalogo);
        principal_->FormActivate();
        return principal_->execucao();
    }

  private:
    std::filesystem::path pastaPrograma() const { return unidade.caminho() / "QV" / "CTE"; }

    std::unique_ptr<app::FrmPrincipal> principal_;
};

TEST_F(EmissaoNaInicializacao, CadaConhecimentoDemoFicaAbertoComSeuModelo) {
    std::vector<std::pair<std::string, std::string>> demo;  // number, MOD_FRE
    {
        db::dbf::DbfBackend banco({unidade.caminho() / "QV" / "FIRMA01", unidade.caminho() / "QV"});
        auto linhas = banco.select("SELECT CODIGO_CRT, MOD_FRE FROM SICRTC");
        while (linhas->next()) {
            demo.emplace_back(linhas->text("CODIGO_CRT"), linhas->text("MOD_FRE"));
        }
    }
    ASSERT_GE(demo.size(), 11u);
    for (const auto& [numero, modelo] : demo) {
        SCOPED_TRACE(numero);
        run::Execucao& execucao = executar("16", numero);
        EXPECT_EQ(execucao.contexto.UltimaMensagem, "");
        EXPECT_EQ(execucao.dadosEmpresa.EMPRESA.substr(0, 11), "TRANSPORTES");
        EXPECT_EQ(execucao.contexto.VersaoLayout, "3");
        ASSERT_TRUE(execucao.conhecimento.encontrado);
        EXPECT_EQ(execucao.conhecimento.linha->text("CODIGO_CRT"), numero);
        EXPECT_EQ(execucao.contexto.ModeloCTe, modelo == "67" ? "67" : "57");
    }
    // Model 67 keeps the states of its route for the builders.
    const run::Execucao& os = executar("16", "108");
    EXPECT_EQ(os.percursoCTeOS.UFOrigem, "SP");
    EXPECT_EQ(os.percursoCTeOS.UFDestino, "PR");
    EXPECT_TRUE(os.percursoCTeOS.Interestadual);
}

TEST_F(EmissaoNaInicializacao, EmitenteIncompletoParaAInicializacao) {
    alterar("UPDATE DADOSSIS SET NUMERO = ''");
    const run::Execucao& execucao = executar("16", "101");
    EXPECT_EQ(execucao.contexto.UltimaMensagem,
              " \r\n<EMITENTE>\r\n    Nº do Endereço inválido\r\n\r\n\r\n");
    EXPECT_EQ(tela.memo(), " \n<EMITENTE>\n    Nº do Endereço inválido\n\n");
    EXPECT_FALSE(execucao.conhecimento.encontrado) << "a consulta não chega a rodar";
    EXPECT_TRUE(tela.janelaMostrada);
}

TEST_F(EmissaoNaInicializacao, ConsultaPorReciboQuandoEmitidoEmSVCSP) {
    alterar("UPDATE SICRTC SET TIPO_EMIS = '8' WHERE CODIGO_CRT = '000101'");
    EXPECT_EQ(executar("3", "101").contexto.Operacao, run::CodigoOperacao::ConsultaRecibo);
    EXPECT_EQ(executar("3", "105").contexto.Operacao,
              run::CodigoOperacao::ConsultaChave);  // FS-DA contingency: by key
}

TEST_F(EmissaoNaInicializacao, VerificacoesDoCTeOSAvisamSemParar) {
    alterar("UPDATE DADOSSIS SET NREST_EMP = '123'");
    const run::Execucao& execucao = executar("16", "108");
    const std::string aviso =
        "Favor verificar se o registro estadual da empresa esta correto.\r\n \r\n"
        "Dados da Empresa > Aba Diversos (F8) > Configurações CTRC\r\n\r\n"
        "Campo obrigatório, deve ter 25 caracteres.";
    EXPECT_EQ(execucao.contexto.UltimaMensagem, " \r\n" + aviso + "\r\n\r\n");
    EXPECT_NE(tela.memo().find("Favor verificar se o registro estadual da empresa"),
              std::string::npos);
    EXPECT_TRUE(execucao.conhecimento.encontrado);
}

TEST_F(EmissaoNaInicializacao, ConhecimentoInexistenteNoDbfSegueComoModelo57) {
    const run::Execucao& execucao = executar("16", "999");
    EXPECT_FALSE(execucao.conhecimento.encontrado);
    EXPECT_EQ(execucao.contexto.ModeloCTe, "57");
    EXPECT_EQ(execucao.contexto.UltimaMensagem, "");
}

TEST_F(EmissaoNaInicializacao, FormaCurtaTomaOLugarDaConsultaEDefineOAmbiente) {
    run::Execucao& execucao = executar("16", "102");
    run::ComponenteExecucao componente(
        cte::sefaz::RepositorioCertificados(unidade.caminho() / "QV" / "CERT"));
    execucao.componente = &componente;
    for (const auto& [cfg, ambiente, texto] :
         {std::tuple{"P", cte::model::TipoAmbiente::taProducao, "Produção "},
          std::tuple{"H", cte::model::TipoAmbiente::taHomologacao, "Homologação "}}) {
        execucao.dadosEmpresa.CFG_CTE = cfg;
        EXPECT_EQ(run::exeSQLConhecimento(execucao), 1);
        EXPECT_EQ(componente.componente.Configuracoes.WebServices.Ambiente, ambiente) << cfg;
        EXPECT_EQ(componente.TextoAmbiente, texto);
    }
    ASSERT_TRUE(execucao.conhecimento.encontrado);
    EXPECT_EQ(execucao.conhecimento.linha->text("CODIGO_CRT"), "000102");
    EXPECT_THROW(execucao.conhecimento.linha->text("TAF_TRA"), db::Error)
        << "a forma curta não tem as colunas dos construtores";
}

// A Firebird company whose query answers nothing or fails.
class BancoRespondendo final : public db::Backend {
  public:
    explicit BancoRespondendo(bool falha) : falha_(falha) {}
    std::unique_ptr<db::ResultSet> select(std::string_view,
                                          const std::vector<db::Value>&) override {
        if (falha_) {
            throw db::Error("conexão perdida");
        }
        return std::make_unique<Vazio>();
    }
    std::int64_t execute(std::string_view, const std::vector<db::Value>&) override { return 0; }
    std::unique_ptr<db::TableCursor> openTable(std::string_view) override { return nullptr; }

  private:
    struct Vazio final : db::ResultSet {
        bool next() override { return false; }
        bool isNull(std::string_view) const override { return true; }
        std::string text(std::string_view) const override { return {}; }
        std::int64_t integer(std::string_view) const override { return 0; }
        double real(std::string_view) const override { return 0; }
        std::optional<db::Date> date(std::string_view) const override { return std::nullopt; }
        std::vector<std::string> columns() const override { return {}; }
    };
    bool falha_;
};

TEST_F(EmissaoNaInicializacao, FirebirdSemOConhecimentoOuComFalhaParaComAMensagem) {
    struct Caso {
        bool falha;
        std::string mensagem;
    };
    const Caso casos[] = {
        {false, std::string(40, ' ') +
                    "A V I S O  \r\n\r\nConhecimento Transporte não encontrado na base de "
                    "dados.\r\n\r\n"},
        {true,
         std::string(26, ' ') + "Erro ao executar a consulta SQL \r\n\r\n Erro: conexão perdida"},
    };
    subsistemas.carregaDadosEmpresa = nullptr;
    for (const Caso& caso : casos) {
        subsistemas.abrirBancoDados = [falha = caso.falha](run::Execucao& execucao) {
            execucao.contexto.BancoDados = db::Banco::Firebird;
            execucao.bancoDados = std::make_unique<BancoRespondendo>(falha);
        };
        const run::Execucao& execucao = executar("1", "101");
        EXPECT_EQ(execucao.contexto.UltimaMensagem, caso.mensagem);
        EXPECT_EQ(execucao.contexto.ModeloCTe, "") << "o Firebird não escolhe o modelo";
        EXPECT_TRUE(tela.janelaMostrada);
        // A bill not found leaves nothing sent to look at; a failed query changes no page.
        EXPECT_EQ(tela.paginasVisiveis.at(ui::PaginaXml::XmlEnviado), caso.falha);
        EXPECT_FALSE(tela.paginasVisiveis.at(ui::PaginaXml::RetornoWs));
    }
}

TEST_F(EmissaoNaInicializacao, FalhaDaFormaCurtaViraMensagemEZero) {
    run::Execucao& execucao = executar("16", "101");
    // The kept row belongs to the database being replaced: let it go first, as a run does.
    execucao.conhecimento = {};
    execucao.bancoDados = std::make_unique<BancoRespondendo>(true);
    EXPECT_EQ(run::exeSQLConhecimento(execucao), 0);
    EXPECT_EQ(execucao.contexto.UltimaMensagem,
              " \r\nOcorreu erro na busca no banco de dados (SQL).\r\nconexão perdida\r\n\r\n");
}

}  // namespace
