// GerarCTe2 over the demo company's bills as the real query returns them on each back-end:
// normal bills build to the end with nothing to report, faulty ones stop with their message.

#include "cte/builders/carga_dados_empresa.h"
#include "cte/builders/gerar_cte.h"
#include "cte/builders/gerar_cte_os.h"
#include "cte/sefaz/dfe_ssl.h"
#include "cte/sefaz/document_signing.h"
#include "cte/sefaz/schema_names.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/test_certificate.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/gerar_xml_conhecimento.h"
#include "platform/process.h"
#include "records/consultas_conhecimento.h"
#include "support/cte_exemplos.h"
#include "support/temp_dir.h"
#include "tools/empresa_demo/banco_demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cte::builders {
namespace {

using demo_testing::Alvo;

demo_testing::BancosDemo& bancos() {
    static demo_testing::BancosDemo todos;
    return todos;
}

// Read once from the program folder. The contexts hold a pointer to this table, which stays valid
// because the object is static.
const TabelaPaises& paises() {
    static const TabelaPaises tabela =
        TabelaPaises::carregar(std::filesystem::path(QV_PROGRAM_DIR) / "paises_bacen.csv");
    return tabela;
}

// Everything a build leaves behind. The context writes into these members while the builder runs,
// so the object has to outlive the context. finalizacoesContingencia counts the calls to the
// callback that ends a contingency bill.
struct Resultado {
    model::Conhecimentos conhecimentos;
    ComponenteCTe componente;
    std::string UltimaMensagem;
    std::vector<std::string> memo;
    int finalizacoesContingencia = 0;
};

// Loads the company and the bill, then runs the builder that the bill's model and back-end call
// for. The defaults are production, operation 1 and the default layout, under which bill 000107 is
// refused with a message that names 3.00.
Resultado gerar(Alvo alvo, const std::string& numero,
                model::TipoAmbiente ambiente = model::TipoAmbiente::taProducao,
                const std::string& operacao = "1", const LeiauteCTe& leiaute = {}) {
    db::Backend& banco = bancos().para(alvo).banco();
    const db::Banco tipo = alvo == Alvo::Dbf ? db::Banco::Dbf : db::Banco::Firebird;
    const CargaEmpresa empresa = carregaDadosEmpresa(banco, tipo, [](const std::string&) {});
    // The demo company must load without registration errors; otherwise a message seen later could
    // come from the company and not from the bill.
    EXPECT_EQ(empresa.ErrosCadastro, "");
    auto conhecimento = records::consultaSQLPrincipal(banco, numero, "001");
    EXPECT_TRUE(conhecimento.encontrado) << numero;
    Resultado resultado;
    // Set before the build because the builder reads it: in homologation the sender's name is
    // replaced by a fixed text.
    resultado.componente.ambiente = ambiente;
    std::string errosCadastro;
    ContextoConstrucao contexto{
        .linha = *conhecimento.linha,
        .banco = banco,
        .empresa = empresa.dados,
        .Operacao = operacao,
        .NumeroCTe = numero,
        .SerieCTe = "001",
        .BancoDados = tipo,
        .ExibirNomeFantasiaDacte = "S",
        .OBS_CPG = "S",
        .CnpjEmitenteCampoPlaca = "",
        .leiaute = leiaute,
        .componente = resultado.componente,
        .envioEmLote = false,
        .CodigoNumerico = "12345678",
        .NumeroLote = "1",
        .conhecimentos = resultado.conhecimentos,
        .UltimaMensagem = resultado.UltimaMensagem,
        .memo = resultado.memo,
        .ErrosCadastro = errosCadastro,
        .finalizarContingencia =
            [&resultado](ContextoConstrucao&) { ++resultado.finalizacoesContingencia; },
        .paises = &paises()};
    // As create-and-send chooses: the CT-e OS builder for a model 67 bill on DBF.
    if (tipo == db::Banco::Dbf && records::modeloDoConhecimento(*conhecimento.linha) == "67") {
        GerarCTeOS(contexto);
    } else {
        GerarCTe2(contexto);
    }
    return resultado;
}

// Heading of the invoice key message, with 33 blanks and one line break, where the other messages
// have 40 or 41 blanks and an empty line. It must stay above kConhecimentos, because objects in
// one file are initialised in the order they are defined.
const std::string kTitulo33 = std::string(33, ' ') + "A V I S O\r\n";

struct Esperado {
    const char* numero;
    std::string mensagem;  // UltimaMensagem
    std::vector<std::string> memo;
};

// An empty message means that the bill builds to its end. Each bill that stops also leaves one
// line in the memo, the same for all causes. The texts are compared whole, so the blanks that
// centre the heading and the line breaks must match as well.
const Esperado kConhecimentos[] = {
    {"000101", "", {}},
    {"000102", "", {}},
    {"000103", "", {}},
    {"000104", "", {}},
    {"000105", "", {}},
    {"000106", "", {}},
    // Its previous document is a paper CTRC, a type the 3.00 layout no longer has.
    {"000107",
     std::string(40, ' ') +
         "A V I S O\r\n\r\n Documento anterior em papel (CTRC 0000058214 série 1) "
         "não é aceito no CT-e 3.00. Informe a chave do CT-e anterior!\r\n\r\n",
     {"Operação abortada"}},
    {"000108", "", {}},
    // Export to a company abroad, whose CNPJ is zeros.
    {"000109", "", {}},
    {"000110", "", {}},
    {"000111", "", {}},
    {"000112",
     std::string(41, ' ') +
         "A V I S O\r\n\r\n Favor informar o CST do Conhecimento de Transporte na aba F2!\r\n\r\n",
     {"Operação abortada"}},
    // The 43 characters as the fixed-width column holds them, padded.
    {"000113",
     kTitulo33 + "<CHAVE NFe>\r\n    Chave da Nota Fiscal Eletrônica "
                 "(3526124321567800010255001000123503177120855 )inválida. \r\n\r\n",
     {"Operação abortada"}},
    {"000114",
     std::string(40, ' ') + "A V I S O\r\n\r\n Inscrição Estadual do Emitente do CT-e Anterior "
                            "inválida!\r\n\r\n",
     {"Operação abortada"}},
};

class GerarCTeDemo : public testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
    }
    static void TearDownTestSuite() { bancos().esquecer(); }
};

TEST_P(GerarCTeDemo, EveryBillBuildsOrStopsWithItsMessage) {
    for (const Esperado& e : kConhecimentos) {
        SCOPED_TRACE(e.numero);
        const Resultado r = gerar(GetParam(), e.numero);
        EXPECT_EQ(r.UltimaMensagem, e.mensagem);
        EXPECT_EQ(r.memo, e.memo);
        // Holds for the stopped bills too. The CT-e is already in the list, with its number and
        // emitter filled, when a later step gives up, so a count of one does not mean that the
        // build succeeded.
        ASSERT_EQ(r.conhecimentos.Count(), 1u);
        const model::CTe& cte = r.conhecimentos[0].CTe;
        // stoi reads base ten by default, so the leading zeros do no harm: "000101" gives 101.
        EXPECT_EQ(cte.ide.nCT, std::stoi(e.numero));
        EXPECT_EQ(cte.emit.enderEmit.cMun, 3509502);
        // The Firebird emitter load reads no trade name.
        EXPECT_EQ(cte.emit.xFant, GetParam() == Alvo::Dbf ? "SERRA AZUL CARGAS" : "");
    }
}

TEST_P(GerarCTeDemo, PartiesAndServiceOfTheFullLoadBill) {
    const Resultado r = gerar(GetParam(), "000111", model::TipoAmbiente::taHomologacao);
    ASSERT_EQ(r.conhecimentos.Count(), 1u);
    const model::CTe& cte = r.conhecimentos[0].CTe;
    // Only the sender's name is checked against the homologation text. The pickup place and the
    // payer below keep their own names in the same build.
    EXPECT_EQ(cte.rem.xNome, "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO – SEM VALOR FISCAL");
    EXPECT_EQ(cte.rem.enderReme.cMun, 3550308);
    EXPECT_EQ(cte.rem.locColeta.xNome, "COOPERATIVA AGRÍCOLA DE RIBEIRÃO PRETO");
    EXPECT_EQ(cte.rem.locColeta.cMun, 3543402);
    EXPECT_EQ(cte.dest.locEnt.cMun, 5208707);
    // When the payer is none of the usual parties, toma03 holds only that choice, and the payer's
    // name and address are in toma4.
    EXPECT_EQ(cte.ide.toma03.Toma, model::Tomador::tmOutros);
    EXPECT_EQ(cte.ide.toma4.xNome, "MERCANTIL NORDESTE DE ELETROS LTDA");
    EXPECT_EQ(cte.ide.toma4.enderToma.cMun, 2611606);
    // The service starts in the sender's municipality, 3550308, not in that of the pickup place,
    // 3543402. In the same way cMunFim differs from the delivery place, 5208707.
    EXPECT_EQ(cte.ide.cMunIni, 3550308);
    EXPECT_EQ(cte.ide.cMunFim, 4314902);
    EXPECT_NE(cte.compl_.xObs.find(" Local de Coleta: Ribeirão Preto - SP"), std::string::npos);
}

TEST_P(GerarCTeDemo, ContingencyBillIsFinishedOutsideResendAndRebuild) {
    // Operations 1 and 12 must call the callback once, 9 and 18 not at all. The emission type and
    // the contingency time are expected in all four, so only the finishing step depends on the
    // operation.
    const std::pair<const char*, int> casos[] = {{"1", 1}, {"12", 1}, {"9", 0}, {"18", 0}};
    for (const auto& [operacao, finalizacoes] : casos) {
        const Resultado r = gerar(GetParam(), "000105", model::TipoAmbiente::taProducao, operacao);
        EXPECT_EQ(r.finalizacoesContingencia, finalizacoes) << operacao;
        // The emission type has to reach the component as well as the CT-e, as the two are
        // separate settings.
        EXPECT_EQ(r.componente.formaEmissao, model::TipoEmissao::teFSDA);
        EXPECT_EQ(r.conhecimentos[0].CTe.ide.tpEmis, model::TipoEmissao::teFSDA);
        EXPECT_EQ(r.conhecimentos[0].CTe.ide.dhCont,
                  platform::encodeDateTime({2026, 12, 11, 14, 5}));
    }
    // A control: a bill outside contingency must not be finished, even by operation 1, which
    // finishes 000105.
    EXPECT_EQ(gerar(GetParam(), "000101").finalizacoesContingencia, 0);
}

TEST_P(GerarCTeDemo, ConsultationTakesTheAuthorisationTime) {
    // Operation 3 and the default operation 1 read the same bill, yet dhEmi is 10:42:17 in one and
    // 08:20:31 in the other. The difference comes from the operation alone.
    const Resultado consulta = gerar(GetParam(), "000110", model::TipoAmbiente::taProducao, "3");
    EXPECT_EQ(consulta.conhecimentos[0].CTe.ide.dhEmi,
              platform::encodeDateTime({2026, 12, 10, 10, 42, 17}));
    const Resultado envio = gerar(GetParam(), "000110");
    EXPECT_EQ(envio.conhecimentos[0].CTe.ide.dhEmi,
              platform::encodeDateTime({2026, 12, 10, 8, 20, 31}));
}

// The demo carrier's own certificate, made once per test process.
struct AssinaturaDemo {
    // Must stay the first member. Members are initialised in the order they are declared, and the
    // certificate is created in this folder before ssl opens its store there. They are destroyed
    // in reverse, so the folder goes last.
    testing_support::PastaTemporaria pasta;
    cte::sefaz::CertificadoTeste certificado =
        cte::sefaz::CriarCertificadoTeste({.CNPJ = "23456789000195",
                                           .RazaoSocial = "TRANSPORTES SERRA AZUL LTDA",
                                           .pasta = pasta.caminho()});
    cte::sefaz::DFeSSL ssl{cte::sefaz::RepositorioCertificados(pasta.caminho())};

    // Selects the certificate in the store by its serial number, which is known only after the
    // certificate has been created.
    AssinaturaDemo() { ssl.NumeroSerie = certificado.NumeroSerie; }

    // Checks the signature with a separate program, so the signing code is not tested against
    // itself. The declared Id attribute lets xmlsec1 find the element that the signature refers
    // to; without a DTD it does not know which attribute is an identifier. The certificate's own
    // authority is given as trusted, and an exit code of zero means verified.
    bool verificaComXmlsec1(const std::string& xml) const {
        const auto arquivo = pasta.caminho() / "assinado.xml";
        testing_support::gravarArquivo(arquivo, xml);
        return platform::startProgram(
                   "xmlsec1",
                   {"--verify", "--trusted-pem", certificado.arquivoAC.string(), "--id-attr:Id",
                    "http://www.portalfiscal.inf.br/cte:infCte", arquivo.string()},
                   true) == 0;
    }
};

// Created at the first signature, so a run in which all targets are skipped makes no certificate.
AssinaturaDemo& assinatura() {
    static AssinaturaDemo demo;
    return demo;
}

// Whether a bill passes the schemas on each back-end. False means that ValidarConhecimento must
// throw, not that the build fails.
struct Validacao {
    const char* numero;
    bool validoDbf;
    bool validoFirebird;
};

// Bills that build without a message. The passenger charter 000108, a CT-e OS on DBF, is built
// on Firebird as a model 57 CT-e with no documents. The schema check is what stops it.
const Validacao kValidacoes[] = {
    {"000101", true, true}, {"000102", true, true}, {"000103", true, true},  {"000104", true, true},
    {"000105", true, true}, {"000106", true, true}, {"000108", true, false}, {"000109", true, true},
    {"000110", true, true}, {"000111", true, true},
};

// Signed, then refused by the schemas or passing them with a signature xmlsec1 verifies.
void assinarEConferir(model::Conhecimento& conhecimento, const std::string& escrito,
                      cte::sefaz::NomesSchema& schemas, bool valido) {
    // Signing comes first for refused bills too: the schemas check the signed document, and a bill
    // they refuse must still have been signed without error.
    cte::sefaz::AssinarConhecimento(conhecimento, escrito, assinatura().ssl);
    if (!valido) {
        EXPECT_THROW(cte::sefaz::ValidarConhecimento(conhecimento, schemas),
                     cte::xml::CTeException);
        // A refused bill ends here, and its signature is not verified.
        return;
    }
    // On failure the complete validation error is printed, because the exception alone would show
    // only as an unexpected throw.
    EXPECT_NO_THROW(cte::sefaz::ValidarConhecimento(conhecimento, schemas))
        << conhecimento.ErroValidacaoCompleto;
    EXPECT_TRUE(assinatura().verificaComXmlsec1(conhecimento.XMLAssinado));
}

TEST_P(GerarCTeDemo, BuiltBillsReadBackAndAreSignedAndCheckedAgainstTheSchemas) {
    cte::sefaz::NomesSchema schemas(std::filesystem::path(QV_PROGRAM_DIR) / "Schemas" / "V300");
    for (const Validacao& v : kValidacoes) {
        SCOPED_TRACE(v.numero);
        Resultado r = gerar(GetParam(), v.numero, model::TipoAmbiente::taHomologacao);
        // Fatal, because a bill that stopped half way would give an incomplete XML and misleading
        // failures further on.
        ASSERT_EQ(r.UltimaMensagem, "");
        model::Conhecimento& conhecimento = r.conhecimentos[0];
        const std::string escrito = cte::xml::GerarXML(conhecimento, {});
        model::Conhecimentos lidos;
        ASSERT_TRUE(cte::xml::LoadFromString(lidos, escrito));
        // Equal texts show that the reader takes back all that the writer put out: a field lost in
        // reading would be missing from the second text.
        EXPECT_EQ(cte::xml::GerarXML(lidos[0], {}), escrito) << "escrever, ler, escrever";
        assinarEConferir(conhecimento, escrito, schemas,
                         GetParam() == Alvo::Dbf ? v.validoDbf : v.validoFirebird);
    }
}

// The same bills in layout 4.00, their QR code over the key the first write gave them.
TEST_P(GerarCTeDemo, InLayout400EveryBillThatBuildsIsSignedAndPassesThe400Package) {
    cte::sefaz::NomesSchema schemas(std::filesystem::path(QV_PROGRAM_DIR) / "Schemas" / "V400");
    // Asks for layout 4.00 and leaves the IBSCBS settings at their defaults, with which the build
    // is still expected to give CST 000.
    const LeiauteCTe leiaute{.versao = 4.00, .IBSCBS = {}};
    for (const Validacao& v : kValidacoes) {
        SCOPED_TRACE(v.numero);
        // Homologation is needed here because the QR code added below is the homologation one.
        Resultado r = gerar(GetParam(), v.numero, model::TipoAmbiente::taHomologacao, "1", leiaute);
        ASSERT_EQ(r.UltimaMensagem, "");
        ASSERT_EQ(r.memo, std::vector<std::string>{});
        model::Conhecimento& conhecimento = r.conhecimentos[0];
        const model::CTe& cte = conhecimento.CTe;
        EXPECT_EQ(cte.infCTe.versao, 4.00);
        EXPECT_EQ(cte.emit.CRT, 3) << "the demo carrier is in the normal regime";
        EXPECT_EQ(cte.imp.IBSCBS.CST, "000");
        // The document total equals the service total, with nothing added to it.
        EXPECT_EQ(cte.imp.vTotDFe, cte.vPrest.vTPrest);
        // Run for its effect on the CT-e and not for its text: it fills infCTe.Id, which the QR
        // code needs. cte is a reference to the same object, so the next statement sees the new
        // Id.
        cte::xml::GerarXML(conhecimento, {});
        conhecimento.CTe.infCTeSupl.qrCodCTe =
            cte_exemplos::qrCodeHomologacaoSP(cte.infCTe.Id.substr(3));
        // Written again, now with the QR code. This second text is the one that is read back,
        // signed and validated. Using the first would leave the supplement out.
        const std::string escrito = cte::xml::GerarXML(conhecimento, {});
        EXPECT_EQ(conhecimento.Alertas, "");
        model::Conhecimentos lidos;
        ASSERT_TRUE(cte::xml::LoadFromString(lidos, escrito));
        EXPECT_EQ(cte::xml::GerarXML(lidos[0], {}), escrito) << "escrever, ler, escrever";
        assinarEConferir(conhecimento, escrito, schemas,
                         GetParam() == Alvo::Dbf ? v.validoDbf : v.validoFirebird);
        // Looks in the signed XML, so it proves that version 4.00 reached the document itself and
        // not only the model.
        EXPECT_NE(conhecimento.XMLAssinado.find("<infCte versao=\"4.00\""), std::string::npos);
    }
}

// The layout named in the refusal has to follow the one asked for. Only the part of the message
// that holds the version is compared, since the whole text is already checked for 3.00 in
// kConhecimentos.
TEST_P(GerarCTeDemo, InLayout400APaperPreviousDocumentNamesThatLayout) {
    const Resultado r = gerar(GetParam(), "000107", model::TipoAmbiente::taHomologacao, "1",
                              {.versao = 4.00, .IBSCBS = {}});
    EXPECT_NE(r.UltimaMensagem.find(") não é aceito no CT-e 4.00. Informe a chave"),
              std::string::npos)
        << r.UltimaMensagem;
    EXPECT_EQ(r.memo, std::vector<std::string>{"Operação abortada"});
}

INSTANTIATE_TEST_SUITE_P(Bancos, GerarCTeDemo,
                         testing::Values(Alvo::Dbf, Alvo::FirebirdEmbutido, Alvo::FirebirdServidor),
                         [](const auto& parametro) {
                             // Shows the target's name in the test name, so a failure tells at
                             // once which back-end it belongs to.
                             return demo_testing::nomeDoAlvo(parametro.param);
                         });

}  // namespace
}  // namespace cte::builders
