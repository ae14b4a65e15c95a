// Service status: the memo report of operation 10 and the summary window of operation 11,
// with the authority's answers handed in by a scripted transport.

#include "operations/status_servico.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cte/sefaz/certificate_store.h"
#include "platform/shutdown.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

// Answers every request with `resposta` inside the result element its SOAP action names;
// without one, the connection fails. The request bodies are kept.
class TransporteStatus : public cte::sefaz::TransporteSoap {
  public:
    explicit TransporteStatus(std::optional<std::string> resposta,
                              std::vector<std::string>* pedidos)
        : resposta_(std::move(resposta)), pedidos_(pedidos) {}

    std::string Enviar(const cte::sefaz::PedidoSoap& pedido) override {
        pedidos_->push_back(pedido.Envelope);
        if (!resposta_) {
            throw cte::sefaz::ErroTransporte(cte::sefaz::FalhaTransporte::Conexao, 7, 0,
                                             "Falha ao conectar ao servidor");
        }
        const std::string elemento =
            pedido.SoapAction.substr(pedido.SoapAction.rfind('/') + 1) + "Result";
        return fmt::format(
            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
            "<{0}>{1}</{0}></soap:Body></soap:Envelope>",
            elemento, *resposta_);
    }

  private:
    std::optional<std::string> resposta_;
    std::vector<std::string>* pedidos_;
};

std::string resposta(int tpAmb, int cStat, const std::string& motivo, const std::string& obs) {
    return fmt::format(
        "<retConsStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
        "<tpAmb>{}</tpAmb><verAplic>SP-CTe-2</verAplic><cStat>{}</cStat>{}<cUF>35</cUF>"
        "<dhRecbto>2026-12-14T10:20:30-03:00</dhRecbto><tMed>3</tMed>{}"
        "</retConsStatServCte>",
        tpAmb, cStat, motivo.empty() ? "" : "<xMotivo>" + motivo + "</xMotivo>",
        obs.empty() ? "" : "<xObs>" + obs + "</xObs>");
}

std::unique_ptr<cte::sefaz::ComponenteCTe> novoComponente(const std::filesystem::path& pasta,
                                                          std::optional<std::string> resposta,
                                                          std::vector<std::string>* pedidos) {
    auto componente =
        std::make_unique<cte::sefaz::ComponenteCTe>(cte::sefaz::RepositorioCertificados(pasta));
    auto& conf = componente->Configuracoes;
    conf.Arquivos.IniServicos = (pasta / "sem-tabela.ini").string();
    conf.Arquivos.PathSchemas = (std::filesystem::path(QV_PROGRAM_DIR) / "Schemas/V300").string();
    conf.Arquivos.PathSalvar = (pasta / "Docs").string();
    conf.Geral.Salvar = false;
    conf.Geral.VersaoDF = cte::sefaz::VersaoCTe::ve300;
    conf.WebServices.AjustaAguardaConsultaRet = true;
    componente->DefinirTransporte(std::make_unique<TransporteStatus>(std::move(resposta), pedidos));
    return componente;
}

struct CasoStatus {
    const char* nome;
    const char* CFG_CTE;
    std::optional<std::string> resposta;  // none: no connection
    bool emOperacao;
    std::vector<std::string> memo;
    const char* ambientePedido;  // tpAmb of the request
};

const char* const kSemConexao =
    " \nNão foi possível conectar com Web Service (Servidor fora do ar), verifique sua conexão "
    "com a internet \n";

const CasoStatus kCasos[] = {
    {"EmOperacaoProducao",
     "P",
     resposta(1, 107, "Servico em Operacao", "Tudo certo"),
     true,
     {"            STATUS SERVIÇO CTE", "", "Ambiente            : 1-", "Status Servidor    : 107",
      "Motivo                : Servico em Operacao", "UF                      : 35",
      "Data Recebimento: 14/12/2026 10:20:30", "Tempo Médio       : 3\"",
      "Data Retorno       : ", "Observação          : Tudo certo"},
     "<tpAmb>1</tpAmb>"},
    {"ParalisadoAindaTemTitulo",
     "H",
     resposta(2, 108, "Servico Paralisado Momentaneamente (curto prazo)", ""),
     true,
     {"            STATUS SERVIÇO CTE", "", "Ambiente            : 2-", "Status Servidor    : 108",
      "Motivo                : Servico Paralisado Momentaneamente (curto prazo)",
      "UF                      : 35", "Data Recebimento: 14/12/2026 10:20:30",
      "Tempo Médio       : 3\"", "Data Retorno       : ", "Observação          : "},
     "<tpAmb>2</tpAmb>"},
    {"SemMotivoSemTitulo",
     "",
     resposta(2, 999, "", ""),
     false,
     {"", "Ambiente            : 2", "Status Servidor    : 999", "Motivo                : ",
      "UF                      : 35", "Data Recebimento: 14/12/2026 10:20:30",
      "Tempo Médio       : 3\"", "Data Retorno       : ", "Observação          : "},
     "<tpAmb>2</tpAmb>"},
    // An answer that is not the service's is told as such, with what it held.
    {"RespostaIlegivel",
     "H",
     "texto que não é XML",
     false,
     {" ",
      "Não foi possível conectar com Web Service (Servidor fora do ar), verifique sua conexão com "
      "a internet ",
      "", "WebService Consulta Status serviço:", "- Inativo ou Inoperante tente novamente.",
      "A resposta do servidor não pôde ser lida: não traz o retorno esperado do serviço "
      "CTeStatusServico.",
      "Início da resposta: <soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
      "<soap:Body><cteStatusServicoCTResult>texto que não é XML</cteStatusServicoCTResult>"
      "</soap:Body></soap:Envelope>"},
     "<tpAmb>2</tpAmb>"},
};

class StatusWSTest : public ::testing::TestWithParam<CasoStatus> {
  protected:
    testing_support::PastaTemporaria pasta_;
    ui::ScriptedUi ui_;
    std::string ultimaMensagem_;
    std::vector<std::string> pedidos_;
};

TEST_P(StatusWSTest, RelatorioNoMemo) {
    const CasoStatus& caso = GetParam();
    auto componente = novoComponente(pasta_.caminho(), caso.resposta, &pedidos_);
    operations::ContextoStatus contexto{
        .componente = *componente,
        .ui = ui_.port(),
        .UltimaMensagem = ultimaMensagem_,
        .guardarMensagemResultado =
            [this](std::string_view titulo, std::string_view texto) {
                ultimaMensagem_ = std::string(titulo) + "\r\n" + std::string(texto) + "\r\n\r\n";
            },
        .UFEmitente = " SP ",
        .CFG_CTE = caso.CFG_CTE,
        .TextoAmbiente = "Homologação "};
    EXPECT_EQ(operations::StatusWS(contexto), caso.emOperacao);
    std::string esperado;
    for (std::size_t i = 0; i < caso.memo.size(); ++i) {
        esperado += (i == 0 ? "" : "\n") + caso.memo[i];
    }
    EXPECT_EQ(ui_.memo(), esperado);
    ASSERT_EQ(pedidos_.size(), 1U);
    EXPECT_NE(pedidos_[0].find(caso.ambientePedido), std::string::npos) << pedidos_[0];
    ASSERT_EQ(ui_.esperas.size(), 1U);
    EXPECT_NE(ui_.esperas[0].find("Verificando Web Service - SP"), std::string::npos);
    EXPECT_FALSE(ui_.esperaAberta);
    if (caso.emOperacao) {
        // The authority's average time is the wait before the next receipt query.
        EXPECT_EQ(componente->Configuracoes.WebServices.AguardarConsultaRet, 3000);
    }
}

INSTANTIATE_TEST_SUITE_P(Respostas, StatusWSTest, ::testing::ValuesIn(kCasos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(StatusWS, SemConexaoAvisaEContaACausa) {
    testing_support::PastaTemporaria pasta;
    ui::ScriptedUi ui;
    std::string ultimaMensagem;
    std::vector<std::string> pedidos;
    auto componente = novoComponente(pasta.caminho(), std::nullopt, &pedidos);
    operations::ContextoStatus contexto{.componente = *componente,
                                        .ui = ui.port(),
                                        .UltimaMensagem = ultimaMensagem,
                                        .guardarMensagemResultado =
                                            [&](std::string_view titulo, std::string_view texto) {
                                                ultimaMensagem = std::string(titulo) + "\r\n" +
                                                                 std::string(texto) + "\r\n\r\n";
                                            },
                                        .UFEmitente = "SP",
                                        .CFG_CTE = "H",
                                        .TextoAmbiente = "Homologação "};
    EXPECT_FALSE(operations::StatusWS(contexto));
    const std::string memo = ui.memo();
    EXPECT_TRUE(memo.starts_with(kSemConexao)) << memo;
    EXPECT_NE(memo.find("Inativo ou Inoperante tente novamente."), std::string::npos) << memo;
    EXPECT_NE(memo.find("Falha ao conectar ao servidor"), std::string::npos) << memo;
    EXPECT_EQ(memo.find("STATUS SERVIÇO CTE"), std::string::npos);
    EXPECT_NE(ultimaMensagem.find("Não foi possível conectar"), std::string::npos);
    EXPECT_FALSE(ui.esperaAberta);
}

TEST(VisualisaStatusWS, MostraOResumoEEncerra) {
    testing_support::PastaTemporaria pasta;
    ui::ScriptedUi ui;
    std::vector<std::string> pedidos;
    const operations::ContextoVisualizaStatus contexto{
        .novoComponente =
            [&] {
                return novoComponente(pasta.caminho(), resposta(1, 107, "Servico em Operacao", ""),
                                      &pedidos);
            },
        .ui = ui.port(),
        .UFEmitente = "SP",
        .CFG_CTE = "P"};
    EXPECT_THROW(operations::VisualisaStatusWS_CTe(contexto), platform::ProgramEnd);
    ASSERT_EQ(ui.mensagens.size(), 1U);
    EXPECT_NE(ui.mensagens[0].texto.find("Status Código: 107"), std::string::npos);
    EXPECT_NE(ui.mensagens[0].texto.find("Ambiente: 1"), std::string::npos);
    ASSERT_EQ(pedidos.size(), 1U);
    EXPECT_NE(pedidos[0].find("<tpAmb>1</tpAmb>"), std::string::npos);
}

TEST(VisualisaStatusWS, FalhaVaiParaOMemoENaoEncerra) {
    testing_support::PastaTemporaria pasta;
    ui::ScriptedUi ui;
    std::vector<std::string> pedidos;
    const operations::ContextoVisualizaStatus contexto{
        .novoComponente = [&] { return novoComponente(pasta.caminho(), std::nullopt, &pedidos); },
        .ui = ui.port(),
        .UFEmitente = "SP",
        .CFG_CTE = "H"};
    EXPECT_NO_THROW(operations::VisualisaStatusWS_CTe(contexto));
    EXPECT_TRUE(ui.mensagens.empty());
    EXPECT_NE(ui.memo().find("Falha ao conectar ao servidor"), std::string::npos) << ui.memo();
}

}  // namespace
