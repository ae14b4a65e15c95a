// Operation 21 end to end: the real VAREr2 on the demo company composes a correction letter
// for a CT-e that operation 1 authorised at the local authority, typed on its standard input,
// and sends, records, saves, prints and queues it, on the DBF tables and on Firebird.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "integration/teste_varer2.h"
#include "platform/date_time.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;
using testing_support::BaseDemo;

// Drives the correction letter panel with scripted input and judges the outcome from outside the
// program. A test has operation 1 authorise a bill, keeps the access key, then runs operation 21
// with lines built by item(). The key leads to the stored rows through linhas(), while the XML,
// the PDF text and the mail queue are read from the CCe folder. Authorisation has to come first,
// because the letter depends on that key and on the registered date.
constexpr const char* kPrazo =
    "Não é permitido emitir Carta de Correção para um CT-e autorizado a mais de 30 dias!";

// One item typed in the panel: group, field, value, item number.
std::string item(const std::string& grupo, const std::string& campo, const std::string& valor,
                 const std::string& numero = "") {
    // The item number is sent even when empty, as a blank line, so that the next command is not
    // taken as its answer: item("dup", "vDup", "1234,56") gives I, dup, vDup, 1234,56 and an empty
    // line.
    return "I\n" + grupo + "\n" + campo + "\n" + valor + "\n" + numero + "\n";
}

// One SICRTCCE row, which is one corrected field; rows of the same letter share nroCor, and the
// protocol too once authorised.
struct LinhaCarta {
    int nroCor = 0;
    std::string grupo, campo, valor, protocolo, hora;
    int noItem = 0;
    int status = 0;
    bool autorizada = false;
};

class CartaCorrecaoVarer2 : public testing_support::TesteVarer2 {
  protected:
    std::string autorizar(const std::string& numero) {
        executar("1", numero);
        return campo("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", numero, "CH_CTE");
    }

    std::vector<LinhaCarta> linhas(const std::string& chave) const {
        // The sort lets tests compare by position: letters come in number order, so back() is a
        // row of the newest letter, and rows within a letter go by group.
        auto linha = banco()->select(
            "SELECT NRO_COR, GRUPO_ALT, CAMPO_ALT, VALOR_ALT, PROT_AUT, HORA_AUT, NO_IT_ALT, "
            "STATUS, DT_AUT FROM SICRTCCE WHERE CHAVE_CTE = ? ORDER BY NRO_COR, GRUPO_ALT",
            {chave});
        std::vector<LinhaCarta> resultado;
        while (linha->next()) {
            // The braces fill LinhaCarta by position, so this order has to follow the field
            // declarations; grupo, campo and valor are all strings, and a swap would still
            // compile.
            resultado.push_back(
                {static_cast<int>(linha->integer("NRO_COR")), trim(linha->text("GRUPO_ALT")),
                 trim(linha->text("CAMPO_ALT")), trim(linha->text("VALOR_ALT")),
                 trim(linha->text("PROT_AUT")), trim(linha->text("HORA_AUT")),
                 static_cast<int>(linha->integer("NO_IT_ALT")),
                 static_cast<int>(linha->integer("STATUS")), linha->date("DT_AUT").has_value()});
        }
        return resultado;
    }

    fs::path pastaCCe() const { return pastaEmpresa() / "CTE" / "XML" / "CCe"; }

    // The mail queue as an independent DBF reader sees it: one "|"-joined row a line. Its
    // Clipper reader is the one that takes the 600-character EMAIL.
    std::string filaDeEmail() const {
        const auto saida = testing_support::executarPrograma(
            "/usr/bin/python3", {"-c",
                                 "import dbf, sys\n"
                                 "t = dbf.Table(sys.argv[1], dbf_type='clp'); t.open()\n"
                                 "for r in t: print('|'.join(str(v).strip() for v in r))\n",
                                 (pastaCCe() / "CCEENV.DBF").string()});
        // Error output is appended so that a reader that could not open the table shows its reason
        // in the failed assertion's message.
        return saida.out + saida.err;
    }

    // The dash makes pdftotext write to standard output; a missing PDF yields no text there, and
    // the searches for expected words then fail.
    std::string textoPdf(const fs::path& pdf) const {
        return testing_support::executarPrograma("/usr/bin/pdftotext", {pdf.string(), "-"}).out;
    }

    // Rewrites the registered date so that the bill looks authorised that many days before today.
    // The row must exist already, since an UPDATE that matches nothing changes nothing; SICTEREG
    // codes have nine digits, so 000101 becomes 000000101.
    void autorizadaHaDias(const std::string& numero, int dias) const {
        const platform::DateTimeParts data =
            platform::decodeDateTime(platform::now() - static_cast<double>(dias));
        banco()->execute("UPDATE SICTEREG SET DATA_AUTO = ? WHERE CODIGO_CTE = ?",
                         {db::Date{data.year, data.month, data.day}, "000" + numero});
    }
};

TEST_P(CartaCorrecaoVarer2, AutorizadaRegistradaSalvaImpressaEEnfileirada) {
    const std::string chave = autorizar("000101");
    ASSERT_TRUE(std::regex_match(chave, std::regex("[0-9]{44}"))) << chave;

    // By number or by value; the same group and field twice is refused; then sent.
    const std::string digitado = item("1", "natOp", "PRESTACAO DE SERVICO DE TRANSPORTE") +
                                 item("Rem", "fone", "(31)3333-4444", "1") +
                                 item("dup", "vDup", "1234,56") + item("infQ", "cUnid", "3", "12") +
                                 item("ide", "natOp", "OUTRA") + "\nENVIAR\n";
    const std::string saida = executar("21", "000101", {}, digitado);
    EXPECT_TRUE(contem(saida, "Registro já incluido.")) << saida;

    const std::vector<LinhaCarta> carta = linhas(chave);
    // Stops the test on a mismatch, because the loop below indexes the four-entry esperados by the
    // row count. Five items were typed and the repeated ide/natOp was refused.
    ASSERT_EQ(carta.size(), 4U) << saida;
    struct Esperado {
        const char* grupo;
        const char* campo;
        const char* valor;
        int noItem;
    };
    // Listed in the query's order, not the typed one, with capitals sorting before small letters.
    // The values show what is stored: group 1 is ide, 3 typed for cUnid becomes 2, the phone loses
    // its punctuation and 1234,56 gets a decimal point.
    const Esperado esperados[] = {{"Rem", "fone", "3133334444", 1},
                                  {"dup", "vDup", "1234.56", 0},
                                  {"ide", "natOp", "PRESTACAO DE SERVICO DE TRANSPORTE", 0},
                                  {"infQ", "cUnid", "2", 12}};
    const std::string protocolo = carta.front().protocolo;
    EXPECT_TRUE(std::regex_match(protocolo, std::regex("[0-9]{15}"))) << protocolo;
    for (std::size_t i = 0; i < carta.size(); ++i) {
        EXPECT_EQ(carta[i].nroCor, 1);
        EXPECT_EQ(carta[i].grupo, esperados[i].grupo);
        EXPECT_EQ(carta[i].campo, esperados[i].campo);
        EXPECT_EQ(carta[i].valor, esperados[i].valor);
        EXPECT_EQ(carta[i].noItem, esperados[i].noItem);
        EXPECT_EQ(carta[i].protocolo, protocolo);
        EXPECT_EQ(carta[i].status, 135);
        EXPECT_TRUE(carta[i].autorizada);
        EXPECT_TRUE(std::regex_match(carta[i].hora, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
    }

    // The processed event, as the authority registered it, with every correction.
    const std::string xml = testing_support::lerArquivo(pastaCCe() / "000000101_001_1.XML");
    EXPECT_TRUE(contem(xml, "<procEventoCTe")) << xml;
    EXPECT_TRUE(contem(xml, "<nProt>" + protocolo + "</nProt>")) << xml;
    EXPECT_TRUE(contem(xml, "<valorAlterado>1234.56</valorAlterado>")) << xml;
    EXPECT_TRUE(contem(xml, "<nroItemAlterado>01</nroItemAlterado>")) << xml;

    const std::string pdf = textoPdf(pastaCCe() / "000000101_001_1.pdf");
    for (const std::string& texto :
         {std::string("CARTA DE CORREÇÃO ELETRÔNICA"), protocolo, std::string("<natOp>"),
          std::string("PRESTACAO DE SERVICO DE TRANSPORTE"), std::string("1234.56")}) {
        EXPECT_TRUE(contem(pdf, texto)) << texto << "\n" << pdf;
    }
    EXPECT_TRUE(contem(filaDeEmail(), "000000101|001|" + chave)) << filaDeEmail();

    if (!dbf()) {
        EXPECT_EQ(campo("SELECT USUARIO FROM SICRTCCE WHERE CHAVE_CTE = ?", chave, "USUARIO"),
                  "000001");
    }

    // The next letter of the CT-e is number 2, in files of its own; its XML stays well formed
    // with an ampersand in a value.
    executar("21", "000101", {}, item("compl", "xObs", "PORTAO 2 & 3") + "ENVIAR\n");
    const std::vector<LinhaCarta> depois = linhas(chave);
    ASSERT_EQ(depois.size(), 5U);
    EXPECT_EQ(depois.back().nroCor, 2);
    EXPECT_EQ(depois.back().valor, "PORTAO 2 & 3");
    EXPECT_TRUE(depois.back().autorizada);
    const fs::path xml2 = pastaCCe() / "000000101_001_2.XML";
    // With --noout xmllint prints no document and reports through its exit status, zero for
    // well-formed XML; a bare ampersand would make it fail.
    const auto xmllint =
        testing_support::executarPrograma("/usr/bin/xmllint", {"--noout", xml2.string()});
    EXPECT_EQ(xmllint.status, 0) << xmllint.err;
    EXPECT_TRUE(contem(testing_support::lerArquivo(xml2), "PORTAO 2 &amp; 3"));
    EXPECT_TRUE(contem(textoPdf(pastaCCe() / "000000101_001_2.pdf"), "PORTAO 2 & 3"));
    // Reprinted from the registered letters: the first row is letter 1.
    fs::remove(pastaCCe() / "000000101_001_1.pdf");
    // With the old PDF just deleted, the text looked for below can come only from a print made in
    // this run.
    executar("21", "000101", {}, "P 1\n");
    EXPECT_TRUE(contem(textoPdf(pastaCCe() / "000000101_001_1.pdf"), "1234.56"));

    const std::string fila = filaDeEmail();
    // The [^\n]* part cannot leave its line, so the key and the letter number are matched in the
    // same queue row; both letters must still be queued.
    EXPECT_TRUE(std::regex_search(fila, std::regex(chave + "\\|[^\n]*\\|N\\|1\n"))) << fila;
    EXPECT_TRUE(std::regex_search(fila, std::regex(chave + "\\|[^\n]*\\|N\\|2\n"))) << fila;
}

// The authority refuses the letter: nothing is authorised, saved, printed or queued. The DBF
// tables keep the items without authorisation, and the whole letter can be sent again.
TEST_P(CartaCorrecaoVarer2, RejeitadaNaoGravaAutorizacaoNemArquivos) {
    const std::string chave = autorizar("000101");
    ASSERT_FALSE(chave.empty());
    // Makes the local authority refuse the event of this key with code 501; it has to be written
    // after the authorisation, which supplies the key.
    cenario("[RejeicoesEvento]\n" + chave + "=501\n");
    const std::string digitado = item("compl", "xObs", "ENTREGA NO PORTAO 2") +
                                 item("seg", "xSeg", "SEGURADORA X") + "ENVIAR\n";
    const std::string saida = executar("21", "000101", {}, digitado);
    EXPECT_TRUE(contem(saida, "ERRO: ")) << saida;

    const std::vector<LinhaCarta> carta = linhas(chave);
    for (const LinhaCarta& linha : carta) {
        EXPECT_FALSE(linha.autorizada);
        EXPECT_EQ(linha.protocolo, "");
    }
    EXPECT_FALSE(fs::exists(pastaCCe() / "000000101_001_1.XML"));
    EXPECT_FALSE(fs::exists(pastaCCe() / "000000101_001_1.pdf"));
    EXPECT_FALSE(contem(filaDeEmail(), chave));
    if (!dbf()) {
        EXPECT_TRUE(carta.empty());
        return;
    }
    ASSERT_EQ(carta.size(), 2U);

    // Without clearing the scenario the resend would meet the same refusal.
    cenario("");
    const std::string reenvio = executar("21", "000101", {}, "R 2\n");
    const std::vector<LinhaCarta> reenviada = linhas(chave);
    // Two rows, still numbered 1: resending updates the stored items and does not add a second
    // letter.
    ASSERT_EQ(reenviada.size(), 2U) << reenvio;
    for (const LinhaCarta& linha : reenviada) {
        EXPECT_EQ(linha.nroCor, 1);
        EXPECT_TRUE(linha.autorizada) << reenvio;
        EXPECT_EQ(linha.status, 135);
    }
    // Both items went to the authority, not only the row chosen.
    const std::string xml = testing_support::lerArquivo(pastaCCe() / "000000101_001_1.XML");
    EXPECT_TRUE(contem(xml, "ENTREGA NO PORTAO 2")) << xml;
    EXPECT_TRUE(contem(xml, "SEGURADORA X")) << xml;
    EXPECT_TRUE(fs::exists(pastaCCe() / "000000101_001_1.pdf"));

    const std::string denovo = executar("21", "000101", {}, "R 1\n");
    EXPECT_TRUE(contem(denovo, "Carta de correção autorizada anteriormente!")) << denovo;
}

// The authority registered the letter but its second row cannot be written: no half letter
// stays in the table, the failure is told, and the XML, the print and the mail still follow.
TEST_P(CartaCorrecaoVarer2, FalhaAoGravarNaoDeixaMeiaCarta) {
    if (dbf()) {
        GTEST_SKIP() << "a write failure is staged with a Firebird trigger";
    }
    const std::string chave = autorizar("000101");
    ASSERT_FALSE(chave.empty());
    {
        // The handle is confined to this block and released before the program runs. The exception
        // is created first because the trigger names it.
        auto base = banco();
        base->execute("CREATE EXCEPTION E_BLOQUEIO 'Item bloqueado pelo teste'");
        base->execute(
            "CREATE TRIGGER T_BLOQUEIO FOR SICRTCCE BEFORE INSERT AS BEGIN IF (NEW.CAMPO_ALT = "
            "'xSeg') THEN EXCEPTION E_BLOQUEIO; END");
    }
    const std::string saida = executar("21", "000101", {},
                                       item("compl", "xObs", "ENTREGA NO PORTAO 2") +
                                           item("seg", "xSeg", "SEGURADORA X") + "ENVIAR\n");
    EXPECT_TRUE(contem(saida, "Erro ao gravar os dados! Erro: ")) << saida;
    EXPECT_TRUE(contem(saida, "Item bloqueado pelo teste")) << saida;
    // The xObs row passes the trigger, so an empty result shows that it was not kept without the
    // blocked one.
    EXPECT_TRUE(linhas(chave).empty());
    EXPECT_TRUE(fs::exists(pastaCCe() / "000000101_001_1.XML"));
    EXPECT_TRUE(contem(filaDeEmail(), "000000101|001|" + chave));
}

// Probes the limit on both sides: 31 days is refused, exactly 30 is accepted, and a bill never
// sent gets the same message as a late one.
TEST_P(CartaCorrecaoVarer2, NaoAutorizadoOuForaDoPrazoRecusado) {
    // No answers follow I, as a refused insertion is expected not to ask for them; ENVIAR is then
    // a command on an empty letter, hence the second message.
    const std::string naoEnviado = executar("21", "000102", {}, "I\nENVIAR\n");
    EXPECT_TRUE(contem(naoEnviado, kPrazo)) << naoEnviado;
    EXPECT_TRUE(contem(naoEnviado, "Favor inserir o registro da CCe do CTe!")) << naoEnviado;
    EXPECT_EQ(banco()->select("SELECT NRO_COR FROM SICRTCCE")->next(), false);

    const std::string chave = autorizar("000101");
    ASSERT_FALSE(chave.empty());
    autorizadaHaDias("000101", 31);
    const std::string vencido = executar("21", "000101", {}, "I\nENVIAR\n");
    EXPECT_TRUE(contem(vencido, kPrazo)) << vencido;
    EXPECT_TRUE(linhas(chave).empty());

    // The offset is taken from today, not from the date stored before, so this replaces the 31
    // days instead of adding to them.
    autorizadaHaDias("000101", 30);
    const std::string noPrazo =
        executar("21", "000101", {}, item("compl", "xObs", "QUALQUER") + "ENVIAR\n");
    EXPECT_FALSE(contem(noPrazo, kPrazo)) << noPrazo;
    EXPECT_EQ(linhas(chave).size(), 1U) << noPrazo;
}

INSTANTIATE_TEST_SUITE_P(Bases, CartaCorrecaoVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

}  // namespace
