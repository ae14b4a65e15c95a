// Operation 18 end to end: the real VAREr2 sends a range of the demo company's bills as one lot
// to the local authority, on the DBF tables and on Firebird, and records each answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "cte/sefaz/schema_validation.h"
#include "integration/teste_varer2.h"
#include "platform/ini_file.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;
using testing_support::BaseDemo;

struct Registro {
    std::string CHAVE, RECIBO, PROT_CTE, MENSAGEM;
};

class LoteVarer2 : public testing_support::TesteVarer2 {
  protected:
    // The window's boxes (initial number, final number, series) and the button: "1" confirms
    // and shows each DACTE, "2" confirms without.
    std::string enviarLote(const std::string& inicial, const std::string& final,
                           const std::string& botao = "2") const {
        // The bill argument stays 000101 whatever the range is; the range comes from the four
        // input lines, for example "101", "102", "001", "2".
        return executar("18", "000101", {"--respostas=N"},
                        inicial + "\n" + final + "\n001\n" + botao + "\n");
    }

    std::string situacao(const std::string& numero) const {
        return campo("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = ?", numero, "SITUAC_CTE");
    }

    // SICTEREG holds the number nine wide: "000101" is looked up as "000000101". No row gives
    // nullopt, which the tests take as "not registered".
    std::optional<Registro> registro(const std::string& numero) const {
        auto linha = banco()->select(
            "SELECT CHAVE, RECIBO, PROT_CTE, MENSAGEM FROM SICTEREG WHERE CODIGO_CTE = ?",
            {"000" + numero});
        if (!linha->next()) {
            return std::nullopt;
        }
        return Registro{trim(linha->text("CHAVE")), trim(linha->text("RECIBO")),
                        trim(linha->text("PROT_CTE")), trim(linha->text("MENSAGEM"))};
    }

    int registros(const std::string& numero) const {
        auto linha = banco()->select("SELECT COUNT(*) AS N FROM SICTEREG WHERE CODIGO_CTE = ?",
                                     {"000" + numero});
        return linha->next() ? static_cast<int>(linha->integer("N")) : -1;
    }

    // Authorised by operation 1, then its answer lost on our side: no registration, no mail, the
    // bill not marked; `guardaRecibo` keeps the receipt of the lot that authorised it. Returns
    // the lost registration.
    std::optional<Registro> autorizarEPerder(const std::string& numero, bool guardaRecibo) const {
        executar("1", numero, {"--respostas=N"});
        const std::optional<Registro> perdido = registro(numero);
        if (!perdido) {
            return perdido;
        }
        banco()->execute("DELETE FROM SICTEREG WHERE CODIGO_CTE = ?", {"000" + numero});
        banco()->execute("DELETE FROM CTEENV WHERE CHAVE_CTE = ?", {perdido->CHAVE});
        banco()->execute(std::string("UPDATE SICRTC SET SITUAC_CTE = '', CH_CTE = ''") +
                             (guardaRecibo ? "" : ", CTE_RECIBO = ''") + " WHERE CODIGO_CRT = ?",
                         {numero});
        return perdido;
    }

    // The proof copy fixes the bill's numeric code, so its key is known before the lot.
    std::string chaveDaProva(const std::string& numero) const {
        executar("22", numero, {"--respostas=N"});
        const std::string codigo =
            campo("SELECT CHAVE_CTE FROM SICRTC WHERE CODIGO_CRT = ?", numero, "CHAVE_CTE");
        EXPECT_EQ(codigo.size(), 9u);
        for (const char* pasta : {"CTE", "CTe"}) {
            if (codigo.size() != 9 || !fs::exists(pastaEmpresa() / pasta / "XML")) {
                continue;
            }
            for (const auto& item : fs::directory_iterator(pastaEmpresa() / pasta / "XML")) {
                if (contem(item.path().filename().string(), codigo.substr(1))) {
                    return item.path().filename().string().substr(0, 44);
                }
            }
        }
        return {};
    }

    fs::path xmlAutorizado(const std::string& chave) const {
        for (const char* pasta : {"CTE", "CTe"}) {
            if (fs::exists(pastaEmpresa() / pasta / "XML" / (chave + "-cte.xml"))) {
                return pastaEmpresa() / pasta / "XML" / (chave + "-cte.xml");
            }
        }
        return {};
    }

    // Gives -1 if the count query returns no row, so a failed read can't pass for an empty queue.
    int emailsDe(const std::string& chave) const {
        auto linha =
            banco()->select("SELECT COUNT(*) AS N FROM CTEENV WHERE CHAVE_CTE = ?", {chave});
        return linha->next() ? static_cast<int>(linha->integer("N")) : -1;
    }
};

TEST_P(LoteVarer2, TodosAutorizadosNoMesmoLote) {
    const std::string saida = enviarLote("101", "102");
    EXPECT_TRUE(contem(saida, "Envio de Conhecimento de Transporte Eletrônico em Lote")) << saida;
    // The console tells each item of the lot on its warnings, one line each.
    EXPECT_LT(saida.find("Item 1 de 2\n"), saida.find("Item 2 de 2\n")) << saida;
    EXPECT_NE(saida.find("Item 2 de 2\n"), std::string::npos) << saida;
    std::set<std::string> chaves, protocolos, recibos;
    for (const std::string numero : {"000101", "000102"}) {
        SCOPED_TRACE(numero);
        EXPECT_TRUE(contem(saida, " - " + numero + " - 001 : Autorizado")) << saida;
        EXPECT_EQ(situacao(numero), "A");
        const std::optional<Registro> autorizado = registro(numero);
        ASSERT_TRUE(autorizado) << saida;
        EXPECT_EQ(autorizado->CHAVE.size(), 44u);
        EXPECT_EQ(autorizado->CHAVE.substr(25, 9), "000" + numero);
        EXPECT_EQ(autorizado->RECIBO.size(), 15u);
        EXPECT_FALSE(autorizado->PROT_CTE.empty());
        chaves.insert(autorizado->CHAVE);
        protocolos.insert(autorizado->PROT_CTE);
        recibos.insert(autorizado->RECIBO);
        EXPECT_EQ(emailsDe(autorizado->CHAVE), 1);
        EXPECT_TRUE(fs::exists(pastaEmpresa() / "CTE" / "XML" / (autorizado->CHAVE + "-cte.xml")) ||
                    fs::exists(pastaEmpresa() / "CTe" / "XML" / (autorizado->CHAVE + "-cte.xml")));
        EXPECT_EQ(campo("SELECT CTE_CD_RET FROM SICRTC WHERE CODIGO_CRT = ?", numero, "CTE_CD_RET"),
                  "104");
    }
    EXPECT_EQ(chaves.size(), 2u);
    EXPECT_EQ(protocolos.size(), 2u);
    EXPECT_EQ(recibos.size(), 1u) << "um lote, um recibo";
    EXPECT_EQ(pdfsEm("pdf").size(), 2u);
    EXPECT_TRUE(pdfsEm("visualizar").empty()) << "sem visualizar o DACTE";

    // Sent again, the range builds nothing: the component refuses the empty lot.
    const std::string novamente = enviarLote("101", "102");
    EXPECT_TRUE(contem(novamente, " - 000102 - 001 : Já autorizado anteriormente")) << novamente;
    EXPECT_TRUE(contem(novamente, "Nenhum CT-e adicionado ao Lote")) << novamente;
}

// A consultation by the lot's receipt finds the consulted bill's own protocol among the
// lot's, never the first one; a receipt whose lot does not hold the bill changes nothing.
TEST_P(LoteVarer2, ConsultaPeloReciboTomaOProtocoloDoProprioConhecimento) {
    const std::string saida = enviarLote("101", "103");
    const std::optional<Registro> antes = registro("000102");
    ASSERT_TRUE(antes) << saida;
    ASSERT_EQ(antes->CHAVE.substr(25, 9), "000000102");

    const std::string consulta = executar("2", "000102", {"--respostas=N"});
    EXPECT_TRUE(contem(consulta, antes->CHAVE)) << consulta;
    EXPECT_FALSE(contem(consulta, registro("000101")->CHAVE)) << consulta;
    const std::optional<Registro> depois = registro("000102");
    ASSERT_TRUE(depois);
    EXPECT_EQ(depois->CHAVE, antes->CHAVE);
    EXPECT_EQ(depois->PROT_CTE, antes->PROT_CTE);
    EXPECT_EQ(campo("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", "000102", "CH_CTE"),
              antes->CHAVE);

    // 000110's registration pointed at this lot: none of its protocols is 000110's.
    const std::string chave110 =
        campo("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000110", "CHAVE");
    banco()->execute("UPDATE SICTEREG SET RECIBO = ? WHERE CODIGO_CTE = '000000110'",
                     {antes->RECIBO});
    const std::string alheio = executar("2", "000110", {"--respostas=N"});
    EXPECT_TRUE(contem(alheio, "não traz o protocolo do CT-e nº 000110")) << alheio;
    EXPECT_EQ(campo("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", "000000110", "CHAVE"),
              chave110);
}

// A default template the report engine cannot read: every CT-e of the lot is recorded and
// queued all the same, and the summary says which DACTE is missing.
TEST_P(LoteVarer2, ModeloIlegivelNaoImpedeORegistroDoLote) {
    const fs::path report = raiz.caminho() / "QV" / "CTE" / "Report";
    fs::create_directories(report);
    testing_support::gravarArquivo(report / "DACTE_3_02.fr3", "<?xml version=\"1.0\"?><lixo");
    const std::string saida = enviarLote("101", "102", "1");
    for (const std::string numero : {"000101", "000102"}) {
        SCOPED_TRACE(numero);
        EXPECT_TRUE(contem(saida, " - " + numero + " - 001 : Autorizado")) << saida;
        EXPECT_TRUE(contem(saida, "O CT-e nº " + numero +
                                      " foi autorizado e gravado, mas o DACTE "
                                      "não foi impresso"))
            << saida;
        EXPECT_EQ(situacao(numero), "A");
        const std::optional<Registro> autorizado = registro(numero);
        ASSERT_TRUE(autorizado) << saida;
        EXPECT_EQ(emailsDe(autorizado->CHAVE), 1);
    }
    EXPECT_TRUE(contem(saida, "mas o PDF do DACTE não foi gerado")) << saida;
}

TEST_P(LoteVarer2, RecusadoNoLoteFicaParaReenvio) {
    const std::string chave = chaveDaProva("000102");
    ASSERT_EQ(chave.size(), 44u);
    cenario("[Rejeicoes]\n" + chave + "=217\n");
    removerPdfs();

    const std::string saida = enviarLote("101", "102", "1");
    EXPECT_TRUE(contem(saida, " - 000101 - 001 : Autorizado")) << saida;
    EXPECT_TRUE(contem(saida, " - 000102 - 001 : Rejeição")) << saida;
    EXPECT_TRUE(registro("000101"));
    EXPECT_FALSE(registro("000102")) << "o recusado não tem registro";
    EXPECT_NE(situacao("000102"), "A");
    EXPECT_EQ(emailsDe(chave), 0);
    EXPECT_EQ(pdfsEm("visualizar").size(), 1u) << "o DACTE do autorizado visualizado";
    EXPECT_EQ(pdfsEm("pdf").size(), 1u) << "o recusado não tem DACTE";

    // Left transmittable with the same key: the next lot authorises it.
    cenario("");
    const std::string reenvio = enviarLote("102", "102");
    EXPECT_TRUE(contem(reenvio, " - 000102 - 001 : Autorizado")) << reenvio;
    const std::optional<Registro> autorizado = registro("000102");
    ASSERT_TRUE(autorizado) << reenvio;
    EXPECT_EQ(autorizado->CHAVE, chave);
}

// One range gives three outcomes: a bill skipped, a bill authorised and a bill that can't be
// built. The middle one must go through although its neighbours don't.
TEST_P(LoteVarer2, ProblemaNaGeracaoNaoImpedeOsOutros) {
    // 000110 is authorised already; 000112 has no ICMS tax situation.
    const std::string saida = enviarLote("110", "112");
    EXPECT_TRUE(contem(saida, " - 000110 - 001 : Já autorizado anteriormente")) << saida;
    EXPECT_TRUE(contem(saida, " - 000111 - 001 : Autorizado")) << saida;
    EXPECT_TRUE(contem(saida, " - 000112 - 001 : CT-e não gerado:")) << saida;
    EXPECT_TRUE(contem(saida, "Favor informar o CST")) << saida;
    EXPECT_TRUE(registro("000111"));
    EXPECT_FALSE(registro("000112"));
    EXPECT_NE(situacao("000112"), "A");
}

TEST_P(LoteVarer2, DocumentoForaDoSchemaNaoImpedeOsOutros) {
    // 000107 redispatches 000106's previous CT-e under a CFOP the schema does not have.
    const std::string anterior =
        campo("SELECT CTE_REDESP FROM SICRTC WHERE CODIGO_CRT = ?", "000106", "CTE_REDESP");
    ASSERT_EQ(anterior.size(), 44u) << anterior;
    banco()->execute(
        "UPDATE SICRTC SET CTE_REDESP = ?, CDFIS_CRT = '9.999' WHERE CODIGO_CRT = '000107'",
        {anterior});
    const std::string saida = enviarLote("106", "107");
    EXPECT_TRUE(contem(saida, " - 000107 - 001 : CT-e não enviado: ")) << saida;
    EXPECT_TRUE(contem(saida, " - 000106 - 001 : Autorizado")) << saida;
    EXPECT_TRUE(registro("000106"));
    EXPECT_FALSE(registro("000107"));
}

// 000105 is an FS-DA bill: signed and kept for operation 9, nothing transmitted. The
// installation carries the contingency template the lot asks for (the contingency layout), so
// the run never ends for want of it.
TEST_P(LoteVarer2, ContingenciaFSDAGuardaSemTransmitir) {
    const std::string saida = enviarLote("105", "105");
    EXPECT_FALSE(contem(saida, "não encontrado no diretório")) << saida;
    const fs::path modelos = raiz.caminho() / "QV" / "CTE" / "Report";
    EXPECT_EQ(testing_support::lerArquivo(modelos / "DACTE_2_00-Contig.fr3"),
              testing_support::lerArquivo(modelos / "DACTE_3_00-Contig.fr3"));
    EXPECT_TRUE(fs::exists(modelos / "DACTE_1_04-Contig.fr3"));
    EXPECT_TRUE(contem(saida, " - 000105 - 001 : Em Contingência FSDA.")) << saida;
    EXPECT_FALSE(contem(saida, "Enviando Lote")) << saida;
    EXPECT_EQ(situacao("000105"), "X");
    EXPECT_FALSE(registro("000105"));
    const std::string codigo =
        campo("SELECT CHAVE_CTE FROM SICRTC WHERE CODIGO_CRT = ?", "000105", "CHAVE_CTE");
    ASSERT_EQ(codigo.size(), 9u);
    int guardados = 0;
    for (const auto& item : fs::recursive_directory_iterator(pastaEmpresa())) {
        const std::string pasta =
            testing_support::minusculas(item.path().parent_path().filename().string());
        if (pasta == "cte_contig" && contem(item.path().filename().string(), codigo.substr(1))) {
            ++guardados;
        }
    }
    EXPECT_EQ(guardados, 1) << saida;
}

// A CT-e an earlier send got authorised, whose answer was lost on our side (no registration,
// no mail, the bill not marked): the lot meets the duplicate, the consultation by key confirms
// it and it is recorded once, with the protocol the authority holds, beside the new one. The
// receipt kept is the earlier lot's when the bill still has it, else this lot's.
TEST_P(LoteVarer2, DuplicidadeConfirmadaPelaConsultaERegistrada) {
    const struct {
        const char* nome;
        const char* perdido;  // the bill's number; its partner in the lot is the next one
        const char* novo;
        bool guardaRecibo;
    } casos[] = {
        {"recibo anterior guardado", "000101", "000102", true},
        {"sem recibo anterior", "000103", "000104", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::optional<Registro> primeiro = autorizarEPerder(caso.perdido, caso.guardaRecibo);
        ASSERT_TRUE(primeiro);
        removerPdfs();

        const std::string saida = enviarLote(caso.perdido, caso.novo);
        EXPECT_TRUE(
            contem(saida, " - " + std::string(caso.perdido) + " - 001 : CT-e nº " + caso.perdido +
                              " já autorizado anteriormente. Chave de acesso: " + primeiro->CHAVE +
                              " Protocolo de autorização: " + primeiro->PROT_CTE + " gravado."))
            << saida;
        EXPECT_FALSE(contem(saida, "Envie-o separadamente")) << saida;
        EXPECT_TRUE(contem(saida, " - " + std::string(caso.novo) + " - 001 : Autorizado")) << saida;

        EXPECT_EQ(situacao(caso.perdido), "A");
        EXPECT_EQ(campo("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", caso.perdido, "CH_CTE"),
                  primeiro->CHAVE);
        EXPECT_EQ(registros(caso.perdido), 1);
        const std::optional<Registro> depois = registro(caso.perdido);
        ASSERT_TRUE(depois) << saida;
        EXPECT_EQ(depois->CHAVE, primeiro->CHAVE);
        EXPECT_EQ(depois->PROT_CTE, primeiro->PROT_CTE);
        const std::optional<Registro> novo = registro(caso.novo);
        ASSERT_TRUE(novo) << saida;
        const std::string reciboEsperado = caso.guardaRecibo ? primeiro->RECIBO : novo->RECIBO;
        EXPECT_EQ(depois->RECIBO, reciboEsperado);
        EXPECT_EQ(
            campo("SELECT CTE_RECIBO FROM SICRTC WHERE CODIGO_CRT = ?", caso.perdido, "CTE_RECIBO"),
            reciboEsperado);
        EXPECT_EQ(
            campo("SELECT CTE_CD_RET FROM SICRTC WHERE CODIGO_CRT = ?", caso.perdido, "CTE_CD_RET"),
            "104")
            << "o status do lote, como os outros do lote";
        EXPECT_EQ(emailsDe(primeiro->CHAVE), 1) << "a fila de e-mail uma vez";

        const fs::path xml = xmlAutorizado(primeiro->CHAVE);
        ASSERT_FALSE(xml.empty());
        const std::string texto = testing_support::lerArquivo(xml);
        EXPECT_TRUE(contem(texto, "<nProt>" + primeiro->PROT_CTE + "</nProt>"));
        EXPECT_TRUE(assinaturaConfere(xml));
        std::string erro;
        EXPECT_TRUE(cte::sefaz::ValidarXml(
            texto, (fs::path(QV_PROGRAM_DIR) / "Schemas" / "V300" / "procCTe_v3.00.xsd").string(),
            erro))
            << erro;
        EXPECT_EQ(pdfsEm("pdf").size(), 2u) << "o DACTE de cada autorizado";

        // Recorded: the next lot builds neither.
        const std::string novamente = enviarLote(caso.perdido, caso.novo);
        EXPECT_TRUE(contem(
            novamente, " - " + std::string(caso.perdido) + " - 001 : Já autorizado anteriormente"))
            << novamente;
        EXPECT_EQ(registros(caso.perdido), 1);
    }
}

// Alone in its lot the duplicate leaves the lot with no authorisation, which the component
// fails naming it: settled, the summary ends on the authorisation, not on that failure.
TEST_P(LoteVarer2, DuplicidadeSozinhaNoLoteTerminaNaAutorizacao) {
    const std::optional<Registro> primeiro = autorizarEPerder("000101", true);
    ASSERT_TRUE(primeiro);
    const std::string saida = enviarLote("101", "101");
    EXPECT_TRUE(contem(saida, " - 000101 - 001 : CT-e nº 000101 já autorizado anteriormente."))
        << saida;
    EXPECT_FALSE(contem(saida, "Duplicidade")) << saida;
    EXPECT_FALSE(contem(saida, "não confirmados")) << saida;
    EXPECT_EQ(situacao("000101"), "A");
    EXPECT_EQ(registros("000101"), 1);
    EXPECT_EQ(registro("000101")->RECIBO, primeiro->RECIBO);
    EXPECT_EQ(emailsDe(primeiro->CHAVE), 1);
}

// A duplicate the consultation does not confirm (the authority has no authorisation for this
// key) is left as the lot's answer says: 204 asks for a separate send and queues its mail, 539
// keeps the rejection; neither is recorded, and the other bill of the lot is.
TEST_P(LoteVarer2, DuplicidadeNaoConfirmadaFicaComARespostaDoLote) {
    const struct {
        const char* status;
        const char* linha;
        int emails;
    } casos[] = {
        {"204", ": Conhecimento não autorizado! Envie-o separadamente!", 1},
        {"539", " : Rejeição: Duplicidade de CT-e, com diferença na Chave de Acesso", 0},
    };
    const std::string chave = chaveDaProva("000102");
    ASSERT_EQ(chave.size(), 44u);
    std::string inicial = "000101";
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.status);
        cenario("[Rejeicoes]\n" + chave + "=" + caso.status + "\n");
        const std::string saida = enviarLote(inicial, "000102");
        EXPECT_TRUE(contem(saida, " - 000102 - 001" + std::string(caso.linha))) << saida;
        EXPECT_FALSE(contem(saida, "já autorizado anteriormente. Chave de acesso")) << saida;
        EXPECT_TRUE(registro("000101")) << saida;
        EXPECT_FALSE(registro("000102")) << saida;
        EXPECT_NE(situacao("000102"), "A");
        EXPECT_EQ(emailsDe(chave), caso.emails);
        banco()->execute("DELETE FROM CTEENV WHERE CHAVE_CTE = ?", {chave});
        inicial = "000102";
    }
}

// The authority authorised the lot and the receipt's answer was lost: no bill is recorded by
// that run; operation 1 on each then records it once, with its mail, and sends nothing again.
TEST_P(LoteVarer2, RetornoDoReciboPerdidoRegistradoDepoisUmaVez) {
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "TimeOutSegundos", "2");
    cenario("[Cenario]\nCTeRetRecepcao=processa-sem-resposta\n");
    const std::string saida = enviarLote("101", "102");
    for (const std::string numero : {"000101", "000102"}) {
        EXPECT_FALSE(registro(numero)) << saida;
        EXPECT_NE(situacao(numero), "A") << saida;
    }

    cenario("");
    for (const std::string numero : {"000101", "000102"}) {
        SCOPED_TRACE(numero);
        const std::string registrado = executar("1", numero);
        const std::optional<Registro> autorizado = registro(numero);
        ASSERT_TRUE(autorizado) << registrado;
        EXPECT_EQ(situacao(numero), "A") << registrado;
        EXPECT_EQ(autorizado->CHAVE.substr(25, 9), "000" + numero);
        EXPECT_EQ(autorizado->RECIBO.size(), 15u);
        executar("1", numero);
        EXPECT_EQ(
            campo("SELECT COUNT(*) AS N FROM SICTEREG WHERE CODIGO_CTE = ?", "000" + numero, "N"),
            "1");
        EXPECT_EQ(emailsDe(autorizado->CHAVE), 1);
    }
}

// F8 offers the bills still to be sent, not the authorised ones.
TEST_P(LoteVarer2, PesquisaOfereceOsNaoAutorizados) {
    // The only input is the search key, so no range is confirmed and nothing is sent.
    const std::string saida = executar("18", "000101", {"--respostas=N"}, "F8\n");
    EXPECT_TRUE(contem(saida, "Pesquisa de Conhecimentos")) << saida;
    EXPECT_TRUE(contem(saida, " - 000102-001\n")) << saida;
    EXPECT_FALSE(contem(saida, " - 000110-001\n")) << saida;
}

// The cases share one installation, which works because each is refused before anything is sent; a
// case that transmitted would change the ones after it. The "-" is expected to count as an
// unfilled box, and 101 to 105 mixes ordinary bills with 000105, the FS-DA one.
TEST_P(LoteVarer2, CamposObrigatoriosEFaixa) {
    const struct {
        const char* inicial;
        const char* final;
        const char* mensagem;
    } casos[] = {
        {"101", "-", "Todos os campos devem ser preenchidos!"},
        {"103", "101", "Código do CT-e Inicial maior que o Código do CT-e Final!"},
        {"900", "901", "Nenhum Conhecimento de Transporte encontrado!"},
        {"101", "105", "Neste intervalo há Conhecimentos com o Tipo de Emissão diferentes!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        const std::string saida = enviarLote(caso.inicial, caso.final);
        EXPECT_TRUE(contem(saida, caso.mensagem)) << saida;
    }
    // 101 is an end of three of the four ranges, so one check after the loop covers them all.
    EXPECT_FALSE(registro("000101")) << "nada é enviado";
}

// Every test above runs once per base, each with its own name from nomeDaBase, so expectations
// must hold for DBF and Firebird alike.
INSTANTIATE_TEST_SUITE_P(Bases, LoteVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

}  // namespace
