// Operations 14, 15 and 19 end to end: the real VAREr2 on the demo company, its windows typed
// on the terminal. The mail queue regenerated for authorised CT-e, the authorisation taken from
// the XML the user saved from the portal, and the lot reprint of stored XML.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "integration/teste_varer2.h"
#include "records/banco/empresa_teste.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;
using testing_support::BaseDemo;
using testing_support::gravarArquivo;
using testing_support::lerArquivo;
using testing_support::minusculas;

// Fixture of the tests on the three operations, run once for each base it is instantiated with.
// The helpers read the tables straight from the base, so a test checks what the program stored and
// not just what it printed.
class ProtocolosVarer2 : public testing_support::TesteVarer2 {
  protected:
    // The window's boxes typed one a line; `respostas` answers the Sim/Não questions.
    std::string executar(const std::string& operacao, const std::string& digitado,
                         const std::string& respostas = "N") const {
        // The bill number on the command line is fixed; which bills the window works on is decided
        // by `digitado`. An empty line accepts what a box offers and "-" empties it.
        return TesteVarer2::executar(operacao, "000101", {"--respostas=" + respostas}, digitado);
    }

    // Sends the bill by operation 1 and takes a full 44-digit key as proof that it was authorised.
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next line.
    void autorizar(const std::string& numero) const {
        const std::string saida = TesteVarer2::executar("1", numero, {"--respostas=N"});
        ASSERT_EQ(chaveDe(numero).size(), 44u) << saida;
    }

    // SICTEREG keys the bill in nine digits, so "000101" is looked up as "000000101". With no row
    // the result is "(sem linha)", which fails a length check of 44.
    std::string chaveDe(const std::string& numero) const {
        return campo("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", "000" + numero, "CHAVE");
    }

    // SICRTC holds the number in six digits, so unlike the key's lookup this one adds no zeros.
    std::string situacao(const std::string& numero) const {
        return campo("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = ?", numero, "SITUAC_CTE");
    }

    // The company's CT-e XML folder, whatever the case of its name.
    fs::path pastaXML() const {
        for (const auto& item : fs::recursive_directory_iterator(pastaEmpresa())) {
            // Both the folder and its parent must match, since another folder called XML elsewhere
            // under the company is not the one wanted.
            if (item.is_directory() && minusculas(item.path().filename().string()) == "xml" &&
                minusculas(item.path().parent_path().filename().string()) == "cte") {
                return item.path();
            }
        }
        // ASSERT needs a void function, so the failure is recorded here and the caller goes on
        // with an empty path.
        ADD_FAILURE() << "sem a pasta CTe/XML";
        return {};
    }

    // Joins the text of all PDFs in the folder. With no PDF the result is empty, so a search for a
    // bill's number is false both when nothing was printed and when other bills were.
    std::string textoDosPdfs(const std::string& pasta) const {
        std::string texto;
        for (const fs::path& pdf : pdfsEm(pasta)) {
            texto +=
                testing_support::executarPrograma("/usr/bin/pdftotext", {pdf.string(), "-"}).out;
        }
        return texto;
    }
};

// --- Operation 19 -------------------------------------------------------------------------

TEST_P(ProtocolosVarer2, ReimpressaoLoteImprimeOsQueTemXMLEListaOsOutros) {
    autorizar("000101");
    autorizar("000102");
    // The PDFs left by the two authorisations would otherwise be counted with those of the
    // reprint.
    removerPdfs();
    // 000110 is authorised in the demo but has no stored XML.
    const std::string saida = executar("19", "\n\n000101\n000110\n");
    EXPECT_TRUE(contem(saida, "Os seguintes Conhecimentos não possuem o arquivo XML no diretório"))
        << saida;
    EXPECT_TRUE(contem(saida, " - 000110 - 001")) << saida;
    EXPECT_FALSE(contem(saida, " - 000101 - 001")) << saida;
    // 000102 was never typed: it lies inside the range 000101 to 000110, so its absence here and
    // its presence in the preview show that the whole range is read.
    EXPECT_FALSE(contem(saida, " - 000102 - 001")) << saida;
    // The whole lot in one preview.
    ASSERT_EQ(pdfsEm("visualizar").size(), 1u) << saida;
    const std::string previa = textoDosPdfs("visualizar");
    EXPECT_TRUE(contem(previa, "000.000.101")) << saida;
    EXPECT_TRUE(contem(previa, "000.000.102")) << saida;
    // A bill without XML is only listed in the message; it must not stop the others or leave a
    // page of its own.
    EXPECT_FALSE(contem(previa, "000.000.110"));
}

TEST_P(ProtocolosVarer2, ReimpressaoLoteFiltros) {
    autorizar("000101");
    struct Caso {
        const char* descricao;
        const char* digitado;  // initial date, final date, initial number, final number
        const char* esperado;
        // Whether 000101, the only bill authorised by this test, must reach the preview.
        bool imprime;
    };
    // In the cases with a wrong final value the window complains and asks again from the initial
    // box, so the input holds the answers twice. With 000105 and 000101 refused, the next 000101
    // is the new initial number and the empty line accepts the final number offered, again 000101.
    const Caso casos[] = {
        {"sem filtro", "\n\n\n\n", "É necessário informar pelo menos um dos filtros!", false},
        {"faixa sem conhecimento", "\n\n000050\n000060\n",
         "Nenhum Conhecimento encontrado com estes filtros!", false},
        // The final date follows the initial one to the end of its month.
        {"só as datas", "01/12/2026\n\n\n\n", "Data Final: [31/12/2026]", true},
        {"datas de outro mês", "01/11/2026\n\n\n\n",
         "Nenhum Conhecimento encontrado com estes filtros!", false},
        // Only one date: the date filter is dropped, the numbers still filter.
        {"uma data só", "01/11/2026\n-\n000101\n\n", "CT-e Final (F8): [000101]", true},
        {"código final menor", "\n\n000105\n000101\n000101\n\n",
         "Código Inicial maior que o Código Final!", true},
        {"data final sem inicial", "\n15/12/2026\n01/12/2026\n\n000101\n\n",
         "Data Inicial não informada!", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // Without this, a case that must print nothing would find the preview of the case before
        // it.
        removerPdfs();
        const std::string saida = executar("19", caso.digitado);
        EXPECT_TRUE(contem(saida, caso.esperado)) << saida;
        // One comparison serves both outcomes: the number must be in the preview when `imprime` is
        // true and missing when it is false.
        EXPECT_EQ(contem(textoDosPdfs("visualizar"), "000.000.101"), caso.imprime) << saida;
    }
}

TEST_P(ProtocolosVarer2, ReimpressaoLoteDeixaDeForaOsCancelados) {
    autorizar("000101");
    // Only the status is changed and the stored XML stays, so it is the filter that leaves the
    // bill out. The message is therefore that of an empty search and not the list of bills without
    // XML.
    banco()->execute("UPDATE SICRTC SET SITUAC_CTE = 'C' WHERE CODIGO_CRT = '000101'");
    removerPdfs();
    const std::string saida = executar("19", "\n\n000101\n\n");
    EXPECT_TRUE(contem(saida, "Nenhum Conhecimento encontrado com estes filtros!")) << saida;
    EXPECT_TRUE(pdfsEm("visualizar").empty());
}

// An FS-DA bill prints on the installation's contingency template; without it the run ends.
TEST_P(ProtocolosVarer2, ReimpressaoLoteEmContingenciaUsaOModeloQueAInstalacaoLeva) {
    autorizar("000101");
    banco()->execute("UPDATE SICRTC SET TIPO_EMIS = '5' WHERE CODIGO_CRT = '000101'");
    removerPdfs();
    // The installation carries the template (the contingency layout): the run never ends for
    // want of it.
    const std::string comModelo = executar("19", "\n\n000101\n\n");
    EXPECT_FALSE(contem(comModelo, "DACTE_1_04-Contig.fr3")) << comModelo;
    EXPECT_TRUE(contem(textoDosPdfs("visualizar"), "000.000.101")) << comModelo;
}

// F8 in a number box lists the bills the window works on: transmitted ones for the reprint and
// the regeneration; for the protocol consultation those never transmitted on DBF, and the
// authorised ones on Firebird, whose host asks for them so.
TEST_P(ProtocolosVarer2, PesquisaOfereceOsConhecimentosDaJanela) {
    struct Caso {
        const char* operacao;
        const char* digitado;
        // True when the list must hold the transmitted 000110 and not 000102, false for the
        // reverse.
        bool transmitidos;
    };
    // Operation 19 has two date boxes before the first number, hence its two empty lines; the
    // other two windows open on the number. The last case depends on the base under test.
    const Caso casos[] = {
        {"19", "\n\nF8\n", true},
        {"14", "F8\n", true},
        {"15", "F8\n", !dbf()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.operacao);
        const std::string saida = executar(caso.operacao, caso.digitado);
        EXPECT_TRUE(contem(saida, "Pesquisa de Conhecimentos")) << saida;
        // The two checks are opposites, so a list that shows every bill, or none, fails in either
        // mode.
        EXPECT_EQ(contem(saida, " - 000110-001\n"), caso.transmitidos) << saida;
        EXPECT_EQ(contem(saida, " - 000102-001\n"), !caso.transmitidos) << saida;
    }
}

// --- Operation 14 -------------------------------------------------------------------------

TEST_P(ProtocolosVarer2, RegeracaoEnfileiraSoQuemNaoTemLinha) {
    autorizar("000101");
    auto filaDe = [this](const std::string& numero) {
        return campo("SELECT EMAIL FROM CTEENV WHERE CODIGO_CTE = ?", "000" + numero, "EMAIL");
    };
    const std::string email = filaDe("000101");
    ASSERT_NE(email, "(sem linha)") << "o envio enfileira o e-mail";

    // Every CT-e of the range is queued already: nothing is added.
    const auto linhasNaFila = [this] {
        auto contagem = banco()->select("SELECT COUNT(*) AS N FROM CTEENV");
        return contagem->next() ? contagem->integer("N") : -1;
    };
    const auto antes = linhasNaFila();
    std::string saida = executar("14", "\n\n000110\n\n", "S");
    EXPECT_TRUE(contem(saida, "Confirma regerar os arquivos para os seguintes Conhecimentos?"))
        << saida;
    EXPECT_TRUE(contem(saida, " - Código: 000101     Série: 001")) << saida;
    EXPECT_TRUE(contem(saida, " - Código: 000110     Série: 001")) << saida;
    // The waiting window counts the range's CT-e as they are looked at.
    EXPECT_LT(saida.find("Item 1 de 2\n"), saida.find("Item 2 de 2\n")) << saida;
    EXPECT_TRUE(contem(saida, "Item 2 de 2\n")) << saida;
    EXPECT_TRUE(contem(saida, "Arquivos gerados com sucesso!!")) << saida;
    EXPECT_EQ(linhasNaFila(), antes);

    // Without its queue row 000101 gets one, addressed to its recipient client (the old row,
    // renumbered, was sent: a pending one for the key would hold the new request).
    banco()->execute(
        "UPDATE CTEENV SET CODIGO_CTE = '000000999', STATUS = 'S' WHERE CODIGO_CTE = '000000101'");
    banco()->execute(
        "UPDATE CLIENTES SET EMAIL = '', EMAIL2 = 'compras@exemplo.com.br' WHERE CODIGO_CLI = "
        "(SELECT DESTINATA FROM SICRTC WHERE CODIGO_CRT = '000101')");
    saida = executar("14", "\n\n000110\n\n", "S");
    EXPECT_TRUE(contem(saida, "Arquivos gerados com sucesso!!")) << saida;
    EXPECT_EQ(filaDe("000101"), ";compras@exemplo.com.br");
    EXPECT_EQ(campo("SELECT CHAVE_CTE FROM CTEENV WHERE CODIGO_CTE = ?", "000000101", "CHAVE_CTE"),
              chaveDe("000101"));
    EXPECT_EQ(linhasNaFila(), antes + 1);
}

TEST_P(ProtocolosVarer2, RegeracaoSemEmailListaOConhecimento) {
    banco()->execute("UPDATE CTEENV SET CODIGO_CTE = '000000999' WHERE CODIGO_CTE = '000000110'");
    banco()->execute(
        "UPDATE CLIENTES SET EMAIL = '', EMAIL2 = '' WHERE CODIGO_CLI = (SELECT DESTINATA FROM "
        "SICRTC WHERE CODIGO_CRT = '000110')");
    const std::string saida = executar("14", "000110\n\n000110\n\n", "S");
    EXPECT_TRUE(contem(saida, "Os seguintes Conhecimentos abaixo não possuem e-mail: ")) << saida;
    EXPECT_TRUE(contem(saida, " - Código: 000110     Série: 001")) << saida;
    EXPECT_TRUE(contem(saida, "Item 1 de 1\n")) << saida;
    EXPECT_EQ(campo("SELECT EMAIL FROM CTEENV WHERE CODIGO_CTE = ?", "000000110", "EMAIL"),
              "(sem linha)");
}

TEST_P(ProtocolosVarer2, RegeracaoRecusasENegativa) {
    struct Caso {
        const char* descricao;
        const char* digitado;  // initial number, series, final number, series
        const char* respostas;
        // For the unconfirmed case this is the question itself, which shows that the run got as
        // far as asking before the "N" stopped it.
        const char* esperado;
    };
    const Caso casos[] = {
        {"campo vazio", "\n-\n\n\n", "S", "É necessário preecher todos os campos!"},
        {"final menor", "000110\n\n000101\n\n", "S",
         "O Código Inicial deve ser menor que o Código Final!"},
        {"nenhum autorizado", "000050\n\n000060\n\n", "S",
         "Não foi encontrado nenhum CT-e autorizado para regerar o arquivo de envio!"},
        {"não confirmado", "000110\n\n000110\n\n", "N",
         "Confirma regerar os arquivos para os seguintes Conhecimentos?"},
    };
    // 000110 loses its queue row once, before the loop. A refusal that queued it after all would
    // then show as a row, in its own case and in those after it.
    banco()->execute("UPDATE CTEENV SET CODIGO_CTE = '000000999' WHERE CODIGO_CTE = '000000110'");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        const std::string saida = executar("14", caso.digitado, caso.respostas);
        EXPECT_TRUE(contem(saida, "Regerar Arquivo de Envio - VIVO-d")) << saida;
        EXPECT_TRUE(contem(saida, caso.esperado)) << saida;
        EXPECT_FALSE(contem(saida, "Arquivos gerados com sucesso!!")) << saida;
        EXPECT_EQ(campo("SELECT EMAIL FROM CTEENV WHERE CODIGO_CTE = ?", "000000110", "EMAIL"),
                  "(sem linha)");
    }
}

// --- Operation 15 -------------------------------------------------------------------------

// 000101 authorised, then its records lost as after a failed send: the registration row
// detached (or blanked), the bill no longer "A", and only the processed XML the user saved from
// the portal, named by the key, in the XML folder.
class ConsultaProtocoloVarer2 : public ProtocolosVarer2 {
  protected:
    // Authorises the bill for real and keeps its key, protocol and XML before undoing part of it,
    // so the tests compare with values the authority gave. The SICTEREG row stays whole here; a
    // test that needs it lost changes it itself.
    void SetUp() override {
        ProtocolosVarer2::SetUp();
        // A skip in the base class's SetUp only returns from that function, so without this check
        // the code below would run on a base that was not prepared.
        if (IsSkipped()) {
            return;
        }
        autorizar("000101");
        chave_ = chaveDe("000101");
        protocolo_ =
            campo("SELECT PROT_CTE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101", "PROT_CTE");
        const fs::path armazenado = pastaXML() / (chave_ + "-cte.xml");
        // The content must be read before the file is removed below, as it is the only copy the
        // tests can save again.
        processado_ = lerArquivo(armazenado);
        // A fatal failure in SetUp keeps the test body from running, so no test works on an XML
        // that lacks the protocol.
        ASSERT_TRUE(contem(processado_, "<protCTe")) << armazenado;
        fs::remove(armazenado);
        banco()->execute("UPDATE SICRTC SET SITUAC_CTE = '' WHERE CODIGO_CRT = '000101'");
        removerPdfs();
    }

    // The name is the key alone, without the "-cte" of the program's stored copy. It is always the
    // bill's own key, even when the content carries another, so the program finds the file and has
    // to judge what is in it.
    void salvarDoPortal(const std::string& conteudo) const {
        gravarArquivo(pastaXML() / (chave_ + ".xml"), conteudo);
    }

    // A column name cannot be bound as a parameter, so it is joined to the SQL; pass only fixed
    // names. The result is "(sem linha)" when the row is gone.
    std::string registro(const char* coluna) const {
        return campo(std::string("SELECT ") + coluna + " FROM SICTEREG WHERE CODIGO_CTE = ?",
                     "000000101", coluna);
    }

    // Key and protocol as first registered, and the processed XML as stored, all taken before the
    // records are undone.
    std::string chave_;
    std::string protocolo_;
    std::string processado_;
};

TEST_P(ConsultaProtocoloVarer2, ConfirmarMostraOPortalComAChave) {
    // The lines are number, series and button: 1 confirms the consultation and 2 asks for the
    // DACTe. The number and series are typed short, and 101 still finds bill 000101.
    const std::string saida = executar("15", "101\n1\n1\n");
    EXPECT_TRUE(contem(saida, "Para impressão do DACTE salvar o XML no diretório: ")) << saida;
    EXPECT_TRUE(contem(saida, "consulta.aspx?tipoConsulta=completa&tipoConteudo=")) << saida;
    EXPECT_TRUE(contem(saida, "Chave de acesso: " + chave_)) << saida;
}

TEST_P(ConsultaProtocoloVarer2, DACTeRegistraAAutorizacaoDoXMLSalvo) {
    struct Caso {
        const char* descricao;
        const char* preparo;  // how the registration row was lost
        // True when no row is left for the bill, so the program must create one instead of filling
        // the one it has.
        bool registroNovo;
    };
    const Caso casos[] = {
        {"registro em branco",
         "UPDATE SICTEREG SET CHAVE = '', PROT_CTE = '', MENSAGEM = '', ASSINAT = '', "
         "DATA_AUTO = NULL, HORA_AUTO = '' WHERE CODIGO_CTE = '000000101'",
         false},
        {"sem registro",
         "UPDATE SICTEREG SET CODIGO_CTE = '000000999' WHERE CODIGO_CTE = '000000101'", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        banco()->execute(caso.preparo);
        // The case before left the bill as "A", which would satisfy the status check below without
        // the program doing anything.
        banco()->execute("UPDATE SICRTC SET SITUAC_CTE = '' WHERE CODIGO_CRT = '000101'");
        salvarDoPortal(processado_);
        removerPdfs();
        const std::string saida = executar("15", "101\n1\n2\n");
        EXPECT_TRUE(contem(saida, "CT-e autorizado com sucesso!")) << saida;
        // The update message is expected in one combination only, a missing row on DBF. In the
        // other three the comparison requires that it does not appear.
        EXPECT_EQ(contem(saida, "CT-e atualizado com sucesso!"), caso.registroNovo && dbf())
            << saida;
        EXPECT_EQ(situacao("000101"), "A");
        EXPECT_EQ(registro("CHAVE"), chave_);
        EXPECT_EQ(registro("PROT_CTE"), protocolo_);
        EXPECT_EQ(registro("LOTE"), "10");
        if (caso.registroNovo) {
            // Nine digits from offset 34 are the emission type and the eight-digit code, without
            // the final check digit. It is checked only for a created row, since the blanked one
            // never lost this column.
            EXPECT_EQ(registro("CHAVE_CTE"), chave_.substr(34, 9));
        }
        EXPECT_FALSE(registro("ASSINAT").empty());
        EXPECT_TRUE(std::regex_match(registro("HORA_AUTO"), std::regex("\\d\\d:\\d\\d:\\d\\d")));
        // The condition on DATA_AUTO turns a row with a null date into no row, so "(sem linha)"
        // covers both a missing row and a missing date.
        EXPECT_NE(campo("SELECT DATA_AUTO FROM SICTEREG WHERE CODIGO_CTE = ? AND DATA_AUTO IS "
                        "NOT NULL",
                        "000000101", "DATA_AUTO"),
                  "(sem linha)");
        EXPECT_TRUE(fs::exists(pastaXML() / (chave_ + "-cte.xml")));
        ASSERT_EQ(pdfsEm("pdf").size(), 1u) << saida;
        EXPECT_TRUE(contem(textoDosPdfs("pdf"), protocolo_)) << saida;
        if (dbf()) {
            // As the host's programs read the table and its index.
            const std::string lido =
                operations_teste::lerComPython(pastaEmpresa() / "SICTEREG.DBF");
            EXPECT_TRUE(contem(lido, "\"chave\": \"" + chave_ + "\"")) << lido;
            EXPECT_TRUE(contem(lido, "\"prot_cte\": \"" + protocolo_ + "\"")) << lido;
            // The index key is the nine-digit code, the three-digit series and a blank: 000000101,
            // 001 and a space. A row written without its index entry would pass the table checks
            // above and fail here.
            EXPECT_TRUE(
                contem(operations_teste::indexDump(pastaEmpresa() / "SICTEREG.CDX", "SIREGCTE"),
                       "000000101001 "));
        }
    }
}

// An FS-DA bill prints on the contingency template the installation carries: the run goes on
// to record it.
TEST_P(ConsultaProtocoloVarer2, DACTeDeContingenciaFSDAUsaOModeloQueAInstalacaoLeva) {
    banco()->execute("UPDATE SICRTC SET TIPO_EMIS = '5' WHERE CODIGO_CRT = '000101'");
    salvarDoPortal(processado_);
    const std::string saida = executar("15", "101\n1\n2\n");
    EXPECT_FALSE(contem(saida, "não encontrado no diretório")) << saida;
    EXPECT_TRUE(contem(saida, "CT-e autorizado com sucesso!")) << saida;
    EXPECT_EQ(situacao("000101"), "A");
}

// The saved XML is recorded before the DACTE: a template that cannot be read leaves the
// authorisation recorded and tells the clerk.
TEST_P(ConsultaProtocoloVarer2, DACTeIlegivelNaoImpedeORegistro) {
    banco()->execute(
        "UPDATE SICTEREG SET CHAVE = '', PROT_CTE = '' WHERE CODIGO_CTE = '000000101'");
    gravarArquivo(raiz.caminho() / "QV" / "CTE" / "Report" / "DACTE_3_02.fr3",
                  "<?xml version=\"1.0\"?><lixo");
    salvarDoPortal(processado_);
    const std::string saida = executar("15", "101\n1\n2\n");
    EXPECT_TRUE(contem(saida, "foi autorizado e gravado, mas o DACTE não foi impresso")) << saida;
    EXPECT_EQ(situacao("000101"), "A");
    EXPECT_EQ(registro("CHAVE"), chave_);
    EXPECT_EQ(registro("PROT_CTE"), protocolo_);
}

// The key is computed as a normal emission; the XML of a CT-e issued in contingency carries
// another emission type and is still this bill's.
TEST_P(ConsultaProtocoloVarer2, DACTeAceitaOTipoDeEmissaoDaContingencia) {
    // Offset 34 holds the emission type, so only that digit becomes 5. The check digit is not
    // recomputed.
    const std::string contingencia = chave_.substr(0, 34) + "5" + chave_.substr(35);
    // Only the key inside the protocol changes, while the file is still saved under the computed
    // key.
    salvarDoPortal(std::regex_replace(processado_, std::regex("<chCTe>" + chave_ + "</chCTe>"),
                                      "<chCTe>" + contingencia + "</chCTe>"));
    const std::string saida = executar("15", "101\n1\n2\n");
    EXPECT_TRUE(contem(saida, "CT-e autorizado com sucesso!")) << saida;
    // What is registered is the key the XML brings, not the computed one that the row held before,
    // and the stored copy is named by it too.
    EXPECT_EQ(registro("CHAVE"), contingencia);
    EXPECT_TRUE(fs::exists(pastaXML() / (contingencia + "-cte.xml")));
}

TEST_P(ConsultaProtocoloVarer2, DACTeRecusaSemRegistrarNada) {
    // The class [\s\S] is used because a dot does not match line breaks, and the protocol may span
    // several lines.
    const std::string semProtocolo =
        std::regex_replace(processado_, std::regex("<protCTe[\\s\\S]*</protCTe>"), "");
    const std::string denegado =
        std::regex_replace(processado_, std::regex("<cStat>100</cStat>"), "<cStat>110</cStat>");
    std::string outraChave = processado_;
    // Nine digits from offset 30 are replaced, which changes the bill's number as well as the
    // emission type. That sets it apart from the contingency key, and the length stays 44: 30 + 9
    // + 5.
    const std::string falsa = chave_.substr(0, 30) + "999999999" + chave_.substr(39);
    for (auto pos = outraChave.find(chave_); pos != std::string::npos;
         pos = outraChave.find(chave_, pos + 1)) {
        // Old and new keys have the same length, so the rest of the text does not move while each
        // occurrence is replaced.
        outraChave.replace(pos, chave_.size(), falsa);
    }
    struct Caso {
        const char* descricao;
        const std::string* xml;  // nothing: no file saved
        const char* digitado;
        std::string esperado;
    };
    // The same unknown number 999 is tried with both buttons because each answers with its own
    // message. The last text is built from the false key, so the program must name the key it
    // found.
    const Caso casos[] = {
        {"sem número", nullptr, "\n\n2\n", "Favor informar código e série do CT-e!"},
        {"conhecimento inexistente", nullptr, "999\n1\n2\n",
         "Chave do CT-e não encontrado na base de dados!"},
        {"inexistente na consulta", nullptr, "999\n1\n1\n",
         "CT-e não encontrado na base de dados!"},
        {"sem XML", nullptr, "101\n1\n2\n", "XML não encontrado na pasta: "},
        {"XML sem protocolo", &semProtocolo, "101\n1\n2\n",
         "DACTe não impresso, XML sem dados da autorização!"},
        {"XML denegado", &denegado, "101\n1\n2\n",
         "DACTe não impresso, o XML não traz a autorização de uso do CT-e: 110"},
        {"XML de outra chave", &outraChave, "101\n1\n2\n", "é do CT-e de chave " + falsa},
    };
    // The row is detached once for all cases: as a refusal registers nothing, it must still be
    // missing at the end of each.
    banco()->execute("UPDATE SICTEREG SET CODIGO_CTE = '000000999' WHERE CODIGO_CTE = '000000101'");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // Clears the file of the case before, so the cases without XML find none. Removing a file
        // that is not there is no error.
        fs::remove(pastaXML() / (chave_ + ".xml"));
        if (caso.xml != nullptr) {
            salvarDoPortal(*caso.xml);
        }
        const std::string saida = executar("15", caso.digitado);
        EXPECT_TRUE(contem(saida, caso.esperado)) << saida;
        EXPECT_FALSE(contem(saida, "CT-e autorizado com sucesso!")) << saida;
        EXPECT_EQ(registro("CHAVE"), "(sem linha)");
        EXPECT_EQ(situacao("000101"), "");
        EXPECT_TRUE(pdfsEm("pdf").empty());
    }
}

// The DBF tables and both Firebird settings; the last argument names the tests after their base.
INSTANTIATE_TEST_SUITE_P(Bancos, ProtocolosVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);
// The derived fixture is a suite of its own and needs its own instantiation. It inherits the
// helpers but does not run the base fixture's tests again.
INSTANTIATE_TEST_SUITE_P(Bancos, ConsultaProtocoloVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

}  // namespace
