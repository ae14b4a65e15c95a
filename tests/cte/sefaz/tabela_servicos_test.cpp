// The endpoint table: the authoriser's URL by state and form; an own ini overrides it.
#include "cte/sefaz/tabela_servicos.h"

#include "cte/xml/dfe_exception.h"
#include "sefaz_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

namespace {

using namespace cte::sefaz;
using cte::model::TipoAmbiente;
using cte::model::TipoEmissao;

// The defaults describe a CT-e 3.00 in normal emission in the test environment, so a case names
// only what it varies. Arguments are positional: asking for another model means spelling out the
// environment and the form first, as the CT-e OS cases do.
ConfiguracoesCTe conf(std::string_view uf, TipoAmbiente ambiente = TipoAmbiente::taHomologacao,
                      TipoEmissao forma = TipoEmissao::teNormal,
                      ModeloCTe modelo = ModeloCTe::moCTe, VersaoCTe versao = VersaoCTe::ve300) {
    ConfiguracoesCTe c;
    c.WebServices.setUF(uf);
    c.WebServices.Ambiente = ambiente;
    c.Geral.FormaEmissao = forma;
    c.Geral.ModeloDF = modelo;
    c.Geral.VersaoDF = versao;
    return c;
}

// A case holds its configuration and expected URL by value, because both are built from
// temporaries in the instantiation. servico is only a view, so it must refer to text that outlives
// the case.
struct CasoEmbutido {
    // Becomes the suffix of the test name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* caso;
    ConfiguracoesCTe conf;
    std::string_view servico;
    std::string urlEsperada;
};

class TabelaEmbutidaTest : public testing::TestWithParam<CasoEmbutido> {};

// The built-in table answers for the states that delegate and for the contingency forms.
TEST_P(TabelaEmbutidaTest, encontraAUrlDoAutorizador) {
    TabelaServicos tabela(TabelaServicos::TabelaEmbutida(), "CTeServicos");
    ServicoLocalizado achado = tabela.LerServicoDeParams(GetParam().conf, GetParam().servico);
    EXPECT_EQ(achado.URL, GetParam().urlEsperada);
    EXPECT_EQ(achado.VersaoDados(), "3.00");
}

// The bases end in a slash so that a case adds only the service path. The comparison is
// case-sensitive: this base says cteWEB while the SP event addresses say cteweb, so those have to
// be written out in full below.
const std::string kSpHom = "https://homologacao.nfe.fazenda.sp.gov.br/cteWEB/services/";
const std::string kSvrsHom = "https://cte-homologacao.svrs.rs.gov.br/ws/";
const std::string kMgProd = "https://cte.fazenda.mg.gov.br/cte/services/";

// RecepcaoEventoAN gives MG the SP address both in normal emission and under teDPEC, while PE gets
// the RS one. Ordinary services under teDPEC stay with the state, so a lookup that switched every
// service on the form would break the reception, receipt and status cases. With teSVCRS it is the
// form that sends GO's query to the RS address.
INSTANTIATE_TEST_SUITE_P(
    Autorizadores, TabelaEmbutidaTest,
    testing::Values(
        CasoEmbutido{"AP_usa_SP", conf("AP"), servico::CTeStatusServico,
                     kSpHom + "cteStatusServico.asmx"},
        CasoEmbutido{"BA_usa_SVRS", conf("BA"), servico::CTeRecepcao,
                     kSvrsHom + "cterecepcao/CteRecepcao.asmx"},
        CasoEmbutido{
            "CTeOS_usa_secao_CTe",
            conf("MG", TipoAmbiente::taProducao, TipoEmissao::teNormal, ModeloCTe::moCTeOS),
            servico::CTeRecepcaoOS, kMgProd + "CteRecepcaoOS"},
        // The CT-e an EPEC declares, its status and receipt are the state's; only the event
        // goes to the contingency authoriser.
        CasoEmbutido{"CTe_do_EPEC_de_MG_recebido_por_MG",
                     conf("MG", TipoAmbiente::taHomologacao, TipoEmissao::teDPEC),
                     servico::CTeRecepcao,
                     "https://hcte.fazenda.mg.gov.br/cte/services/CteRecepcao"},
        CasoEmbutido{"CTe_do_EPEC_de_SP_recebido_por_SP",
                     conf("SP", TipoAmbiente::taHomologacao, TipoEmissao::teDPEC),
                     servico::CTeRecepcao, kSpHom + "cteRecepcao.asmx"},
        CasoEmbutido{"recibo_do_EPEC_de_MG_em_MG",
                     conf("MG", TipoAmbiente::taHomologacao, TipoEmissao::teDPEC),
                     servico::CTeRetRecepcao,
                     "https://hcte.fazenda.mg.gov.br/cte/services/CteRetRecepcao"},
        CasoEmbutido{"status_do_EPEC_de_SP_em_SP",
                     conf("SP", TipoAmbiente::taHomologacao, TipoEmissao::teDPEC),
                     servico::CTeStatusServico, kSpHom + "cteStatusServico.asmx"},
        CasoEmbutido{"evento_EPEC_em_EPEC_de_MG_endereco_SVC_SP",
                     conf("MG", TipoAmbiente::taHomologacao, TipoEmissao::teDPEC),
                     servico::RecepcaoEventoAN,
                     "https://homologacao.nfe.fazenda.sp.gov.br/cteweb/services/"
                     "cteRecepcaoEvento.asmx"},
        CasoEmbutido{"evento_EPEC_de_MG_endereco_SVC_SP", conf("MG"), servico::RecepcaoEventoAN,
                     "https://homologacao.nfe.fazenda.sp.gov.br/cteweb/services/"
                     "cteRecepcaoEvento.asmx"},
        CasoEmbutido{"evento_EPEC_de_PE_endereco_SVC_RS", conf("PE"), servico::RecepcaoEventoAN,
                     kSvrsHom + "cterecepcaoevento/cterecepcaoevento.asmx"},
        CasoEmbutido{"SVC_RS_responde_como_SVRS",
                     conf("GO", TipoAmbiente::taHomologacao, TipoEmissao::teSVCRS),
                     servico::CTeConsultaProtocolo, kSvrsHom + "cteconsulta/CteConsulta.asmx"}),
    [](const auto& caso) { return std::string(caso.param.caso); });

// Every state, in both environments and both models, and both contingency authorisers find
// an https address for every service the program calls.
TEST(TabelaEmbutidaCompletaTest, todoAutorizadorTemTodoServico) {
    const TabelaServicos tabela(TabelaServicos::TabelaEmbutida(), "CTeServicos");
    const std::vector<std::string_view> estados = {
        "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
        "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    // RecepcaoEventoAN is not in this list because the list also drives the SVC-RS and SVC-SP
    // lookups below; the state loop asks for it separately.
    const std::vector<std::string_view> servicosCTe = {
        servico::CTeRecepcao,          servico::CTeRetRecepcao,   servico::CTeInutilizacao,
        servico::CTeConsultaProtocolo, servico::CTeStatusServico, servico::RecepcaoEvento};
    const std::vector<std::string_view> servicosCTeOS = {
        servico::CTeRecepcaoOS, servico::CTeConsultaProtocolo, servico::CTeStatusServico,
        servico::RecepcaoEvento, servico::CTeInutilizacao};
    // Reports each problem without stopping, so a single run lists every gap in the table and not
    // just the first. onde is the label that says which model, state and environment failed, for
    // example CTe_SP_H.
    const auto conferir = [&](const ConfiguracoesCTe& c, std::string_view servicoPedido,
                              const std::string& onde) {
        ServicoLocalizado achado;
        try {
            achado = tabela.LerServicoDeParams(c, servicoPedido);
        } catch (const cte::xml::DFeException& erro) {
            ADD_FAILURE() << onde << " " << servicoPedido << ": " << erro.what();
            return;
        }
        EXPECT_TRUE(achado.URL.starts_with("https://")) << onde << " " << servicoPedido;
        EXPECT_EQ(achado.VersaoDados(), "3.00") << onde << " " << servicoPedido;
    };
    // Per environment the state loop makes 27 x (6 + 1 + 5) = 324 lookups and the contingency loop
    // 2 x 6 = 12, so the test makes 672 in all against the one table.
    for (const TipoAmbiente ambiente : {TipoAmbiente::taProducao, TipoAmbiente::taHomologacao}) {
        const std::string letra = ambiente == TipoAmbiente::taProducao ? "P" : "H";
        for (const std::string_view uf : estados) {
            const std::string onde = std::string(uf) + "_" + letra;
            for (const std::string_view s : servicosCTe) {
                conferir(conf(uf, ambiente), s, "CTe_" + onde);
            }
            conferir(conf(uf, ambiente), servico::RecepcaoEventoAN, "CTe_" + onde);
            for (const std::string_view s : servicosCTeOS) {
                conferir(conf(uf, ambiente, TipoEmissao::teNormal, ModeloCTe::moCTeOS), s,
                         "CTeOS_" + onde);
            }
        }
        for (const auto& [forma, nome] : {std::pair{TipoEmissao::teSVCRS, "SVC-RS"},
                                          std::pair{TipoEmissao::teSVCSP, "SVC-SP"}}) {
            for (const std::string_view s : servicosCTe) {
                conferir(conf("GO", ambiente, forma), s, std::string(nome) + "_" + letra);
            }
        }
    }
}

// The CT-e OS of a state with an own authoriser goes to that authoriser in test mode too.
TEST(TabelaEmbutidaCompletaTest, recepcaoOSEmHomologacao) {
    const TabelaServicos tabela(TabelaServicos::TabelaEmbutida(), "CTeServicos");
    // Returns the URL by value, since the located service is a temporary that ends with the
    // statement. A lookup that throws is not caught here and fails the test.
    const auto url = [&](std::string_view uf) {
        return tabela
            .LerServicoDeParams(
                conf(uf, TipoAmbiente::taHomologacao, TipoEmissao::teNormal, ModeloCTe::moCTeOS),
                servico::CTeRecepcaoOS)
            .URL;
    };
    EXPECT_EQ(url("SP"), kSpHom + "cteRecepcaoOS.asmx");
    EXPECT_EQ(url("BA"), kSvrsHom + "cterecepcaoos/cterecepcaoos.asmx");
    EXPECT_EQ(url("MG"), "https://hcte.fazenda.mg.gov.br/cte/services/CteRecepcaoOS");
}

// Layout 4.00: every state, environment and model finds each 4.00 service at a 4.00 address
// of its own authoriser, and the contingency authorisers at the ones that run them.
TEST(TabelaEmbutidaCompletaTest, leiaute400TemOsServicosV4DoAutorizador) {
    const TabelaServicos tabela(TabelaServicos::TabelaEmbutida(), "CTeServicos");
    // Each service is paired with the text that must occur in its address. CTeConsultaProtocolo is
    // found as CTeConsultaV4, so the text cannot be derived by adding V4 to the service name.
    const std::vector<std::pair<std::string_view, std::string_view>> servicosCTe = {
        {servico::CTeRecepcaoSinc, "CTeRecepcaoSincV4"},
        {servico::CTeConsultaProtocolo, "CTeConsultaV4"},
        {servico::CTeStatusServico, "CTeStatusServicoV4"},
        {servico::RecepcaoEvento, "CTeRecepcaoEventoV4"}};
    // Gives back the error message in place of the URL when the lookup throws. A missing address
    // then fails the comparison with its explanation in view, and the MS_H case below can compare
    // the message itself. Both returns must be std::string for the lambda's return type to be
    // deduced.
    const auto url = [&](const ConfiguracoesCTe& c, std::string_view s) {
        try {
            const ServicoLocalizado achado = tabela.LerServicoDeParams(c, s);
            EXPECT_EQ(achado.VersaoDados(), "4.00");
            return achado.URL;
        } catch (const cte::xml::DFeException& erro) {
            return std::string(erro.what());
        }
    };
    for (const TipoAmbiente ambiente : {TipoAmbiente::taProducao, TipoAmbiente::taHomologacao}) {
        for (const std::string_view uf :
             {"AC", "BA", "GO", "MG", "MS", "MT", "PR", "RS", "SP", "TO", "AP", "PE", "RR"}) {
            const std::string onde =
                std::string(uf) + (ambiente == TipoAmbiente::taProducao ? "_P" : "_H");
            for (const auto& [s, nome] : servicosCTe) {
                const std::string endereco = url(
                    conf(uf, ambiente, TipoEmissao::teNormal, ModeloCTe::moCTe, VersaoCTe::ve400),
                    s);
                EXPECT_TRUE(endereco.starts_with("https://")) << onde << " " << endereco;
                EXPECT_NE(endereco.find(nome), std::string::npos) << onde << " " << endereco;
            }
            const std::string os =
                url(conf(uf, ambiente, TipoEmissao::teNormal, ModeloCTe::moCTeOS, VersaoCTe::ve400),
                    servico::CTeRecepcaoOS);
            // The exact message is expected, so adding this address to the table fails the test
            // and this branch has to go with it. The section it quotes is CTe_MS_H although the
            // model is CT-e OS: both models read the same section.
            if (onde == "MS_H") {  // the published list has no CT-e OS reception 4.00 there
                EXPECT_EQ(os,
                          "URL para o serviço \"CTeRecepcaoOS\" não encontrada na sessão "
                          "\"CTe_MS_H\" no arquivo \"CTeServicos\"");
            } else {
                EXPECT_NE(os.find("CTeRecepcaoOSV4"), std::string::npos) << onde << " " << os;
            }
        }
    }
    const auto hom400 = [](std::string_view uf, TipoEmissao forma) {
        return conf(uf, TipoAmbiente::taHomologacao, forma, ModeloCTe::moCTe, VersaoCTe::ve400);
    };
    // Layout 4.00 has another base path at SP, CTeWS/WS instead of the cteWEB/services of kSpHom,
    // so the 3.00 constant cannot be reused; the RS base is the same text as kSvrsHom.
    const std::string sp = "https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/";
    const std::string svrs = "https://cte-homologacao.svrs.rs.gov.br/ws/";
    EXPECT_EQ(url(hom400("PE", TipoEmissao::teNormal), servico::CTeRecepcaoSinc),
              sp + "CTeRecepcaoSincV4.asmx");
    EXPECT_EQ(url(hom400("BA", TipoEmissao::teNormal), servico::CTeStatusServico),
              svrs + "CTeStatusServicoV4/CTeStatusServicoV4.asmx");
    // Under a contingency form the authoriser follows the form: GO with teSVCRS reaches RS, and MG
    // with teSVCSP reaches SP although MG has a reception of its own.
    EXPECT_EQ(url(hom400("GO", TipoEmissao::teSVCRS), servico::CTeRecepcaoSinc),
              svrs + "CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx");
    EXPECT_EQ(url(hom400("MG", TipoEmissao::teSVCSP), servico::CTeRecepcaoSinc),
              sp + "CTeRecepcaoSincV4.asmx");
    // EPEC goes to the event service of the contingency authoriser; the CT-e it declares to
    // the state's own reception.
    EXPECT_EQ(url(hom400("SP", TipoEmissao::teDPEC), servico::CTeRecepcaoSinc),
              sp + "CTeRecepcaoSincV4.asmx");
    EXPECT_EQ(url(hom400("MG", TipoEmissao::teDPEC), servico::CTeRecepcaoSinc),
              "https://hcte.fazenda.mg.gov.br/cte/services/CTeRecepcaoSincV4");
    EXPECT_EQ(url(hom400("BA", TipoEmissao::teDPEC), servico::CTeConsultaProtocolo),
              svrs + "CTeConsultaV4/CTeConsultaV4.asmx");
    // Here RecepcaoEvento itself moves under teDPEC, where the 3.00 cases ask for
    // RecepcaoEventoAN. MG is sent to SP, and SP, which cannot stand in for itself, to RS.
    EXPECT_EQ(url(hom400("MG", TipoEmissao::teDPEC), servico::RecepcaoEvento),
              sp + "CTeRecepcaoEventoV4.asmx");
    EXPECT_EQ(url(hom400("SP", TipoEmissao::teDPEC), servico::RecepcaoEvento),
              svrs + "CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx");
}

// A 4.00 lookup takes only a 4.00 key: an older or unversioned one is never its address.
TEST(TabelaServicos, leiaute400NuncaUsaEnderecoDeOutraVersao) {
    // SP has a status key for 3.00 only, a query key without a version and a 4.00 event key with
    // an empty value. None of them counts as an address, so each lookup goes on through Usar to
    // CTe_PA_H, which has only the event service. The not-found messages therefore name CTe_PA_H,
    // the last section searched, and not CTe_SP_H.
    const TabelaServicos tabela(R"(
[CTe_SP_H]
CTeStatusServico_3.00=https://sp/status300
CTeConsultaProtocolo=https://sp/consulta
RecepcaoEvento_4.00=
Usar=CTe_PA_H
[CTe_PA_H]
RecepcaoEvento_4.00=https://pa/evento400
)",
                                "proprio.ini");
    const ConfiguracoesCTe c = conf("SP", TipoAmbiente::taHomologacao, TipoEmissao::teNormal,
                                    ModeloCTe::moCTe, VersaoCTe::ve400);
    const auto obtido = [&](std::string_view s) {
        try {
            const ServicoLocalizado achado = tabela.LerServicoDeParams(c, s);
            return achado.URL + " " + achado.VersaoDados();
        } catch (const cte::xml::DFeException& erro) {
            return std::string(erro.what());
        }
    };
    EXPECT_EQ(obtido(servico::CTeStatusServico),
              "URL para o serviço \"CTeStatusServico\" não encontrada na sessão \"CTe_PA_H\" "
              "no arquivo \"proprio.ini\"");
    EXPECT_EQ(obtido(servico::CTeConsultaProtocolo),
              "URL para o serviço \"CTeConsultaProtocolo\" não encontrada na sessão "
              "\"CTe_PA_H\" no arquivo \"proprio.ini\"");
    // The empty key is passed over as if it were absent; were it accepted, the result would be an
    // empty address followed by the version.
    EXPECT_EQ(obtido(servico::RecepcaoEvento), "https://pa/evento400 4.00");
}

// Sections, keys and versions in a table of our own, as an installation's file.
constexpr std::string_view kTabelaPropria = R"(
[CTe_SP_H]
CTeStatusServico_2.00=https://sp/status200
cteconsultaprotocolo_2.00=https://sp/consulta200
CTeConsultaProtocolo_3.10=https://sp/consulta310
CTeInutilizacao=https://sp/inutilizacao
CTeRecepcao_3.00=
Usar=CTe_AN_H
[CTe_AN_H]
Usar=CTe_XX_H
[CTe_XX_H]
Usar=CTe_SP_H
[CTe_RJ_H]
Usar=CTe_PA_H
[CTe_PA_H]
CTeStatusServico_3.00=https://pa/status
[CTe_MG_H]
CTeStatusServico_3.00=https://mg/status
)";

struct CasoPropria {
    const char* caso;
    std::string_view uf;
    std::string_view servico;
    std::string esperado;  // the URL and version, or the message
};

// The Usar cases, traced: RJ holds only a redirect and ends at the status address of PA.
// CTeRecepcao for SP has an empty key, so the lookup goes CTe_SP_H, CTe_AN_H, CTe_XX_H and back to
// CTe_SP_H, and meeting that section again ends it with the circular message. MG has neither the
// service nor Usar, so its address is not found, while BA fails earlier because its section is
// absent.
class TabelaPropriaTest : public testing::TestWithParam<CasoPropria> {};

TEST_P(TabelaPropriaTest, seguePalavrasEVersoes) {
    TabelaServicos tabela(kTabelaPropria, "/etc/qv/CTeServicos.ini");
    std::string obtido;
    try {
        ServicoLocalizado achado =
            tabela.LerServicoDeParams(conf(GetParam().uf), GetParam().servico);
        obtido = achado.URL + " " + achado.VersaoDados();
    } catch (const cte::xml::DFeException& erro) {
        obtido = erro.what();
    }
    EXPECT_EQ(obtido, GetParam().esperado);
}

// The cases ask for 3.00. CTeConsultaProtocolo is listed for 2.00 and 3.10: 3.10 is above the
// request and is skipped, so 2.00 wins, even though its key is in lower case. A key with no
// version is accepted here and reported as 0.00, whereas a 4.00 request refuses it.
INSTANTIATE_TEST_SUITE_P(
    Regras, TabelaPropriaTest,
    testing::Values(
        CasoPropria{"so_2_00_listado", "SP", servico::CTeStatusServico,
                    "https://sp/status200 2.00"},
        CasoPropria{"maior_versao_ate_a_pedida_sem_caixa", "SP", servico::CTeConsultaProtocolo,
                    "https://sp/consulta200 2.00"},
        CasoPropria{"chave_sem_versao", "SP", servico::CTeInutilizacao,
                    "https://sp/inutilizacao 0.00"},
        CasoPropria{"delegacao_de_duas_etapas", "RJ", servico::CTeStatusServico,
                    "https://pa/status 3.00"},
        CasoPropria{"redirecionamento_circular", "SP", servico::CTeRecepcao,
                    "Redirecionamento circular detectado: Sessão \"CTe_SP_H\" no arquivo "
                    "\"/etc/qv/CTeServicos.ini\""},
        CasoPropria{"secao_ausente", "BA", servico::CTeStatusServico,
                    "Sessão \"CTe_BA_H\", não encontrada no arquivo \"/etc/qv/CTeServicos.ini\""},
        CasoPropria{"sem_url_e_sem_usar", "MG", servico::CTeRecepcao,
                    "URL para o serviço \"CTeRecepcao\" não encontrada na sessão \"CTe_MG_H\" no "
                    "arquivo \"/etc/qv/CTeServicos.ini\""}),
    [](const auto& caso) { return std::string(caso.param.caso); });

// A schema of the requested version makes it the data version even where only 2.00 is listed.
TEST(TabelaServicos, schemaDaVersaoPedidaDefineVersaoDados) {
    TabelaServicos tabela(kTabelaPropria, "tabela");
    NomesSchema schemas(sefaz_testing::pastaSchemas());
    // The same lookup without schemas reports 2.00, the version of the key found. Here the schema
    // folder decides the data version but not the address, which still comes from the 2.00 key.
    ServicoLocalizado achado = tabela.LerServicoDeParams(conf("SP"), servico::CTeStatusServico,
                                                         schemas, LayOutCTe::LayCTeStatusServico);
    EXPECT_EQ(achado.URL, "https://sp/status200");
    EXPECT_EQ(achado.VersaoDados(), "3.00");
}

// The file IniServicos, when present, replaces the built-in table and names itself in messages.
TEST(TabelaServicos, arquivoIniServicosSobrepoeAEmbutida) {
    testing_support::PastaTemporaria pasta;
    auto arquivo = pasta.caminho() / "CTeServicos.ini";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before Carregar reads it. Binary mode keeps the line ends as they are in the
    // text.
    std::ofstream(arquivo, std::ios::binary) << kTabelaPropria;
    ConfiguracoesCTe c = conf("MG");
    c.Arquivos.IniServicos = arquivo.string();
    EXPECT_EQ(TabelaServicos::Carregar(c).LerServicoDeParams(c, servico::CTeStatusServico).URL,
              "https://mg/status");
    // A configured path with no file behind it is not an error: the built-in table is used,
    // recognised here by its name.
    c.Arquivos.IniServicos = (pasta.caminho() / "ausente.ini").string();
    EXPECT_EQ(TabelaServicos::Carregar(c).nome(), "CTeServicos");
}

}  // namespace
