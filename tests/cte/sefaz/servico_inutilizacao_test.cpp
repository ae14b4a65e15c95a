// The voiding request, signed and schema-valid, its refusals, and reading the answer.
#include "cte/sefaz/servico_inutilizacao.h"

#include <gtest/gtest.h>

#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/document_signing.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/servico_comum.h"
#include "cte/xml/dfe_exception.h"
#include "sefaz_test_support.h"

namespace cte::sefaz {
namespace {

// Takes a voiding request from its number range to the processed file and pins what is refused on
// the way. GerarInutCTe writes the XML and reports doubtful data as alerts, AssinarInutilizacao
// signs it, LerRetInutCTe reads the answer and MontarProcInutCTe joins both texts. Request tests
// start from pedido, a valid request, and alter the fields they study. The checks of
// justification, CNPJ and model are separate calls that throw.
std::string schema(const char* nome) {
    return (sefaz_testing::pastaSchemas() / nome).string();
}

PedidoInutilizacao pedido() {
    PedidoInutilizacao dados;
    dados.tpAmb = model::TipoAmbiente::taHomologacao;
    dados.cUF = 35;
    dados.ano = 2026;
    // Masked, while the Id built from it uses the bare 14 digits.
    dados.CNPJ = "11.222.333/0001-81";
    dados.modelo = 57;
    dados.serie = 1;
    dados.nCTIni = 100;
    dados.nCTFin = 110;
    dados.xJust = "Falha no sistema de numeracao";
    return dados;
}

TEST(InutCTe, ComoOFixtureDaCasaAssinadoEValido) {
    const InutilizacaoEscrita escrita = GerarInutCTe(pedido(), "3.00");
    // Compared before signing, as the fixture holds the unsigned text.
    EXPECT_EQ(escrita.XML, sefaz_testing::fixture("inutilizacao.xml"));
    EXPECT_TRUE(escrita.alertas.empty());
    DFeSSL ssl(RepositorioCertificados(sefaz_testing::pastaCertificados()));
    // Selects the certificate, so it must be set before the signing call.
    ssl.NumeroSerie = sefaz_testing::certificadoEmpresa().NumeroSerie;
    const std::string assinado = AssinarInutilizacao(escrita.XML, ssl);
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(assinado, schema("inutCTe_v3.00.xsd"), mensagem)) << mensagem;
    EXPECT_TRUE(sefaz_testing::verificaComXmlsec1(assinado, "infInut"));

    const std::string retorno =
        "<retInutCTe versao=\"3.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
        "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF>"
        "<ano>26</ano><CNPJ>11222333000181</CNPJ><mod>57</mod><serie>1</serie>"
        "<nCTIni>100</nCTIni><nCTFin>110</nCTFin><dhRecbto>2026-12-14T12:00:00-03:00"
        "</dhRecbto><nProt>135260000000099</nProt></infInut></retInutCTe>";
    RetInutCTe lido;
    ASSERT_TRUE(LerRetInutCTe(retorno, lido));
    EXPECT_EQ(lido.cStat, kInutilizacaoHomologada);
    EXPECT_EQ(lido.nProt, "135260000000099");
    EXPECT_EQ(lido.nCTFin, 110);
    // lido.XML is the answer exactly as received. The signed request goes in front of it and loses
    // its XML declaration, because the wrapper brings its own.
    const std::string proc = MontarProcInutCTe(assinado, lido.XML, "3.00");
    EXPECT_EQ(proc,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"3.00\" "
              "xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
                  std::string(SemDeclaracao(assinado)) + retorno + "</ProcInutCTe>");
    EXPECT_EQ(ResumoInutilizacao(lido),
              "Versão Layout: 3.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: SP-1 \r\n"
              "Status Código: 102 \r\nStatus Descrição: Inutilizacao de numero homologado \r\n"
              "UF: SP \r\nRecebimento: 14/12/2026 12:00:00 \r\n");
}

TEST(InutCTe, IdSemAnoCom41Caracteres) {
    PedidoInutilizacao dados = pedido();
    dados.nCTIni = 10;
    dados.nCTFin = 12;
    // ID, state 35, the 14-digit CNPJ, model 57, series 001, then 10 and 12 padded to nine digits
    // each: 2 + 2 + 14 + 2 + 3 + 9 + 9 = 41.
    EXPECT_EQ(IdInutilizacao(dados), "ID351122233300018157001000000010000000012");
    EXPECT_EQ(IdInutilizacao(dados).size(), 41U);
}

// A range that runs backwards, 100 to 90, raises one alert and is still written as given.
TEST(InutCTe, FinalMenorQueInicialAindaEscritoComAlerta) {
    PedidoInutilizacao dados = pedido();
    dados.nCTFin = 90;
    const InutilizacaoEscrita escrita = GerarInutCTe(dados, "3.00");
    EXPECT_NE(escrita.XML.find("<nCTFin>90</nCTFin>"), std::string::npos);
    ASSERT_EQ(escrita.alertas.size(), 1U);
    EXPECT_NE(escrita.alertas[0].find("O numero final não pode ser menor que o inicial"),
              std::string::npos);
}

struct CasoRecusa {
    const char* nome;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*chamar)();
    const char* mensagem;
};

class RecusaTest : public ::testing::TestWithParam<CasoRecusa> {};

TEST_P(RecusaTest, MensagemExata) {
    try {
        GetParam().chamar();
        // Reached when nothing was thrown, which would otherwise let the test pass without a
        // check.
        FAIL();
    } catch (const xml::DFeException& erro) {
        EXPECT_STREQ(erro.what(), GetParam().mensagem);
    }
}

// Spaces at both ends are removed before the length is judged: three blanks count as empty, and
// the short text has 10 characters against the 15 required. The CNPJ fails on its last digit, 2
// where 1 is right, and is quoted without its mask. Model 55 is refused by number.
INSTANTIATE_TEST_SUITE_P(
    Casos, RecusaTest,
    ::testing::Values(
        CasoRecusa{"JustificativaVazia", [] { JustificativaInutilizacao("   "); },
                   "Informar uma Justificativa para Inutilização de numeração do Conhecimento "
                   "Eletronico"},
        CasoRecusa{"JustificativaCurta", [] { JustificativaInutilizacao("  ação curta  "); },
                   "A Justificativa para Inutilização de numeração do Conhecimento Eletronico "
                   "deve ter no minimo 15 caracteres"},
        CasoRecusa{"CNPJInvalido", [] { CNPJInutilizacao("11.222.333/0001-82"); },
                   "CNPJ: 11222333000182, inválido."},
        CasoRecusa{"Modelo", [] { ConferirModeloInutilizacao(55); }, "Modelo Inválido: 55"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// A true result means that the answer was recognised, not that the voiding was granted: status 682
// is read with an empty nProt. A different root returns false.
TEST(RetInutCTe, JaInutilizadoSemProtocolo) {
    RetInutCTe lido;
    ASSERT_TRUE(LerRetInutCTe(
        "<retInutCTe versao=\"3.00\"><infInut><tpAmb>2</tpAmb><cStat>682</cStat>"
        "<xMotivo>Rejeicao: Ja existe pedido de inutilizacao</xMotivo><cUF>35</cUF></infInut>"
        "</retInutCTe>",
        lido));
    EXPECT_EQ(lido.cStat, kInutilizacaoJaHomologada);
    EXPECT_TRUE(lido.nProt.empty());
    EXPECT_FALSE(LerRetInutCTe("<erro/>", lido));
}

}  // namespace
}  // namespace cte::sefaz
