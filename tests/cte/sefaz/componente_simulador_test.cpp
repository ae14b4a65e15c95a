// Every service of the component over real HTTPS, against the local authority.

#include <gtest/gtest.h>

#include <fstream>

#include "cte/sefaz/componente_cte.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/xml/access_key.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "sefaz_test_support.h"
#include "simulador.h"
#include "support/cte_exemplos.h"
#include "support/temp_dir.h"

namespace cte::sefaz {
namespace {

using sefaz_testing::certificadoEmpresa;
using sefaz_testing::fixture;
using sefaz_testing::mensagemDe;
using sefaz_testing::respostaDe;

// By position the key holds state 35, year and month 2612, CNPJ 11222333000181, model 57, series
// 001, number 000000123, emission form 1, code 12345678 and check digit 8. The helpers below cut
// it at these offsets, and it must match the key inside cte_rodoviario.xml or nothing there gets
// replaced.
constexpr const char* kChave1 = "35261211222333000181570010000001231123456788";

// The fixture's key with another number, its check digit recomputed.
std::string chaveDoNumero(int numero) {
    // The number fills offsets 25 to 33, padded to nine digits: 124 becomes 000000124 and the
    // check digit goes from 8 to 5, while 123 gives kChave1 back. A number of ten digits would
    // lengthen the key and shift the fields after it.
    std::string semDigito = std::string(kChave1).substr(0, 43);
    semDigito.replace(25, 9, fmt::format("{:09d}", numero));
    return semDigito + std::to_string(*xml::DigitoChaveAcesso(semDigito));
}

// Counts the waits instead of sleeping, so the polling tests finish at once and can assert how
// often the component paused. The counter is a pointer because the component takes ownership of
// this object, while the test reads the count from its own fixture.
struct PausaNula : Pausa {
    int* pausas;
    explicit PausaNula(int* contador) : pausas(contador) {}
    void esperar(std::chrono::milliseconds) override { ++*pausas; }
};

class ComponenteSimuladorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The simulator has to exist before the configuration is filled in, since the service
        // table and the certificate authority the component trusts both come from it.
        simulador_ = std::make_unique<simulador::Simulador>(
            simulador::OpcoesSimulador{.pasta = pasta_.caminho() / "sefaz",
                                       .autoridadeClientes = certificadoEmpresa().arquivoAC,
                                       .pastaSchemas = sefaz_testing::pastaSchemas(),
                                       .segundosSemResposta = 5});
        ConfiguracoesCTe& conf = componente_.Configuracoes;
        conf.Arquivos.IniServicos = simulador_->tabelaServicos().string();
        conf.Arquivos.PathSchemas = sefaz_testing::pastaSchemas().string();
        conf.Arquivos.PathSalvar = pasta_.str() + "/Docs";
        // With Salvar off, the tests still expect the processed documents under PathSalvar.
        conf.Geral.Salvar = false;
        conf.Geral.VersaoDF = VersaoCTe::ve300;
        conf.Geral.ValidarDigest = false;
        conf.WebServices.setUF("SP");
        conf.WebServices.Ambiente = model::TipoAmbiente::taHomologacao;
        conf.WebServices.ArquivoCAs = simulador_->certificado().autoridade.string();
        conf.WebServices.TimeOut = 3000;
        // Lets the status answer set the wait between receipt queries; the first test sees a
        // TempoMedio of 2 turn into AguardarConsultaRet 2000.
        conf.WebServices.AjustaAguardaConsultaRet = true;
        conf.Certificados.NumeroSerie = certificadoEmpresa().NumeroSerie;
        componente_.DefinirPausa(std::make_unique<PausaNula>(&pausas_));
    }

    // Each call overwrites the whole scenario, so a test must give all its sections in one text.
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the next request. It does not create the folder, which must already be there.
    void cenario(const std::string& texto) {
        std::ofstream(pasta_.caminho() / "sefaz" / "cenario.ini") << texto;
    }

    // Puts a document with its own number in the component, keeping the XML text and the model
    // fields in agreement: both carry the same key, number and environment.
    model::Conhecimento& adicionar(int numero) {
        const std::string chave = chaveDoNumero(numero);
        std::string xml = fixture("cte_rodoviario.xml");
        // The search resumes 44 characters on, past the key just written. For number 123 the new
        // key equals the old one, and resuming at the same place would find it forever.
        for (std::size_t em = xml.find(kChave1); em != std::string::npos;
             em = xml.find(kChave1, em + 44)) {
            xml.replace(em, 44, chave);  // the Id and the QR code
        }
        // The lengths 14, 19 and 12 are those of the whole elements being replaced. If the fixture
        // lacked one of them, find would return npos and replace would throw std::out_of_range.
        xml.replace(xml.find("<nCT>123</nCT>"), 14, fmt::format("<nCT>{}</nCT>", numero));
        xml.replace(xml.find("<cCT>12345678</cCT>"), 19,
                    fmt::format("<cCT>{}</cCT>", chave.substr(35, 8)));
        xml.replace(xml.find("<cDV>8</cDV>"), 12, fmt::format("<cDV>{}</cDV>", chave.back()));
        model::Conhecimento& doc = componente_.Conhecimentos.Add();
        doc.CTe.infCTe.Id = "CTe" + chave;
        doc.CTe.ide.cUF = 35;
        doc.CTe.ide.modelo = 57;
        doc.CTe.ide.nCT = numero;
        doc.CTe.ide.tpAmb = model::TipoAmbiente::taHomologacao;
        doc.CTe.emit.CNPJ = "11222333000181";
        doc.XMLOriginal = xml;  // signed by the component
        return doc;
    }

    // Declared first so that it is destroyed last, after the simulator and the component that use
    // files inside it.
    testing_support::PastaTemporaria pasta_;
    std::unique_ptr<simulador::Simulador> simulador_;
    ComponenteCTe componente_{RepositorioCertificados(sefaz_testing::pastaCertificados())};
    int pausas_ = 0;
};

TEST_F(ComponenteSimuladorTest, StatusLoteConsultaEventosEInutilizacao) {
    // The receipt answers 105, still processing, five times before the result, and the document
    // numbered 124 is rejected with 539 while 123 is authorised.
    cenario("[Cenario]\nRecibo105=5\nTempoMedio=2\n[Rejeicoes]\n" + chaveDoNumero(124) + "=539\n");
    const ResultadoStatusServico status = componente_.ConsultarStatusServico();
    EXPECT_EQ(status.retorno.cStat, 107) << status.Msg;
    EXPECT_EQ(componente_.Configuracoes.WebServices.AguardarConsultaRet, 2000);

    adicionar(123);
    adicionar(124);
    const ResultadoEnvio envio = componente_.Enviar("1");
    // 104 only says that the batch was processed; the outcome of each document is in its own
    // protocol, here one authorised and one rejected.
    EXPECT_EQ(envio.retRecepcao.retorno.cStat, 104);
    EXPECT_EQ(envio.retRecepcao.retorno.ProtCTe.size(), 2U);
    EXPECT_EQ(pausas_, 6);  // the wait before the first query and five between queries
    EXPECT_TRUE(componente_.Conhecimentos[0].Confirmado());
    EXPECT_EQ(componente_.Conhecimentos[1].cStat(), 539);
    const std::string processado = pasta_.str() + "/Docs/" + chaveDoNumero(123) + "-cte.xml";
    ASSERT_TRUE(std::filesystem::exists(processado));
    EXPECT_TRUE(
        sefaz_testing::verificaComXmlsec1(testing_support::lerArquivo(processado), "infCte"));

    // Removes the rejected document, so the query covers the authorised one alone and its protocol
    // can be compared with the one stored on sending.
    componente_.Conhecimentos.Delete(1);
    const ResultadoConsulta consulta = componente_.Consultar();
    EXPECT_EQ(consulta.retorno.cStat, 100);
    EXPECT_EQ(consulta.protocolo.Protocolo, componente_.Conhecimentos[0].CTe.procCTe.nProt);

    // The correction letter goes first, while the document is still authorised, and the
    // cancellation last. One item carries the details of both types.
    for (const TipoEvento tipo : {TipoEvento::teCCe, TipoEvento::teCancelamento}) {
        // Without this reset the second pass would append to the first event, and Evento[0] below
        // would still be the correction letter.
        componente_.Eventos = {};
        EventoItem item;
        item.infEvento.tpEvento = tipo;
        item.infEvento.chCTe = chaveDoNumero(123);
        item.infEvento.dhEvento = platform::now();
        item.infEvento.detEvento.xJust = "Erro na digitacao do valor do frete";
        item.infEvento.detEvento.infCorrecao = {{"ide", "natOp", "PRESTACAO DE SERVICO", 0}};
        componente_.Eventos.Evento.push_back(item);
        const auto resposta = respostaDe<ResultadoEvento>(
            [&] { return componente_.EnviarEvento(static_cast<int>(tipo) + 10); });
        EXPECT_EQ(resposta.mensagem, "(nada)");
        EXPECT_EQ(resposta.resultado.EventoRetorno.cStat, 135) << resposta.resultado.Msg;
        const RetInfEvento& resultado = componente_.Eventos.Evento[0].RetInfEvento;
        EXPECT_EQ(resultado.cStat, 135);
        ASSERT_TRUE(std::filesystem::exists(resultado.NomeArquivo));
        std::string mensagem;
        EXPECT_TRUE(ValidarXml(testing_support::lerArquivo(resultado.NomeArquivo),
                               (sefaz_testing::pastaSchemas() / "procEventoCTe_v3.00.xsd").string(),
                               mensagem))
            << mensagem;
    }

    // The range 200 to 210 stays clear of the numbers sent above. Voiding it again must fail with
    // 682, and the error text must be the authority's own reason.
    const ResultadoInutilizacao inutilizada = componente_.Inutilizar(
        "11222333000181", "Falha no sistema de numeracao", 2026, 1, 200, 210);
    EXPECT_EQ(inutilizada.retorno.cStat, 102);
    EXPECT_TRUE(std::filesystem::exists(inutilizada.NomeArquivo));
    const auto repetida = respostaDe<ResultadoInutilizacao>([this] {
        return componente_.Inutilizar("11222333000181", "Falha no sistema de numeracao", 2026, 1,
                                      200, 210);
    });
    EXPECT_EQ(repetida.resultado.retorno.cStat, 682);
    EXPECT_EQ(repetida.mensagem, repetida.resultado.retorno.xMotivo);
}

TEST_F(ComponenteSimuladorTest, CTeOSAutorizadoNaHora) {
    // The carrier's CT-e OS, issued by the test company. The published table lists the CT-e
    // OS reception in production only, so this test's table names the simulator's for SP.
    const std::string tabela = pasta_.str() + "/tabela-os.ini";
    // The CT-e OS section for SP in homologation refers through Usar to the CT-e section, which
    // holds the reception address. This table replaces the one from SetUp, so no other service has
    // an address in this test.
    std::ofstream(tabela) << "[CTeOS_SP_H]\nUsar=CTe_SP_H\n[CTe_SP_H]\nCTeRecepcaoOS_3.00="
                          << simulador_->url("CTeRecepcaoOS") << "\n";
    componente_.Configuracoes.Arquivos.IniServicos = tabela;
    model::CTe os = cte_exemplos::cteOS();
    os.emit.CNPJ = "11222333000181";
    os.ide.tpAmb = model::TipoAmbiente::taHomologacao;
    xml::CTeW escritor(os);
    escritor.GerarXml();
    model::Conhecimento& doc = componente_.Conhecimentos.Add();
    doc.CTe = os;
    doc.XMLOriginal = escritor.gerador.ArquivoFormatoXML;
    // Must be set before Enviar, which is called the same way for both models.
    componente_.Configuracoes.Geral.ModeloDF = ModeloCTe::moCTeOS;

    const ResultadoEnvio envio = componente_.Enviar("3");
    EXPECT_EQ(envio.recepcao.Lote, "3");
    // The reception answer already carries the document's final status, so there is no receipt and
    // nothing to poll.
    EXPECT_EQ(envio.recepcao.retorno.cStat, doc.cStat());
    EXPECT_TRUE(envio.retRecepcao.Recibo.empty());
    EXPECT_TRUE(doc.Confirmado()) << doc.Msg();
    // Position 0 means the text starts with the processed envelope: after authorisation
    // XMLOriginal is no longer the bare document the writer produced.
    EXPECT_EQ(doc.XMLOriginal.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteOSProc"), 0U);
    std::string mensagem;
    EXPECT_TRUE(ValidarXml(doc.XMLOriginal,
                           (sefaz_testing::pastaSchemas() / "procCTeOS_v3.00.xsd").string(),
                           mensagem))
        << mensagem;
    EXPECT_TRUE(std::filesystem::exists(pasta_.str() + "/Docs/" +
                                        xml::SomenteDigitos(doc.CTe.infCTe.Id) + "-cte.xml"));
}

TEST_F(ComponenteSimuladorTest, LoteSempreEmProcessamentoFalhaComOUltimoMotivo) {
    // Ten answers of 105 outlast the component's patience. It pauses six times, as in the first
    // test, but there the next answer was the result; here it is still 105, and the call fails
    // with that last reason.
    cenario("[Cenario]\nRecibo105=10\n");
    adicionar(125);
    const auto envio = respostaDe<ResultadoEnvio>([this] { return componente_.Enviar("2"); });
    EXPECT_EQ(envio.mensagem, envio.resultado.retRecepcao.retorno.xMotivo);
    EXPECT_EQ(envio.resultado.retRecepcao.retorno.cStat, 105);
    EXPECT_EQ(pausas_, 6);
}

TEST_F(ComponenteSimuladorTest, ServidorSemRespostaComTextoDoStatus) {
    cenario("[Cenario]\nCTeStatusServico=sem-resposta\n");
    componente_.Configuracoes.WebServices.TimeOut = 1000;
    const std::string mensagem = mensagemDe([this] { componente_.ConsultarStatusServico(); });
    // rfind from position 0 tests for a prefix only, leaving whatever follows the status text
    // unchecked.
    EXPECT_EQ(mensagem.rfind("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante "
                             "tente novamente.\r\n",
                             0),
              0U)
        << mensagem;
}

}  // namespace
}  // namespace cte::sefaz
