// The consultations on the demo company, on each back-end, with the authority answering through
// a scripted transport: what the memo and the result say, and what is repaired in SICRTC,
// SICTEREG and the company's files.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "cte-tool/empresa_demo/documentos_fiscais.h"
#include "cte/sefaz/componente_cte.h"
#include "cte/xml/access_key.h"
#include "operations/consulta_cte.h"
#include "platform/paths.h"
#include "records/banco/empresa_teste.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using operations_teste::Alvo;
using operations_teste::EmpresaTeste;

constexpr const char* kNS = "http://www.portalfiscal.inf.br/cte";
// Written to SICRTC by the cases that need a receipt on the bill. It differs from the one already
// in the demo's registration, so SICTEREG.RECIBO shows which of the two was used.
constexpr const char* kReciboConsultado = "351000055500011";

// Answers by the last part of the SOAP action ("/cteRetRecepcao", "/cteConsultaCT"); every
// request body is kept. With `falha` set, every request times out.
class TransporteRoteirizado : public cte::sefaz::TransporteSoap {
  public:
    // Keyed with the slash, as in "/cteConsultaCT". A request for an action with no entry makes
    // at() throw, so a consultation that goes to the wrong service cannot pass unnoticed.
    std::map<std::string, std::string> respostas;
    std::vector<std::string> pedidos;
    std::string falha;

    std::string Enviar(const cte::sefaz::PedidoSoap& pedido) override {
        // Kept before the failure is thrown, so a request that times out still counts as sent.
        pedidos.push_back(pedido.Envelope);
        if (!falha.empty()) {
            throw cte::sefaz::ErroTransporte(cte::sefaz::FalhaTransporte::TimeOut, 28, 0, falha);
        }
        // An action ending in "/cteRetRecepcao" gives that text as the key of `respostas` and
        // "cteRetRecepcaoResult" as the element that wraps the answer.
        const std::string acao = pedido.SoapAction.substr(pedido.SoapAction.rfind('/'));
        const std::string elemento = acao.substr(1) + "Result";
        return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
               "<" +
               elemento + ">" + respostas.at(acao) + "</" + elemento +
               "></soap:Body></soap:Envelope>";
    }
};

// The number and the time are fixed and the tests look for them later: nProt as "135260000000901",
// dhRecbto as DATA_AUTO 14/12/2026 and HORA_AUTO "10:21:00".
std::string protocolo(const std::string& chave, int cStat, const char* xMotivo) {
    return fmt::format(
        "<protCTe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
        "<chCTe>{}</chCTe><dhRecbto>2026-12-14T10:21:00-03:00</dhRecbto>"
        "<nProt>135260000000901</nProt><digVal>abc=</digVal><cStat>{}</cStat>"
        "<xMotivo>{}</xMotivo></infProt></protCTe>",
        chave, cStat, xMotivo);
}

// There are two levels of status: `cStat` is the lot's, while each bill's own status sits inside
// `protocolos`. A lot can be 104, processed, and still hold a bill rejected with 539.
std::string retornoRecibo(int cStat, const char* xMotivo, const std::string& protocolos) {
    return fmt::format(
        "<retConsReciCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
        "<nRec>{}</nRec><cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>35</cUF>{}"
        "</retConsReciCTe>",
        kNS, kReciboConsultado, cStat, xMotivo, protocolos);
}

// `extra` goes in as it stands: the bill's protocol, a cancellation event after it, or nothing.
std::string retornoChave(int cStat, const char* xMotivo, const std::string& extra) {
    return fmt::format(
        "<retConsSitCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
        "<cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>35</cUF>{}</retConsSitCTe>",
        kNS, cStat, xMotivo, extra);
}

// The key goes in three places: the event's Id, the event itself and the authority's reply to it.
// Its protocol, 135260000000950, differs from the authorisation's, and its date is a day later, so
// the two cannot be confused in the records. The text of xJust is what must end up in MOTIVO.
std::string eventoCancelamento(const std::string& chave) {
    return fmt::format(
        "<procEventoCTe versao=\"3.00\"><eventoCTe versao=\"3.00\"><infEvento Id=\"ID110111{0}01\">"
        "<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000190</CNPJ><chCTe>{0}</chCTe>"
        "<dhEvento>2026-12-15T08:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
        "<nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"3.00\"><evCancCTe>"
        "<descEvento>Cancelamento</descEvento><nProt>135260000000901</nProt>"
        "<xJust>Frete lancado em duplicidade</xJust></evCancCTe></detEvento></infEvento>"
        "</eventoCTe><retEventoCTe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb>"
        "<verAplic>SP-1</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento "
        "registrado</xMotivo><chCTe>{0}</chCTe><tpEvento>110111</tpEvento><nSeqEvento>1"
        "</nSeqEvento><dhRegEvento>2026-12-15T08:00:05-03:00</dhRegEvento>"
        "<nProt>135260000000950</nProt></infEvento></retEventoCTe></procEventoCTe>",
        chave);
}

// Columns may come back filled with blanks up to their width: "A  " gives "A". For a text of
// blanks only, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole text is erased.
std::string semPadding(std::string texto) {
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

// The demo emitter's CNPJ.
std::string cnpjEmitente() {
    // The context and chaveNova both take the CNPJ from here; if they differed, the expected keys
    // would no longer match the rebuilt ones.
    return demo::cnpjComDigitos(23456789);
}

// A test plants its rows in the company, sets the transport's answer, builds a contexto() and
// calls a consultation. It then looks at four places: the window in ui_, the result's text in
// ultimaMensagem_, the rows in the database and the requests the transport kept. Table tests call
// novoCaso at the top of each turn, so no case sees what another one recorded.
class ConsultaCTeTest : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        // After a skip in SetUp the test body does not run, so the missing company is not touched.
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
        novoCaso();
    }

    // A fresh company, transport and window for each case of a table.
    void novoCaso() {
        // emplace destroys the previous company before it builds the next, so anything changed by
        // hand in the records has to be changed again after this call.
        empresa_.emplace(GetParam());
        ui_.limparMemo();
        ui_.esperaAberta = false;
        ui_.paginas.clear();
        // The visible pages start from those of a newly made window, not from whatever the last
        // case left.
        ui_.paginasVisiveis = ui::ScriptedUi().paginasVisiveis;
        // Start-up shows the answer's page for the consultations by key and by registration.
        ui_.paginasVisiveis[ui::PaginaXml::XmlRetorno] = true;
        ultimaMensagem_.clear();
        // ConsultaPorChave can change the operation through the context, so each case has to start
        // from a known one.
        operacao_ = run::CodigoOperacao::ConsultaRecibo;
        recriados_.clear();
        auto& conf = componente_.Configuracoes;
        // Points to a file that is not created here.
        conf.Arquivos.IniServicos = certificados_.str() + "/sem-tabela.ini";
        conf.Arquivos.PathSchemas =
            (std::filesystem::path(QV_PROGRAM_DIR) / "Schemas/V300").string();
        conf.Arquivos.PathSalvar = certificados_.str() + "/Docs";
        conf.Geral.Salvar = false;
        conf.Geral.VersaoDF = cte::sefaz::VersaoCTe::ve300;
        // The scripted protocols carry "abc=" as digest, which belongs to no real document, so
        // comparing digests has to be off.
        conf.Geral.ValidarDigest = false;
        conf.WebServices.setUF("SP");
        // Matches the tpAmb 2, the test environment, written in the scripted answers.
        conf.WebServices.Ambiente = cte::model::TipoAmbiente::taHomologacao;
        auto transporte = std::make_unique<TransporteRoteirizado>();
        // The pointer must be taken before the move, which leaves `transporte` empty. The
        // component owns the object from then on; transporte_ is only a way to reach it and is
        // replaced on each novoCaso.
        transporte_ = transporte.get();
        componente_.DefinirTransporte(std::move(transporte));
    }

    // Ties a context to the present company, window and operation. Call it after novoCaso: a
    // context built earlier would still speak of the company that was destroyed.
    operations::ContextoConsulta contexto(const char* numero) {
        operations::ContextoConsulta c{.banco = empresa_->banco(),
                                       .tipo = empresa_->tipo(),
                                       .componente = componente_,
                                       .ui = ui_.port(),
                                       .UltimaMensagem = ultimaMensagem_,
                                       .Operacao = operacao_};
        c.NumeroCTe = numero;
        c.SerieCTe = "001";
        c.CodigoUsuario = "000007";
        c.CaminhoEmpresa = empresa_->empresa().string() + "/";
        c.TextoAmbiente = "Homologação ";
        c.UFEmitente = "SP";
        c.CNPJEmitente = cnpjEmitente();
        // A fixed clock, later on the same day as the 10:21 of the scripted protocols, keeps
        // results independent of the day the tests run.
        c.agora = [] {
            return platform::encodeDateTime(
                {.year = 2026, .month = 12, .day = 14, .hour = 11, .minute = 5});
        };
        // Besides keeping the text, this closes the waiting window; tests read the text in
        // ultimaMensagem_ and check that esperaAberta is false.
        c.guardarMensagemResultado = [this](std::string_view titulo, std::string_view texto) {
            ui_.fechar();
            ultimaMensagem_ = fmt::format("{}\r\n{}\r\n\r\n", titulo, texto);
        };
        // A fixed code makes the rebuilt key predictable. chaveNova uses the same number, so
        // change both together.
        c.novoCodigoNumerico = [] { return std::string("24681357"); };
        // Nothing is rebuilt here. The call is noted as "lot:key", for instance "10:" followed by
        // the 44 digits, so a test can tell whether it was asked for, how often and with what.
        c.RecriandoXML = [this](std::string_view lote, std::string_view chave) {
            recriados_.push_back(fmt::format("{}:{}", lote, chave));
        };
        return c;
    }

    // Gives a result already placed on its first row, or null when there is none, so callers check
    // for null instead of calling next() again.
    std::unique_ptr<db::ResultSet> linha(const std::string& sql, const std::string& valor) {
        auto resultado = empresa_->banco().select(sql, {valor});
        return resultado->next() ? std::move(resultado) : nullptr;
    }
    std::unique_ptr<db::ResultSet> registro(const char* numero) {
        // SICTEREG keeps nine digits where SICRTC keeps six: "000110" is looked up as "000000110".
        return linha("SELECT * FROM SICTEREG WHERE CODIGO_CTE = CAST(? AS VARCHAR(9))",
                     std::string("000") + numero);
    }
    std::unique_ptr<db::ResultSet> conhecimento(const char* numero) {
        return linha("SELECT * FROM SICRTC WHERE CODIGO_CRT = CAST(? AS VARCHAR(9))", numero);
    }
    // The signed document kept for the key, as the send left it.
    std::string guardarDocumento(const std::string& chave) {
        // The same folder and name the consultation searches: CTe/XML under the company, then the
        // key and "-cte.xml". The text is returned so a test can compare it with what the page
        // shows.
        const std::filesystem::path pasta =
            platform::resolvePath((empresa_->empresa() / "CTe/XML").string());
        std::filesystem::create_directories(pasta);
        const std::string texto = "<CTe><infCTe Id=\"CTe" + chave + "\"/></CTe>";
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the consultation looks for it.
        std::ofstream(pasta / (chave + "-cte.xml"), std::ios::binary) << texto;
        return texto;
    }
    bool paginaVisivel(ui::PaginaXml pagina) { return ui_.paginasVisiveis.at(pagina); }

    // The key the bill itself holds, which is separate from the registration's CHAVE; empty when
    // the bill does not exist or has no key yet.
    std::string chaveDe(const char* numero) {
        auto linhaConhecimento = conhecimento(numero);
        return semPadding(linhaConhecimento ? linhaConhecimento->text("CH_CTE") : "");
    }

    // Optional because the back-end may be unavailable and because novoCaso builds it anew for
    // each case.
    std::optional<EmpresaTeste> empresa_;
    testing_support::PastaTemporaria certificados_;
    // Uses the path of certificados_, which therefore has to be declared above it.
    cte::sefaz::ComponenteCTe componente_{
        cte::sefaz::RepositorioCertificados(certificados_.caminho())};
    TransporteRoteirizado* transporte_ = nullptr;
    ui::ScriptedUi ui_;
    std::string ultimaMensagem_;
    // The contexts refer to this member, so a consultation that switches the operation is seen
    // here after it returns.
    std::optional<run::CodigoOperacao> operacao_ = run::CodigoOperacao::ConsultaRecibo;
    std::vector<std::string> recriados_;
};

// The key of bill 000101 as the consultation by key rebuilds it with the new code "24681357".
std::string chaveNova(db::Backend& banco) {
    // The key holds the year and month of issue, so the date is read from the bill instead of
    // being written here.
    auto linha =
        banco.select("SELECT DATA_CRT FROM SICRTC WHERE CODIGO_CRT = CAST(? AS VARCHAR(9))",
                     {std::string("000101")});
    EXPECT_TRUE(linha->next());
    const db::Date data = linha->date("DATA_CRT").value_or(db::Date{});
    // Each field must equal what the consultation works with: series 1 and bill 101 as the tests
    // pass them, and 24681357 from novoCodigoNumerico. One different digit also changes the check
    // digit, and the comparison of keys fails.
    return cte::xml::MontarChaveAcesso(
        {.cUF = 35,
         .dhEmi =
             platform::encodeDateTime({.year = data.year, .month = data.month, .day = data.day}),
         .CNPJ = cnpjEmitente(),
         .modelo = 57,
         .serie = 1,
         .nCT = 101,
         .tpEmis = 1,
         .cCT = 24681357});
}

// The key the demo keeps for its authorised bill 000110.
std::string chaveAutorizada(db::Backend& banco) {
    // Takes the first row without a filter, so it has to be called before a consultation adds a
    // second registration. The tests read it at the start of each case.
    auto linha = banco.select("SELECT CHAVE FROM SICTEREG");
    return linha->next() ? semPadding(linha->text("CHAVE")) : std::string();
}

// One row of the table for the receipt consultation: how the bill stands, what the authority
// answers, and what must be shown and recorded.
struct CasoRecibo {
    const char* nome;
    const char* numero;              // 000110 has a registration row; 000101 none
    const char* reciboConhecimento;  // written to SICRTC.CTE_RECIBO first; null: kept
    int statusLote;                  // 0: the query times out
    int statusProtocolo;             // 0: the lot brings no protocol
    const char* noMemo;              // a line the memo shows
    bool autorizada;
    const char* reciboRegistrado;  // SICTEREG.RECIBO afterwards; null: no row
};

TEST_P(ConsultaCTeTest, ConsultaPorReciboReportaERepara) {
    // The first two cases show where the receipt comes from: the registration keeps its own,
    // 351000098765432, while a bill with no registration gets one made with the receipt of SICRTC.
    // In the others nothing may be recorded: no receipt, no protocol, a rejected bill, no answer,
    // and a bill that does not exist.
    const CasoRecibo casos[] = {
        {"registro autorizado sem XML", "000110", nullptr, 104, 100, "135260000000901", true,
         "351000098765432"},
        {"conhecimento autorizado sem registro", "000101", kReciboConsultado, 104, 100,
         "135260000000901", true, kReciboConsultado},
        {"conhecimento sem recibo", "000101", "", 104, 100,
         " Conhecimento sem o Número do Recibo na base de dados!", false, nullptr},
        {"lote processado sem protocolo", "000101", kReciboConsultado, 104, 0,
         "Consulta não retornou os dados da autorização.", false, nullptr},
        {"rejeitado", "000101", kReciboConsultado, 104, 539, "Erro ao Consultar o CT-e", false,
         nullptr},
        {"sem resposta", "000101", kReciboConsultado, 0, 0,
         "Falha de conexão com o Web Service ou problema de Conexão/Rede.", false, nullptr},
        {"conhecimento inexistente", "000999", nullptr, 104, 100,
         "Conhecimento Transporte não encontrado na base de dados.", false, nullptr},
    };
    for (const CasoRecibo& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoCaso();
        // 000999 has no key of its own; it takes the one of 000101 only to fill the scripted
        // answer.
        const std::string chave = caso.numero == std::string("000110")
                                      ? chaveAutorizada(empresa_->banco())
                                      : chaveNova(empresa_->banco());
        // Null and "" mean different things: null leaves the demo's receipt in place, "" removes
        // it, which is the case of a bill without a receipt.
        if (caso.reciboConhecimento) {
            empresa_->banco().execute(
                "UPDATE SICRTC SET CTE_RECIBO = ? WHERE CODIGO_CRT = CAST(? AS VARCHAR(9))",
                {std::string(caso.reciboConhecimento), std::string(caso.numero)});
        }
        // The protocol carries the key the case expects, because only the consulted bill's own
        // protocol is accepted.
        transporte_->respostas["/cteRetRecepcao"] =
            retornoRecibo(caso.statusLote, "Lote processado",
                          caso.statusProtocolo
                              ? protocolo(chave, caso.statusProtocolo, "Autorizado o uso do CT-e")
                              : "");
        // 0 is no status of the authority but the table's sign for a timeout; the transport then
        // throws and the answer prepared above goes unused.
        if (caso.statusLote == 0) {
            transporte_->falha = "O tempo limite da operação foi atingido";
        }
        auto c = contexto(caso.numero);
        const operations::ResultadoConsultaCTe resultado = operations::ConsultaPorRecibo(c);

        EXPECT_NE(ui_.memo().find(caso.noMemo), std::string::npos) << ui_.memo();
        EXPECT_EQ(resultado.autorizada, caso.autorizada);
        EXPECT_FALSE(ui_.esperaAberta);
        auto linhaRegistro = registro(caso.numero);
        // Stops the test when the row's presence is not as expected, since the authorised cases
        // read from linhaRegistro below.
        ASSERT_EQ(linhaRegistro != nullptr, caso.reciboRegistrado != nullptr);
        // Without an authorisation no XML may be rebuilt, and there is nothing more to compare.
        if (!caso.autorizada) {
            EXPECT_TRUE(recriados_.empty());
            continue;
        }
        EXPECT_EQ(semPadding(linhaRegistro->text("RECIBO")), caso.reciboRegistrado);
        EXPECT_EQ(semPadding(linhaRegistro->text("CHAVE")), chave);
        // Date and time both come from the protocol's dhRecbto, 2026-12-14T10:21:00, and not from
        // the context's clock, which says 11:05.
        EXPECT_EQ(linhaRegistro->date("DATA_AUTO"), (db::Date{2026, 12, 14}));
        EXPECT_EQ(semPadding(linhaRegistro->text("HORA_AUTO")), "10:21:00");
        EXPECT_EQ(semPadding(linhaRegistro->text("MENSAGEM")), "Autorizado o uso do CT-e");
        EXPECT_EQ(semPadding(conhecimento(caso.numero)->text("SITUAC_CTE")), "A");
        EXPECT_EQ(chaveDe(caso.numero), chave);
        // The XML was missing: it is rebuilt with the registration's lot ("10" without one).
        ASSERT_EQ(recriados_.size(), 1U);
        EXPECT_EQ(recriados_[0], (caso.numero == std::string("000110") ? "1:" : "10:") + chave);
        // The label before the number depends on the kind of company: the DBF one says "Protocolo
        // de Autorização", the other just "Protocolo".
        EXPECT_NE(
            ultimaMensagem_.find(empresa_->dbf() ? " Protocolo de Autorização: 135260000000901"
                                                 : " Protocolo: 135260000000901"),
            std::string::npos)
            << ultimaMensagem_;
    }
}

// A lot holds several bills: only the consulted bill's own protocol counts. Another bill's
// protocol, a duplicate's, or an authorisation without its number records nothing over what
// the registration holds.
TEST_P(ConsultaCTeTest, ConsultaPorReciboSoAceitaOProtocoloProprioEAutorizado) {
    // An authorised protocol in all but nProt. Its {} is filled in with the key later, through
    // fmt::runtime because the text is not a compile-time format.
    const std::string semNumero =
        "<protCTe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
        "<chCTe>{}</chCTe><dhRecbto>2026-12-14T10:21:00-03:00</dhRecbto><cStat>100</cStat>"
        "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>";
    struct Caso {
        const char* nome;
        const char* numero;
        bool daquele;    // the protocol is of the consulted bill
        int status;      // of that protocol
        bool comNumero;  // the protocol carries nProt
        const char* noMemo;
    };
    // Three answers that look close to an authorisation: status 100 for another bill, a duplicate
    // reported on the bill's own key, and status 100 without a protocol number.
    const Caso casos[] = {
        {"outro conhecimento do lote", "000110", false, 100, true,
         "não traz o protocolo do CT-e nº 000110"},
        {"duplicidade sobre o registro", "000110", true, 204, true, "204 - Rejeicao: Duplicidade"},
        {"autorizado sem número", "000101", true, 100, false, "Erro ao Consultar o CT-e"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoCaso();
        const bool registrado = caso.numero == std::string("000110");
        const std::string proprio =
            registrado ? chaveAutorizada(empresa_->banco()) : chaveNova(empresa_->banco());
        // Only a case of 000110 asks for someone else's protocol, and it gets the key of bill
        // 000101.
        const std::string chave =
            caso.daquele ? proprio : (registrado ? chaveNova(empresa_->banco()) : proprio);
        if (!registrado) {
            empresa_->banco().execute(
                "UPDATE SICRTC SET CTE_RECIBO = ? WHERE CODIGO_CRT = CAST(? AS VARCHAR(9))",
                {std::string(kReciboConsultado), std::string(caso.numero)});
        }
        // Read before the consultation, as the values to compare with. A bill without a
        // registration gives null, hence the fallbacks below.
        auto antes = registro(caso.numero);
        const std::string mensagemAntes = antes ? semPadding(antes->text("MENSAGEM")) : "";
        const auto dataAntes = antes ? antes->date("DATA_AUTO") : std::nullopt;
        transporte_->respostas["/cteRetRecepcao"] = retornoRecibo(
            104, "Lote processado",
            caso.comNumero ? protocolo(chave, caso.status, "Rejeicao: Duplicidade de CT-e")
                           : fmt::format(fmt::runtime(semNumero), chave));
        auto c = contexto(caso.numero);
        operations::ConsultaPorRecibo(c);

        // Both texts are joined because the outcome may be told in the memo or in the result's
        // message, depending on the case.
        EXPECT_NE((ui_.memo() + ultimaMensagem_).find(caso.noMemo), std::string::npos)
            << ui_.memo() << ultimaMensagem_;
        auto depois = registro(caso.numero);
        // For 000101 the proof is that no row appears; there are no earlier values to compare.
        if (!registrado) {
            EXPECT_EQ(depois, nullptr) << "sem número de protocolo não há autorização";
            continue;
        }
        ASSERT_NE(depois, nullptr);
        // The registration must keep its own key, above all when the answer brought another
        // bill's.
        EXPECT_EQ(semPadding(depois->text("CHAVE")), proprio);
        EXPECT_EQ(semPadding(depois->text("MENSAGEM")), mensagemAntes);
        EXPECT_EQ(depois->date("DATA_AUTO"), dataAntes);
    }
}

TEST_P(ConsultaCTeTest, ConsultaPorReciboRegistroGuardaARespostaEOCodigo) {
    const std::string chave = chaveAutorizada(empresa_->banco());
    // The demo's values are cleared first, so the "100" and "A" found afterwards can only come
    // from this consultation.
    empresa_->banco().execute(
        "UPDATE SICRTC SET CTE_CD_RET = '', SITUAC_CTE = '' WHERE "
        "CODIGO_CRT = CAST(? AS VARCHAR(9))",
        {std::string("000110")});
    transporte_->respostas["/cteRetRecepcao"] =
        retornoRecibo(104, "Lote processado", protocolo(chave, 100, "Autorizado o uso do CT-e"));
    // The document has to be on disk before the consultation, which shows it on the page "XML
    // Enviado".
    const std::string documento = guardarDocumento(chave);
    auto c = contexto("000110");
    EXPECT_TRUE(operations::ConsultaPorReciboRegistro(c).autorizada);
    EXPECT_EQ(ui_.paginas[ui::PaginaXml::XmlEnviado], documento);
    EXPECT_TRUE(paginaVisivel(ui::PaginaXml::XmlEnviado));
    EXPECT_EQ(semPadding(conhecimento("000110")->text("CTE_CD_RET")), "100");
    EXPECT_EQ(semPadding(conhecimento("000110")->text("SITUAC_CTE")), "A");
    EXPECT_TRUE(std::filesystem::exists(platform::resolvePath(
        (empresa_->empresa() / "CTe/LogCTe" / (chave + "-consRec.XML")).string())));
    // The answer itself is shown as well, and its protocol shows that it is the whole answer and
    // not just the status.
    EXPECT_NE(ui_.paginas[ui::PaginaXml::XmlRetorno].find("<protCTe"), std::string::npos);

    // The second half repeats the consultation with the same context and no answer. The memo is
    // emptied first, so the full text can be compared.
    transporte_->falha = "O tempo limite da operação foi atingido";
    ui_.limparMemo();
    EXPECT_FALSE(operations::ConsultaPorReciboRegistro(c).respondida);
    EXPECT_EQ(ui_.memo(),
              "\nFalha de conexão com o Web Service ou problema de Conexão/Rede.\n\n"
              "Causa provável: Não houve retorno ou resposta do Web Service.");
}

TEST_P(ConsultaCTeTest, RegistroSemReciboEConsultadoPelaChave) {
    const std::string chave = chaveAutorizada(empresa_->banco());
    // Clears only the registration's copy and leaves the bill's receipt in SICRTC. It reaches the
    // company through `this`, so the same lambda works on the new one after novoCaso.
    const auto semRecibo = [this] {
        empresa_->banco().execute(
            "UPDATE SICTEREG SET RECIBO = '', PROT_CTE = '', HORA_AUTO = '' WHERE CODIGO_CTE = "
            "CAST(? AS VARCHAR(9))",
            {std::string("000000110")});
    };
    // Operation 23 only says so, and asks nothing.
    semRecibo();
    auto c = contexto("000110");
    EXPECT_FALSE(operations::ConsultaPorReciboRegistro(c).respondida);
    EXPECT_EQ(ui_.memo(), " CT-e sem recibo de envio. Favor enviar CT-e.");
    EXPECT_TRUE(transporte_->pedidos.empty());

    // Operation 2 consults the key and completes the registration from the bill.
    novoCaso();
    // The company was just rebuilt with its receipt back in place, so it has to be removed again.
    semRecibo();
    transporte_->respostas["/cteConsultaCT"] = retornoChave(
        100, "Autorizado o uso do CT-e", protocolo(chave, 100, "Autorizado o uso do CT-e"));
    auto segundo = contexto("000110");
    EXPECT_TRUE(operations::ConsultaPorRecibo(segundo).autorizada);
    // One request, and by key: no attempt with an empty receipt comes before it.
    ASSERT_EQ(transporte_->pedidos.size(), 1U);
    EXPECT_NE(transporte_->pedidos[0].find("consSitCTe"), std::string::npos);
    EXPECT_NE(ui_.memo().find(" Status Código: 100"), std::string::npos) << ui_.memo();
    auto linhaRegistro = registro("000110");
    ASSERT_NE(linhaRegistro, nullptr);
    // The receipt is back although the answer by key brings none; protocol and time come from that
    // answer.
    EXPECT_EQ(semPadding(linhaRegistro->text("RECIBO")), "351000098765432");
    EXPECT_EQ(semPadding(linhaRegistro->text("PROT_CTE")), "135260000000901");
    EXPECT_EQ(semPadding(linhaRegistro->text("HORA_AUTO")), "10:21:00");
    // With its receipt kept, this bill was rebuilt with lot "1"; here, without it, the lot is
    // "10".
    EXPECT_EQ(recriados_, std::vector<std::string>{"10:" + chave});
}

// One row of the table for the consultation by key. Besides the records it states how the window
// must be left: the button, and the page with the document that was sent.
struct CasoChave {
    const char* nome;
    const char* numero;
    int status;
    std::string extra;  // the answer's protocol and events
    const char* noMemo;
    bool registroCriado;   // a registration row appears for a bill without one
    const char* situacao;  // SICRTC.SITUAC_CTE afterwards
    bool botaoVisualizar;
    bool comDocumento;  // the signed document is kept in the XML folder
    bool xmlEnviado;    // the page "XML Enviado" shows it afterwards
};

TEST_P(ConsultaCTeTest, ConsultaPorChaveReportaERepara) {
    // 000101 has no kept numeric code: its key is rebuilt with a new one, not kept.
    const std::string chaveRefeita = chaveNova(empresa_->banco());
    // Both keys are read from the company SetUp built and used with those novoCaso builds later,
    // which works because each one starts from the same demo data.
    const std::string chaveAutorizadaDemo = chaveAutorizada(empresa_->banco());
    // The cancelled answer has status 101 for the whole, yet still carries the original protocol
    // with status 100 and the event after it. The two authorised cases differ only in the signed
    // document being on disk, which decides whether its page is shown.
    const CasoChave casos[] = {
        {"autorizado sem registro", "000101", 100,
         protocolo(chaveRefeita, 100, "Autorizado o uso do CT-e"),
         " Protocolo de Autorização: 135260000000901", true, "A", true, true, true},
        {"autorizado sem o documento", "000101", 100,
         protocolo(chaveRefeita, 100, "Autorizado o uso do CT-e"),
         " Protocolo de Autorização: 135260000000901", true, "A", true, false, false},
        {"desconhecido", "000101", 217, "",
         "Situação: 217 - CTe não consta na base de dados da SEFAZ.", false, "", false, true,
         false},
        {"cancelado", "000110", 101,
         protocolo(chaveAutorizadaDemo, 100, "Autorizado o uso do CT-e") +
             eventoCancelamento(chaveAutorizadaDemo),
         " Status: CTe Cancelado ", false, "C", true, true, true},
    };
    for (const CasoChave& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoCaso();
        // novoCaso does not reset the button. Starting from visible, the unknown bill proves that
        // the consultation hides it.
        ui_.botaoVisivel = true;
        // Set after novoCaso, which puts back the receipt's operation, and before the consultation
        // that may change it.
        operacao_ = run::CodigoOperacao::ConsultaChave;
        transporte_->respostas["/cteConsultaCT"] =
            retornoChave(caso.status, "Resposta da SEFAZ", caso.extra);
        const std::string chave =
            caso.numero == std::string("000110") ? chaveAutorizadaDemo : chaveRefeita;
        // Stays empty when no document is kept; the page is then expected to be empty too.
        const std::string documento = caso.comDocumento ? guardarDocumento(chave) : "";
        auto c = contexto(caso.numero);
        const operations::ResultadoConsultaCTe resultado =
            operations::ConsultaPorChave(c, caso.numero, "001");

        EXPECT_EQ(resultado.chave, chave);
        // The request must carry the very key that was returned; at(0) throws if no request was
        // made.
        EXPECT_NE(transporte_->pedidos.at(0).find("<chCTe>" + chave + "</chCTe>"),
                  std::string::npos);
        EXPECT_NE(ui_.memo().find(caso.noMemo), std::string::npos) << ui_.memo();
        EXPECT_TRUE(std::filesystem::exists(platform::resolvePath(
            (empresa_->empresa() / "CTe/LogCTe" / (chave + "-consChave.XML")).string())));
        EXPECT_EQ(ui_.botaoVisivel, caso.botaoVisualizar);
        EXPECT_EQ(paginaVisivel(ui::PaginaXml::XmlEnviado), caso.xmlEnviado);
        EXPECT_EQ(ui_.paginas[ui::PaginaXml::XmlEnviado], caso.xmlEnviado ? documento : "");
        // What the web service returned is shown on the XmlRetorno page, and RetornoWs stays
        // hidden even when an answer came.
        EXPECT_FALSE(paginaVisivel(ui::PaginaXml::RetornoWs));
        EXPECT_TRUE(paginaVisivel(ui::PaginaXml::XmlRetorno));
        EXPECT_NE(ui_.paginas[ui::PaginaXml::XmlRetorno].find("<cStat>"), std::string::npos);
        auto linhaRegistro = registro(caso.numero);
        // Only 000101 starts without a registration; for 000110 the row is there from the start
        // and says nothing about the consultation.
        if (caso.numero == std::string("000101")) {
            EXPECT_EQ(linhaRegistro != nullptr, caso.registroCriado);
        }
        EXPECT_EQ(semPadding(conhecimento(caso.numero)->text("SITUAC_CTE")), caso.situacao);
        // A cancellation found at the authority turns the operation into Cancelamento and is
        // recorded from the event: the date of 15/12/2026 and the reason in xJust, with no
        // question to the user.
        if (caso.status == 101) {
            EXPECT_EQ(operacao_, run::CodigoOperacao::Cancelamento);
            EXPECT_EQ(semPadding(linhaRegistro->text("CANCELADA")), "S");
            EXPECT_EQ(semPadding(linhaRegistro->text("MENSAGEM")), "CT-e cancelado - 15/12/2026");
            EXPECT_EQ(semPadding(linhaRegistro->text("MOTIVO")), "Frete lancado em duplicidade");
        } else {
            EXPECT_EQ(operacao_, run::CodigoOperacao::ConsultaChave);
        }
        // The new row is filled from the answer's protocol, since the bill had no registration to
        // take it from.
        if (caso.registroCriado) {
            EXPECT_EQ(semPadding(linhaRegistro->text("CHAVE")), chave);
            EXPECT_EQ(semPadding(linhaRegistro->text("PROT_CTE")), "135260000000901");
            EXPECT_EQ(semPadding(linhaRegistro->text("HORA_AUTO")), "10:21:00");
        }
    }
}

// A 4.00 rejection 539 names the key the authority holds for the number: that key is
// consulted in place of the bill's, and the CT-e it finds authorised is recorded under it.
TEST_P(ConsultaCTeTest, ConsultaPorChaveDaAutoridade) {
    // The numeric code, 11223344, is not the one the context would supply, so this key cannot be
    // confused with the key rebuilt from the bill.
    const std::string daAutoridade = cte::xml::MontarChaveAcesso(
        {.cUF = 35,
         .dhEmi = platform::encodeDateTime({.year = 2026, .month = 12, .day = 1}),
         .CNPJ = cnpjEmitente(),
         .modelo = 57,
         .serie = 1,
         .nCT = 101,
         .tpEmis = 1,
         .cCT = 11223344});
    transporte_->respostas["/cteConsultaCT"] = retornoChave(
        100, "Autorizado o uso do CT-e", protocolo(daAutoridade, 100, "Autorizado o uso do CT-e"));
    auto c = contexto("000101");
    // Has to be set before the call; when present it takes the place of the bill's key.
    c.ChaveAutoridade = daAutoridade;
    EXPECT_TRUE(operations::ConsultaPorChave(c, "000101", "001").autorizada);
    // The bill's own key is not tried first: a single request goes out, with the authority's key.
    ASSERT_EQ(transporte_->pedidos.size(), 1U);
    EXPECT_NE(transporte_->pedidos[0].find("<chCTe>" + daAutoridade + "</chCTe>"),
              std::string::npos);
    auto linhaRegistro = registro("000101");
    ASSERT_NE(linhaRegistro, nullptr);
    // The authority's key must reach both tables and the rebuilt XML; if one of them kept the old
    // key, the records would point to two documents.
    EXPECT_EQ(semPadding(linhaRegistro->text("CHAVE")), daAutoridade);
    EXPECT_EQ(chaveDe("000101"), daAutoridade);
    EXPECT_EQ(recriados_, std::vector<std::string>{"10:" + daAutoridade});
}

TEST_P(ConsultaCTeTest, ConsultaPorChaveSemRespostaNaoMudaNada) {
    // With no answer there is nothing to trust, so neither a registration nor a situation may
    // appear, whatever the bill looked like before.
    transporte_->falha = "O tempo limite da operação foi atingido";
    auto c = contexto("000101");
    EXPECT_FALSE(operations::ConsultaPorChave(c, "000101", "001").respondida);
    EXPECT_EQ(ui_.memo(),
              "Retorno consulta CTe\n \nFalha de conexão com o Web Service ou problema de "
              "Conexão/Rede.\n\nCausa provável: Não houve retorno ou resposta do Web Service.");
    // The demo has no registration for this bill, so null shows that none was made.
    EXPECT_EQ(registro("000101"), nullptr);
    EXPECT_EQ(semPadding(conhecimento("000101")->text("SITUAC_CTE")), "");
    // No answer: what was sent and answered is hidden; the answer page stays as start-up left it.
    EXPECT_FALSE(paginaVisivel(ui::PaginaXml::RetornoWs));
    EXPECT_FALSE(paginaVisivel(ui::PaginaXml::XmlEnviado));
    EXPECT_TRUE(paginaVisivel(ui::PaginaXml::XmlRetorno));
    EXPECT_FALSE(ui_.botaoVisivel);
}

// Layout 4.00 has no receipt: operations 2 and 23 consult the key (the registration's, else the
// bill's rebuilt one) and record from that answer what a receipt's answer would have given.
TEST_P(ConsultaCTeTest, SemReciboConsultaPelaChave) {
    // One row of the table for layout 4.00, for both operation 2 and operation 23. A null
    // codigoRetorno stands for a column left as this test cleared it, that is, empty.
    struct Caso {
        const char* nome;
        const char* numero;     // 000110 has a registration row; 000101 none
        bool registroVariante;  // operation 23
        int status;             // of the answer; 0: it times out
        bool comProtocolo;
        const char* noMemo;
        bool autorizada;
        const char* codigoRetorno;  // SICRTC.CTE_CD_RET afterwards; null: as it was
    };
    // Operation 2 is tried with a registered and an unregistered bill, operation 23 with the
    // unregistered one, and then come three answers that give no authorisation: unknown, cancelled
    // and none at all.
    const Caso casos[] = {
        {"registro autorizado", "000110", false, 100, true, "135260000000901", true, nullptr},
        {"conhecimento sem registro nem recibo", "000101", false, 100, true, "135260000000901",
         true, nullptr},
        {"operação 23 guarda a resposta e o código", "000101", true, 100, true, "135260000000901",
         true, "100"},
        {"desconhecido", "000101", false, 217, false, "217 - CTe não consta", false, nullptr},
        {"cancelado", "000110", false, 101, true, "CTe Cancelado", false, nullptr},
        {"sem resposta", "000101", false, 0, false,
         "Falha de conexão com o Web Service ou problema de Conexão/Rede.", false, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoCaso();
        const bool registrado = caso.numero == std::string("000110");
        const std::string chave =
            registrado ? chaveAutorizada(empresa_->banco()) : chaveNova(empresa_->banco());
        // Receipt, return code and situation are cleared on the bill, so any value found later was
        // written by the consultation.
        empresa_->banco().execute(
            "UPDATE SICRTC SET CTE_RECIBO = '', CTE_CD_RET = '', SITUAC_CTE = '' WHERE "
            "CODIGO_CRT = CAST(? AS VARCHAR(9))",
            {std::string(caso.numero)});
        // The registration's receipt goes as well; otherwise the later check that RECIBO stays
        // empty would fail on the demo's own value.
        if (registrado) {
            empresa_->banco().execute(
                "UPDATE SICTEREG SET RECIBO = '' WHERE CODIGO_CTE = CAST(? AS VARCHAR(9))",
                {std::string("000000110")});
        }
        // Even the cancelled case carries the original authorisation, status 100. The event added
        // below is what makes it a cancellation, so the status inside the protocol must not be
        // taken for the answer.
        std::string extra =
            caso.comProtocolo ? protocolo(chave, 100, "Autorizado o uso do CT-e") : std::string();
        if (caso.status == 101) {
            extra += eventoCancelamento(chave);
        }
        transporte_->respostas["/cteConsultaCT"] = retornoChave(
            caso.status,
            caso.status == 217 ? "CTe não consta na base de dados" : "Autorizado o uso do CT-e",
            extra);
        if (caso.status == 0) {
            transporte_->falha = "O tempo limite da operação foi atingido";
        }
        auto c = contexto(caso.numero);
        // Tells the consultations that this layout has no receipt. Without it operation 23 would
        // only say that the bill has none, as another test here shows.
        c.semRecibo = true;
        const operations::ResultadoConsultaCTe resultado =
            caso.registroVariante ? operations::ConsultaPorReciboRegistro(c)
                                  : operations::ConsultaPorRecibo(c);

        // Holds for the timeout as well, because the transport keeps a request before it throws.
        ASSERT_EQ(transporte_->pedidos.size(), 1U) << "a chave, nunca um recibo";
        EXPECT_NE(transporte_->pedidos[0].find("<chCTe>" + chave + "</chCTe>"), std::string::npos);
        EXPECT_EQ(transporte_->pedidos[0].find("consReciCTe"), std::string::npos);
        // The Firebird report shows the answer's code, the DBF one the cancelled line.
        const std::string esperado = caso.status == 101 && !empresa_->dbf()
                                         ? std::string("Código de retorno: 101")
                                         : std::string(caso.noMemo);
        EXPECT_NE((ui_.memo() + ultimaMensagem_).find(esperado), std::string::npos)
            << ui_.memo() << ultimaMensagem_;
        EXPECT_EQ(resultado.autorizada, caso.autorizada);
        EXPECT_FALSE(ui_.esperaAberta);
        auto linhaRegistro = registro(caso.numero);
        const std::string situacao = semPadding(conhecimento(caso.numero)->text("SITUAC_CTE"));
        // The cancelled bill is in this group too: these operations report the cancellation but
        // leave SITUAC_CTE empty, whereas ConsultaPorChave records it as "C". A registration
        // exists afterwards only if it did before.
        if (!caso.autorizada) {
            EXPECT_EQ(situacao, "");
            EXPECT_EQ(linhaRegistro != nullptr, registrado);
            continue;
        }
        EXPECT_EQ(situacao, "A");
        // The key goes back to the bill as well, which matters for 000101, whose key was rebuilt
        // with a new code.
        EXPECT_EQ(chaveDe(caso.numero), chave);
        ASSERT_NE(linhaRegistro, nullptr);
        EXPECT_EQ(semPadding(linhaRegistro->text("CHAVE")), chave);
        EXPECT_EQ(semPadding(linhaRegistro->text("RECIBO")), "") << "4.00 não tem recibo";
        EXPECT_EQ(semPadding(linhaRegistro->text("HORA_AUTO")), "10:21:00");
        // Only operation 23 keeps the return code; after operation 2 the column is still empty.
        EXPECT_EQ(semPadding(conhecimento(caso.numero)->text("CTE_CD_RET")),
                  caso.codigoRetorno ? caso.codigoRetorno : "");
        const auto respostaGuardada = platform::resolvePath(
            (empresa_->empresa() / "CTe/LogCTe" / (chave + "-consRec.XML")).string());
        // Keeping the answer on disk is also left to operation 23. The file keeps the receipt's
        // ending, "-consRec.XML", although the key was consulted.
        EXPECT_EQ(std::filesystem::exists(respostaGuardada), caso.registroVariante);
        if (caso.registroVariante) {
            EXPECT_NE(ui_.paginas[ui::PaginaXml::XmlRetorno].find("<protCTe"), std::string::npos);
        }
    }
}

// Runs each test of the fixture once for every back-end; those that are not available skip in
// SetUp and do not fail.
INSTANTIATE_TEST_SUITE_P(Bancos, ConsultaCTeTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
