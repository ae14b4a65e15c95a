// Number voiding (operation 13) on the demo company, on each back-end, with the user's window
// and the authority scripted: what is refused before sending, what one voiding sends, and
// what it leaves in SICTEINU and SICRTC (read back by python3-dbf on DBF).

#include "operations/inutilizacao_numeracao.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cte-tool/empresa_demo/documentos_fiscais.h"
#include "cte/sefaz/test_certificate.h"
#include "operations/texto_campo.h"
#include "records/banco/empresa_teste.h"
#include "records/carimbo_usuario.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using operations::AcaoInutilizacao;
using operations::CamposInutilizacao;
using operations::PedidoJanelaInutilizacao;
using operations_teste::Alvo;
using operations_teste::EmpresaTeste;

// The shortest reason the window accepts; the JustificativaCurta case drops its last letter and is
// refused at 14.
constexpr const char* kJustificativa = "Erro de sistema";  // exactly 15 characters
constexpr const char* kProtocolo = "135260000000123";

std::string cnpjEmitente() {
    return demo::cnpjComDigitos(23456789);
}

// The company certificate, made once: the voiding request is signed.
const cte::sefaz::CertificadoTeste& certificado() {
    // The folder is declared before the certificate so that it is destroyed after it, and both
    // last until the program ends: componente() goes back to the certificate's directory for every
    // component it builds.
    static const testing_support::PastaTemporaria pasta;
    static const cte::sefaz::CertificadoTeste feito =
        cte::sefaz::CriarCertificadoTeste({.CNPJ = cnpjEmitente(),
                                           .RazaoSocial = "TRANSPORTES SERRA AZUL LTDA",
                                           .pasta = pasta.caminho()});
    return feito;
}

// Each call shows the boxes and hands back the next scripted request; closed when none is left.
class JanelaRoteirizada : public operations::JanelaInutilizacao {
  public:
    std::deque<PedidoJanelaInutilizacao> pedidos;
    std::vector<CamposInutilizacao> mostradas;

    // The boxes are recorded before the queue is checked, so the round that closes the window is
    // kept too. One scripted confirmation therefore leaves two entries in mostradas: the boxes as
    // opened, and the boxes as the operation left them after handling the request.
    std::optional<PedidoJanelaInutilizacao> aguardar(const CamposInutilizacao& campos) override {
        mostradas.push_back(campos);
        if (pedidos.empty()) {
            return std::nullopt;
        }
        PedidoJanelaInutilizacao pedido = pedidos.front();
        pedidos.pop_front();
        return pedido;
    }
};

// The authority: every voiding is answered with `cStat`; the request bodies are kept.
struct Autoridade {
    int cStat = 102;
    std::vector<std::string> pedidos;
};

class TransporteInutilizacao : public cte::sefaz::TransporteSoap {
  public:
    // The pointer is not owned. It stays valid because the fixture assigns new contents to
    // autoridade_ between cases and never moves the object itself.
    explicit TransporteInutilizacao(Autoridade* autoridade) : autoridade_(autoridade) {}

    // The envelope is stored before the answer is built, so refused requests are counted as well.
    // Only status 102 carries a date and a protocol; any other value of cStat gives the refusal
    // text and leaves both elements out of the reply.
    std::string Enviar(const cte::sefaz::PedidoSoap& pedido) override {
        autoridade_->pedidos.push_back(pedido.Envelope);
        const bool homologada = autoridade_->cStat == 102;
        return fmt::format(
            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
            "<cteInutilizacaoCTResult><retInutCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
            "versao=\"3.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic>"
            "<cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>35</cUF>{}</infInut></retInutCTe>"
            "</cteInutilizacaoCTResult></soap:Body></soap:Envelope>",
            autoridade_->cStat,
            homologada ? "Inutilizacao de numero homologado" : "Rejeicao: Ja existe pedido",
            homologada ? fmt::format("<dhRecbto>2026-12-14T10:20:30-03:00</dhRecbto>"
                                     "<nProt>{}</nProt>",
                                     kProtocolo)
                       : std::string());
    }

  private:
    Autoridade* autoridade_;
};

PedidoJanelaInutilizacao confirmar(CamposInutilizacao campos) {
    return {AcaoInutilizacao::Confirmar, std::move(campos)};
}

class InutilizacaoTest : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
        novoCaso();
    }

    // Tests that loop over a table call this for each entry. Without it, messages, requests and
    // rows of the previous entry would add to the counts, and numbers already marked "I" would
    // stay marked. The temporary folder is the one thing kept.
    void novoCaso() {
        empresa_.emplace(GetParam());
        ui_ = std::make_unique<ui::ScriptedUi>();
        janela_ = JanelaRoteirizada();
        autoridade_ = Autoridade();
    }

    bool dbf() const { return GetParam() == Alvo::Dbf; }

    // Everything the operation reaches outside itself is passed in here: database, messages,
    // window, clock and component. The clock is fixed at 15:30 on 14 December 2026, so stamps and
    // years can be compared literally.
    void executar(const std::string& numero = "00000-", const std::string& serie = "-") {
        operations::ContextoInutilizacao contexto{
            .banco = empresa_->banco(),
            .tipo = empresa_->tipo(),
            .ui = ui_->port(),
            .janela = janela_,
            .novoComponente = [this] { return componente(); },
            .agora =
                [] {
                    return platform::encodeDateTime({2026, 12, 14, 15, 30, 0, 0});
                },
            .NumeroCTe = numero,
            .SerieCTe = serie,
            .CodigoUsuario = "000001",
            .CNPJEmitente = cnpjEmitente(),
            .PastaInutilizadas = pasta_.str() + "/Inu/"};
        operations::FrmInutilizaCTe(contexto);
    }

    // Each call builds a fresh component, but all of them send through a transport bound to the
    // same autoridade_, so the requests gather in one list. The schemas come from the program's
    // directory, while the services table names a path in the temporary folder that the fixture
    // never creates.
    std::unique_ptr<cte::sefaz::ComponenteCTe> componente() {
        auto novo = std::make_unique<cte::sefaz::ComponenteCTe>(
            cte::sefaz::RepositorioCertificados(certificado().arquivoPFX.parent_path()));
        auto& conf = novo->Configuracoes;
        conf.Arquivos.IniServicos = pasta_.str() + "/sem-tabela.ini";
        conf.Arquivos.PathSchemas =
            (std::filesystem::path(QV_PROGRAM_DIR) / "Schemas/V300").string();
        conf.Geral.Salvar = false;
        conf.Geral.VersaoDF = cte::sefaz::VersaoCTe::ve300;
        conf.WebServices.setUF("SP");
        conf.Certificados.NumeroSerie = certificado().NumeroSerie;
        novo->SSL.NumeroSerie = certificado().NumeroSerie;
        novo->DefinirTransporte(std::make_unique<TransporteInutilizacao>(&autoridade_));
        return novo;
    }

    // A missing row gives "(sem linha)" rather than an empty text, so a check for a blank
    // situation can't pass merely because the document isn't there.
    std::string situacao(const char* numero) {
        auto linha = empresa_->banco().select("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = ?",
                                              {std::string(numero)});
        return linha->next() ? operations::trim(linha->text("SITUAC_CTE")) : "(sem linha)";
    }

    // "ini-fim/serie protocolo motivo" for each SICTEINU row, in table order.
    std::vector<std::string> faixas() {
        std::vector<std::string> linhas;
        auto rs = empresa_->banco().select(
            "SELECT CODCTE_INI, CODCTE_FIM, SERIE_CTE, PROTOCOLO, MOTIVO FROM SICTEINU");
        while (rs->next()) {
            linhas.push_back(fmt::format(
                "{}-{}/{} {} {}", operations::trim(rs->text("CODCTE_INI")),
                operations::trim(rs->text("CODCTE_FIM")), operations::trim(rs->text("SERIE_CTE")),
                operations::trim(rs->text("PROTOCOLO")), operations::trim(rs->text("MOTIVO"))));
        }
        return linhas;
    }

    // An empty protocol makes the row a range reserved but not yet voided; a filled one makes it a
    // voiding already done. The year column is left unset, so a test that expects a year has only
    // DT_INUT to supply it.
    void registrar(const char* inicial, const char* final, const char* protocolo, db::Date data) {
        empresa_->banco().execute(
            "INSERT INTO SICTEINU (CODCTE_INI, CODCTE_FIM, SERIE_CTE, MOTIVO, DT_INUT, "
            "MODELOCTE, AMBIENTE, PROTOCOLO) VALUES (?, ?, '001', 'Numeracao reservada pelo "
            "ERP', ?, '57', 'N', ?)",
            {std::string(inicial), std::string(final), data, std::string(protocolo)});
    }

    // Finds the first element with that exact name and no attributes. An absent element gives
    // "(ausente)", which differs from an empty one, and at() throws when fewer requests were sent.
    std::string pedido(std::size_t i, const char* elemento) const {
        std::smatch achado;
        const std::string& corpo = autoridade_.pedidos.at(i);
        return std::regex_search(corpo, achado,
                                 std::regex(fmt::format("<{0}>([^<]*)</{0}>", elemento)))
                   ? achado[1].str()
                   : "(ausente)";
    }

    // Declared first, so the folder is destroyed last, after the members that may still use it.
    testing_support::PastaTemporaria pasta_;
    std::optional<EmpresaTeste> empresa_;
    std::unique_ptr<ui::ScriptedUi> ui_;
    JanelaRoteirizada janela_;
    Autoridade autoridade_;
};

struct CasoRecusa {
    const char* nome;
    CamposInutilizacao campos;
    const char* mensagem;
    CamposInutilizacao depois;  // the boxes shown after the message
};

// Boxes are listed as initial number, its series, final number, its series, reason. Most refusals
// hand the typed boxes back; the contingency case clears them. In the fourth case the boxes are
// completed before the lookup fails: "45" becomes "000045", "1" becomes "001", and the empty final
// pair is copied from the initial one.
const CasoRecusa kRecusas[] = {
    {"SerieVazia",
     {"000101", "", "000101", "001", kJustificativa},
     "Todos os filtros devem ser preenchidos!",
     {"000101", "", "000101", "001", kJustificativa}},
    {"JustificativaCurta",
     {"000101", "001", "000101", "001", "Erro de sistem"},
     "Justificativa deve conter no mínimo 15 caracteres!",
     {"000101", "001", "000101", "001", "Erro de sistem"}},
    {"ContingenciaNaFaixa",
     {"000104", "001", "000106", "001", kJustificativa},
     "Não é permitido inutilizar CT-e em contingência!",
     {}},
    {"NumeroDigitadoCurtoEFinalVazio",
     {"45", "1", "", "", kJustificativa},
     "Nenhum CT-e encontrado com os filtros informados!\r \rFavor cadastrar na opção: Cadastro "
     "CT-e Inutilizados.",
     {"000045", "001", "000045", "001", kJustificativa}},
    {"ModeloDiferenteDe57",
     {"000108", "001", "000108", "001", kJustificativa},
     "Permitido inutilizar somente CT-e modelo 57!",
     {"000108", "001", "000108", "001", kJustificativa}},
};

TEST_P(InutilizacaoTest, RecusasAntesDeEnviar) {
    for (const CasoRecusa& caso : kRecusas) {
        SCOPED_TRACE(caso.nome);
        novoCaso();
        // A single confirmation is enough: after the message the window is asked again, finds no
        // request and closes. That second showing is what caso.depois is compared with.
        janela_.pedidos = {confirmar(caso.campos)};
        executar();
        ASSERT_EQ(ui_->mensagens.size(), 1U);
        EXPECT_EQ(ui_->mensagens[0].texto, caso.mensagem);
        EXPECT_EQ(ui_->mensagens[0].titulo, "Conhecimento de Transporte Eletrônico - CT-e");
        ASSERT_EQ(janela_.mostradas.size(), 2U);
        EXPECT_EQ(janela_.mostradas[1], caso.depois);
        // The refusal has to come before both effects, so neither a request nor a SICTEINU row may
        // exist.
        EXPECT_TRUE(autoridade_.pedidos.empty());
        EXPECT_TRUE(faixas().empty());
    }
}

TEST_P(InutilizacaoTest, UmNumeroInutilizadoGravadoEMarcado) {
    janela_.pedidos = {confirmar({"000103", "001", "000103", "001", kJustificativa})};
    // The number and series passed in fill both ends of the range when the window opens, leaving
    // only the reason to be typed.
    executar("000103", "001");
    EXPECT_EQ(janela_.mostradas[0], (CamposInutilizacao{"000103", "001", "000103", "001", ""}));
    ASSERT_EQ(ui_->mensagens.size(), 1U);
    EXPECT_EQ(ui_->mensagens[0].texto, "Numeração Inutilizada com sucesso!");
    // Success clears the boxes, unlike a refusal by the authority, which keeps them.
    EXPECT_EQ(janela_.mostradas.at(1), CamposInutilizacao{});

    ASSERT_EQ(autoridade_.pedidos.size(), 1U);
    EXPECT_EQ(pedido(0, "tpAmb"), "2");
    // The request takes a two-digit year, 2026 as "26", while the table keeps all four digits.
    EXPECT_EQ(pedido(0, "ano"), "26");
    EXPECT_EQ(pedido(0, "mod"), "57");
    // Leading zeros are dropped in the request: "001" is sent as 1 and "000103" as 103, though the
    // table stores the padded forms.
    EXPECT_EQ(pedido(0, "serie"), "1");
    EXPECT_EQ(pedido(0, "nCTIni"), "103");
    EXPECT_EQ(pedido(0, "nCTFin"), "103");
    EXPECT_EQ(pedido(0, "xJust"), kJustificativa);
    EXPECT_EQ(pedido(0, "CNPJ"), cnpjEmitente());

    EXPECT_EQ(situacao("000103"), "I");
    // The neighbours on either side keep what they had, blank for 000102 and "T" for 000104, so
    // the update did not spill out of the range.
    EXPECT_EQ(situacao("000102"), "");
    EXPECT_EQ(situacao("000104"), "T");

    if (dbf()) {
        // The tables are closed before a separate process reads the file.
        empresa_->fecharDbf();
        // The whole output is compared, so a second row would fail the test too. The user column
        // is blank on DBF, where the other back-ends keep a shortened stamp.
        EXPECT_EQ(operations_teste::lerComPython(empresa_->empresa() / "SICTEINU.DBF"),
                  std::string("{\"ambiente\": \"N\", \"ano\": \"2026\", \"codcte_fim\": "
                              "\"000103\", \"codcte_ini\": \"000103\", \"dt_inut\": "
                              "\"2026-12-14\", \"hora\": \"10:20:30\", \"modelocte\": \"57\", "
                              "\"motivo\": \"") +
                      kJustificativa +
                      "\", \"protocolo\": \"135260000000123\", \"serie_cte\": \"001\", "
                      "\"usuario\": \"\", \"versao\": \"SP-C\"}\n");
        return;
    }
    auto linha = empresa_->banco().select(
        "SELECT ANO, DT_INUT, HORA, MODELOCTE, PROTOCOLO, VERSAO, AMBIENTE, USUARIO FROM SICTEINU");
    ASSERT_TRUE(linha->next());
    EXPECT_EQ(linha->text("ANO"), "2026");
    EXPECT_EQ(linha->date("DT_INUT"), (db::Date{2026, 12, 14}));
    // The hour comes from the authority's reply, 10:20:30, and not from the scripted clock, which
    // says 15:30.
    EXPECT_EQ(linha->text("HORA"), "10:20:30");
    EXPECT_EQ(linha->text("MODELOCTE"), "57");
    EXPECT_EQ(operations::trim(linha->text("PROTOCOLO")), kProtocolo);
    // The first four characters of the reply's "SP-CTe-2026".
    EXPECT_EQ(linha->text("VERSAO"), "SP-C");
    EXPECT_EQ(linha->text("AMBIENTE"), "N");
    // The stamp "ddmm" + user + "hhnn" is one character wider than the column at two-digit
    // minutes: the column keeps its first ten rather than the row being refused.
    EXPECT_EQ(
        records::CarimboUsuario("000001", platform::encodeDateTime({2026, 12, 14, 15, 30, 0, 0})),
        "14120001530");
    // The stamp is "1412", "000" and "1530", eleven characters; keeping ten loses the final 0 of
    // the minutes.
    EXPECT_EQ(operations::trim(linha->text("USUARIO")), "1412000153");
    EXPECT_FALSE(linha->next());
}

// The marked numbers are listed per back-end because a reversed range gives different results on
// them.
struct CasoFaixa {
    const char* inicial;
    const char* final;
    std::vector<const char*> marcadosDbf;
    std::vector<const char*> marcadosFirebird;
};

TEST_P(InutilizacaoTest, FaixaMarcaSeusConhecimentos) {
    const CasoFaixa casos[] = {
        {"000101", "000103", {"000101", "000102", "000103"}, {"000101", "000102", "000103"}},
        // A reversed range: the authority is asked as typed; DBF marks nothing, Firebird the
        // initial number only.
        {"000103", "000101", {}, {"000103"}},
    };
    for (const CasoFaixa& caso : casos) {
        SCOPED_TRACE(caso.inicial);
        // The first range marks 000101 to 000103, so the reversed one needs an untouched company
        // to show what it marks by itself.
        novoCaso();
        janela_.pedidos = {confirmar({caso.inicial, "001", caso.final, "001", kJustificativa})};
        executar();
        ASSERT_EQ(autoridade_.pedidos.size(), 1U);
        // The request holds 101 for "000101", so the three zeros are put back before comparing.
        EXPECT_EQ("000" + pedido(0, "nCTIni"), caso.inicial);
        EXPECT_EQ("000" + pedido(0, "nCTFin"), caso.final);
        const std::vector<const char*>& marcados = dbf() ? caso.marcadosDbf : caso.marcadosFirebird;
        for (const char* numero : {"000101", "000102", "000103"}) {
            // Comparing through std::string matters: two const char pointers would be compared by
            // address. Each number is checked both ways, so one marked by mistake fails as surely
            // as one left out.
            const bool marcado = std::find_if(marcados.begin(), marcados.end(), [&](const char* m) {
                                     return std::string(m) == numero;
                                 }) != marcados.end();
            EXPECT_EQ(situacao(numero) == "I", marcado) << numero;
        }
        EXPECT_EQ(situacao("000104"), "T");
        // The SICTEINU row keeps the range as typed, even when reversed, whatever happened to the
        // documents.
        EXPECT_EQ(faixas(),
                  std::vector<std::string>{fmt::format("{}-{}/001 {} {}", caso.inicial, caso.final,
                                                       kProtocolo, kJustificativa)});
    }
}

// The host registered the range beforehand: its reason opens in the window, its year and
// model are sent, its row takes the protocol and the window closes.
TEST_P(InutilizacaoTest, FaixaPreCadastradaRecebeOProtocoloEFecha) {
    // Reserved in 2025 without a protocol, so that the row's year can be told from the clock's
    // 2026.
    registrar("000200", "000201", "", {2025, 6, 1});
    const CamposInutilizacao campos{"000200", "001", "000201", "001",
                                    "Numeracao reservada pelo ERP"};
    // The second confirmation must never be taken. One request left in the queue and one showing
    // recorded prove that the window closed after the first success instead of being asked again.
    janela_.pedidos = {confirmar(campos), confirmar(campos)};
    // Series "1" opens as "001". The reserved row is found by its initial number: its reason fills
    // the box, but the final box opens at 000200 and not at the row's 000201.
    executar("000200", "1");
    EXPECT_EQ(janela_.mostradas.at(0), (CamposInutilizacao{"000200", "001", "000200", "001",
                                                           "Numeracao reservada pelo ERP"}));
    EXPECT_EQ(janela_.mostradas.size(), 1U);
    EXPECT_EQ(janela_.pedidos.size(), 1U);
    ASSERT_EQ(autoridade_.pedidos.size(), 1U);
    // Year 25 is taken from the row's DT_INUT.
    EXPECT_EQ(pedido(0, "ano"), "25");
    EXPECT_EQ(pedido(0, "nCTIni"), "200");
    EXPECT_EQ(pedido(0, "nCTFin"), "201");
    // One row in the list shows that the reserved row was updated and no second one inserted.
    EXPECT_EQ(faixas(), std::vector<std::string>{
                            "000200-000201/001 135260000000123 Numeracao reservada pelo ERP"});
}

TEST_P(InutilizacaoTest, FaixaPreCadastradaSemDataNaoEEnviada) {
    // Written directly because registrar always stores a date, and the missing DT_INUT is the
    // point of this case.
    empresa_->banco().execute(
        "INSERT INTO SICTEINU (CODCTE_INI, CODCTE_FIM, SERIE_CTE, MOTIVO, MODELOCTE, AMBIENTE) "
        "VALUES ('000200', '000200', '001', 'Numeracao reservada pelo ERP', '57', 'N')");
    janela_.pedidos = {confirmar({"000200", "001", "000200", "001", kJustificativa})};
    executar();
    ASSERT_EQ(ui_->mensagens.size(), 1U);
    EXPECT_EQ(ui_->mensagens[0].texto,
              "A inutilização cadastrada não tem data (SICTEINU, DT_INUT).");
    // With no date there is no year to send, so the operation stops at the message.
    EXPECT_TRUE(autoridade_.pedidos.empty());
}

// A range voided earlier is refused as it is; a longer one from the same number is a new row
// and the earlier protocol stays.
TEST_P(InutilizacaoTest, InutilizacaoAnteriorNuncaESobrescrita) {
    registrar("000103", "000103", "135250000000001", {2025, 6, 1});
    // The first request repeats the voided range exactly and is refused; the second starts at the
    // same number but ends at 000104, so it counts as another range.
    janela_.pedidos = {confirmar({"000103", "001", "000103", "001", kJustificativa}),
                       confirmar({"000103", "001", "000104", "001", kJustificativa})};
    executar();
    ASSERT_EQ(ui_->mensagens.size(), 2U);
    EXPECT_EQ(ui_->mensagens[0].texto, "CTe: '000103' já foi inutilizado no dia 01/06/2025!");
    EXPECT_EQ(ui_->mensagens[1].texto, "Numeração Inutilizada com sucesso!");
    // Only the longer range was sent.
    EXPECT_EQ(autoridade_.pedidos.size(), 1U);
    EXPECT_EQ(faixas(), (std::vector<std::string>{
                            "000103-000103/001 135250000000001 Numeracao reservada pelo ERP",
                            "000103-000104/001 135260000000123 Erro de sistema"}));
}

TEST_P(InutilizacaoTest, RecusaDaAutoridadeMostraOsDetalhesENadaGrava) {
    // Any status but 102 makes the scripted authority refuse.
    autoridade_.cStat = 682;
    const CamposInutilizacao campos{"000101", "001", "000102", "001", kJustificativa};
    janela_.pedidos = {confirmar(campos)};
    executar();
    ASSERT_EQ(ui_->mensagens.size(), 1U);
    // Protocol and date stay blank because the refusal reply has neither element. The year is
    // shown in full here, although the request carries two digits.
    EXPECT_EQ(ui_->mensagens[0].texto,
              " Inutilização de Numeração:\r\n \r\n Ano: 2026\r\n Modelo: 57\r\n Série: 001\r\n"
              " Código Inicial: 000101\r\n Código Final: 000102\r\n Justificativa: Erro de "
              "sistema\r\n Protocolo: \r\n Motivo: Rejeicao: Ja existe pedido\r\n Status: 682\r\n"
              " Data/Hora: ");
    // The boxes come back as typed, so the user can correct them and confirm again.
    EXPECT_EQ(janela_.mostradas.at(1), campos);
    EXPECT_TRUE(faixas().empty());
    EXPECT_EQ(situacao("000101"), "");
    EXPECT_EQ(situacao("000102"), "");
}

TEST_P(InutilizacaoTest, PesquisaF8PreencheAsCaixas) {
    // Both requests hand back empty boxes, and the operation goes on from what the window returns,
    // not from what it showed before.
    janela_.pedidos = {{AcaoInutilizacao::PesquisarInicial, {}},
                       {AcaoInutilizacao::PesquisarFinal, {}}};
    // Positions in the two lists: the first search takes entry 0, 000114-001, and the second takes
    // entry 1, 000113-001.
    ui_->escolhas = {0, 1};
    executar();
    ASSERT_EQ(ui_->listas.size(), 2U);
    const std::vector<std::string>& lista = ui_->listas[0];
    ASSERT_FALSE(lista.empty());
    EXPECT_EQ(lista.front(), "000114-001");
    const auto tem = [&](const char* item) {
        return std::find(lista.begin(), lista.end(), item) != lista.end();
    };
    EXPECT_FALSE(tem("000110-001"));  // registered and authorised
    // Document 000104 is offered on DBF only.
    EXPECT_EQ(tem("000104-001"), dbf());
    // Searching for the initial number fills the final pair as well.
    EXPECT_EQ(janela_.mostradas.at(1), (CamposInutilizacao{"000114", "001", "000114", "001", ""}));
    // Searching for the final number leaves the initial pair alone; it is blank here because the
    // scripted request returned it blank, not because the search cleared it.
    EXPECT_EQ(janela_.mostradas.at(2), (CamposInutilizacao{"", "", "000113", "001", ""}));
}

// Each test runs once per back-end, and the generator puts the back-end's name in the test name.
INSTANTIATE_TEST_SUITE_P(Bancos, InutilizacaoTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
