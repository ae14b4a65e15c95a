// The operations of a company on layout 4.00 end to end: the real VAREr2 on the demo company
// (VeroviRI.ini [CTe] VersaoLayout=4.00) against the local authority's 4.00 services, on the DBF
// tables and on Firebird. Every XML the runs leave in the company's folders is checked against
// the 4.00 schema package and every signature with xmlsec1.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "integration/teste_varer2.h"
#include "platform/ini_file.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;
using testing_support::BaseDemo;

constexpr const char* kMotivo = "Valor do frete digitado errado";
constexpr const char* kFaltaAssinatura =
    "Missing child element(s). Expected is ( {http://www.w3.org/2000/09/xmldsig#}Signature ).";

// The schema of the 4.00 package for each root element a run may leave; other files (SOAP
// envelopes, the protocols a consultation keeps) have none of their own.
const std::map<std::string, std::string>& schemaDaRaiz() {
    static const std::map<std::string, std::string> schemas{
        {"cteProc", "procCTe_v4.00.xsd"},
        {"cteOSProc", "procCTeOS_v4.00.xsd"},
        {"CTe", "cte_v4.00.xsd"},
        {"CTeOS", "cteOS_v4.00.xsd"},
        {"procEventoCTe", "procEventoCTe_v4.00.xsd"},
        {"eventoCTe", "eventoCTe_v4.00.xsd"},
        {"retEventoCTe", "retEventoCTe_v4.00.xsd"},
        {"retConsSitCTe", "retConsSitCTe_v4.00.xsd"},
        {"retCTe", "retCTe_v4.00.xsd"},
        {"retCTeOS", "retCTeOS_v4.00.xsd"},
    };
    return schemas;
}

// xmllint's complaints name nothing but the missing signature.
bool soFaltaAAssinatura(const std::string& erros) {
    std::size_t reclamacoes = 0;
    std::size_t inicio = 0;
    while ((inicio = erros.find("validity error", inicio)) != std::string::npos) {
        const std::size_t fim = erros.find('\n', inicio);
        if (erros.substr(inicio, fim - inicio).find(kFaltaAssinatura) == std::string::npos) {
            return false;
        }
        ++reclamacoes;
        inicio = fim;
    }
    return reclamacoes > 0;
}

std::string semBOM(std::string texto) {
    return texto.starts_with("\xEF\xBB\xBF") ? texto.substr(3) : texto;
}

std::string raizDe(const std::string& xml) {
    std::smatch encontrado;
    static const std::regex elemento(R"(<([A-Za-z][A-Za-z0-9]*)[\s>/])");
    std::string::const_iterator inicio = xml.begin();
    while (std::regex_search(inicio, xml.end(), encontrado, elemento)) {
        const std::size_t posicao = static_cast<std::size_t>(encontrado.position(0)) +
                                    static_cast<std::size_t>(inicio - xml.begin());
        if (posicao == 0 || xml[posicao + 1] != '?') {
            return encontrado[1];
        }
        inicio = encontrado[0].second;
    }
    return {};
}

class Leiaute400Varer2 : public testing_support::TesteVarer2 {
  protected:
    void SetUp() override {
        TesteVarer2::SetUp();
        if (IsSkipped()) {
            return;
        }
        platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
            .writeString("CTe", "VersaoLayout", "4.00");
    }

    std::string sicrtc(const char* nome, const std::string& numero) const {
        return campo(std::string("SELECT ") + nome + " FROM SICRTC WHERE CODIGO_CRT = ?", numero,
                     nome);
    }
    std::string sictereg(const char* nome, const std::string& numero) const {
        return campo(std::string("SELECT ") + nome + " FROM SICTEREG WHERE CODIGO_CTE = ?",
                     "000" + numero, nome);
    }

    fs::path pastaCTe(const std::string& pasta) const { return pastaEmpresa() / "CTE" / pasta; }

    // The count a "SELECT COUNT(*) AS N ..." with one value bound gives.
    int quantos(const std::string& sql, const std::string& valor) const {
        return std::stoi(campo(sql, valor, "N"));
    }

    // Operation 1 on a bill: authorised in one call, with no receipt anywhere. Returns its key.
    std::string autorizar(const std::string& numero, const std::string& operacao = "1") const {
        const std::string saida = executar(operacao, numero);
        EXPECT_EQ(sicrtc("SITUAC_CTE", numero), "A") << saida;
        EXPECT_EQ(sicrtc("CTE_CD_RET", numero), "100") << saida;
        EXPECT_EQ(sicrtc("CTE_RECIBO", numero), "") << "4.00 não tem recibo";
        EXPECT_EQ(sictereg("RECIBO", numero), "");
        EXPECT_TRUE(std::regex_match(sictereg("PROT_CTE", numero), std::regex("[0-9]{15}")));
        const std::string chave = sicrtc("CH_CTE", numero);
        EXPECT_EQ(sictereg("CHAVE", numero), chave);
        const std::string xml = testing_support::lerArquivo(pastaCTe("XML") / (chave + "-cte.xml"));
        EXPECT_TRUE(contem(xml, "versao=\"4.00\"")) << xml.substr(0, 300);
        EXPECT_TRUE(contem(xml, "<infCTeSupl>")) << "o QR code vai sempre no 4.00";
        return chave;
    }

    // Every XML under the company's CT-e tree whose root the 4.00 package describes validates
    // against it, and every signed one verifies. Returns the roots met, to tell what was checked.
    std::multiset<std::string> validarTudo() const {
        std::multiset<std::string> raizes;
        const fs::path schemas = fs::path(QV_PROGRAM_DIR) / "Schemas" / "V400";
        for (const auto& item : fs::recursive_directory_iterator(pastaEmpresa() / "CTE")) {
            if (!item.is_regular_file() ||
                testing_support::minusculas(item.path().extension().string()) != ".xml") {
                continue;
            }
            const std::string xml = semBOM(testing_support::lerArquivo(item.path()));
            const auto schema = schemaDaRaiz().find(raizDe(xml));
            if (schema == schemaDaRaiz().end()) {
                continue;
            }
            SCOPED_TRACE(item.path().string());
            raizes.insert(schema->first);
            const auto validacao = testing_support::executarPrograma(
                "/usr/bin/xmllint",
                {"--noout", "--schema", (schemas / schema->second).string(), item.path().string()});
            const std::string erros = validacao.out + validacao.err;
            // The EPEC request is kept beside its CT-e as written, before it is signed and sent:
            // everything but the signature must hold.
            const bool pedidoEPEC = item.path().filename().string().ends_with("-ped-epec.xml") &&
                                    soFaltaAAssinatura(erros);
            EXPECT_TRUE(validacao.status == 0 || pedidoEPEC) << erros;
            EXPECT_FALSE(contem(xml, "versao=\"3.00\"")) << xml.substr(0, 300);
            if (contem(xml, "<Signature")) {
                EXPECT_TRUE(assinaturaConfere(item.path()));
            }
        }
        return raizes;
    }
};

// Create and send, the consultations by key (3) and in place of the receipt (2, 23), the
// reprint, a correction letter and the cancellation, one after the other on one CT-e.
TEST_P(Leiaute400Varer2, EmissaoConsultasReimpressaoCartaECancelamento) {
    const std::string chave = autorizar("000101");
    ASSERT_TRUE(std::regex_match(chave, std::regex("[0-9]{44}"))) << chave;
    EXPECT_TRUE(fs::exists(pastaCTe("PDF") / (chave + "-cte.pdf")));
    EXPECT_EQ(campo("SELECT STATUS FROM CTEENV WHERE CHAVE_CTE = ?", chave, "STATUS"), "N");
    const std::string protocolo = sictereg("PROT_CTE", "000101");

    const std::string porChave = executar("3", "000101");
    EXPECT_TRUE(contem(porChave, " Protocolo de Autorização: " + protocolo)) << porChave;
    EXPECT_TRUE(fs::exists(pastaCTe("LogCTe") / (chave + "-consChave.XML")));

    const std::string semRecibo = executar("2", "000101", {"--respostas=N"});
    EXPECT_TRUE(contem(semRecibo, protocolo)) << semRecibo;
    EXPECT_FALSE(contem(semRecibo, "Recibo na base de dados")) << semRecibo;

    banco()->execute("UPDATE SICRTC SET CTE_CD_RET = '' WHERE CODIGO_CRT = ?", {"000101"});
    const std::string registroSemRecibo = executar("23", "000101", {"--respostas=N"});
    EXPECT_FALSE(contem(registroSemRecibo, "CT-e sem recibo de envio")) << registroSemRecibo;
    EXPECT_TRUE(contem(testing_support::lerArquivo(pastaCTe("LogCTe") / (chave + "-consRec.XML")),
                       "<nProt>" + protocolo + "</nProt>"));
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000101"), "100") << registroSemRecibo;

    removerPdfs();
    const std::string reimpressao = executar("5", "000101");
    EXPECT_TRUE(fs::exists(pastaCTe("PDF") / (chave + "-cte.pdf")))
        << reimpressao << sictereg("MENSAGEM", "000101");

    const std::string carta =
        executar("21", "000101", {}, "I\ncompl\nxObs\nENTREGA PELO PORTAO 2\n\nENVIAR\n");
    EXPECT_EQ(campo("SELECT STATUS FROM SICRTCCE WHERE CHAVE_CTE = ?", chave, "STATUS"), "135")
        << carta;
    EXPECT_TRUE(contem(testing_support::lerArquivo(pastaCTe("XML") / "CCe" / "000000101_001_1.XML"),
                       "<procEventoCTe"));

    const std::string cancelamento = executar("6", "000101", {}, std::string(kMotivo) + "\n");
    EXPECT_EQ(sictereg("CANCELADA", "000101"), "S") << cancelamento;
    EXPECT_TRUE(std::regex_match(sictereg("PROT_CAN", "000101"), std::regex("[0-9]{15}")));
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000101"), "C");
    EXPECT_TRUE(fs::exists(pastaCTe("PDF") / (chave + "CAN.pdf")));
    // Operation 7 runs the same path: already cancelled, nothing sent again.
    const std::string segunda = executar("7", "000101", {}, std::string(kMotivo) + "\n");
    EXPECT_TRUE(contem(segunda, "Conhecimento Transporte já cancelado.")) << segunda;

    const std::multiset<std::string> raizes = validarTudo();
    EXPECT_GE(raizes.count("cteProc"), 1U);
    EXPECT_GE(raizes.count("procEventoCTe") + raizes.count("eventoCTe"), 2U)
        << "a carta e o cancelamento";
}

// A send that got no answer has no receipt to consult later: its key is consulted at once.
// The local authority that stayed silent never took the CT-e, so nothing is recorded and the
// next send authorises it with the same key.
TEST_P(Leiaute400Varer2, SemRespostaConsultaAChave) {
    platform::IniFile verovi((pastaEmpresa() / "VeroviRI.ini").string());
    verovi.writeString("CTe", "TimeOutSegundos", "2");
    verovi.writeString("CTe", "gravarLogCTe", "S");  // the event log tells the consultation
    cenario("[Cenario]\nCTeRecepcaoSincV4=sem-resposta\n");
    const std::string saida = executar("1", "000101");
    EXPECT_TRUE(contem(saida, "Falha de conexão com o Web Service ou problema de Conexão/Rede."))
        << saida;
    EXPECT_TRUE(contem(testing_support::lerArquivo(pastaCTe("LogCTe") / "LogCTe.txt"),
                       "Consultando pela chave o CT-e enviado sem resposta"));
    EXPECT_NE(sicrtc("SITUAC_CTE", "000101"), "A");
    EXPECT_EQ(sicrtc("CTE_RECIBO", "000101"), "");
    EXPECT_EQ(sictereg("CHAVE", "000101"), "(sem linha)");
    const std::string codigo = sicrtc("CHAVE_CTE", "000101");

    cenario("");
    autorizar("000101");
    EXPECT_EQ(sicrtc("CHAVE_CTE", "000101"), codigo) << "a mesma chave";
}

// The authority authorised the CT-e and its answer never came: the consultation by key at
// once records it, once, with its protocol, and the clerk reads that the consultation
// confirmed it. A later run finds it authorised and adds nothing.
TEST_P(Leiaute400Varer2, AutorizadoSemRespostaRegistradoUmaVez) {
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "TimeOutSegundos", "2");
    cenario("[Cenario]\nCTeRecepcaoSincV4=processa-sem-resposta\n");
    const std::string saida = executar("1", "000101");
    EXPECT_TRUE(contem(saida,
                       "CT-e nº 000101 autorizado: o envio ficou sem resposta e a consulta pela "
                       "chave confirmou a autorização."))
        << saida;
    const std::string chave = sicrtc("CH_CTE", "000101");
    EXPECT_TRUE(contem(saida, "Chave de acesso: " + chave)) << saida;
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000101"), "A") << saida;
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000101"), "100");
    const std::string protocolo = sictereg("PROT_CTE", "000101");
    EXPECT_TRUE(std::regex_match(protocolo, std::regex("[0-9]{15}"))) << protocolo;
    EXPECT_EQ(sictereg("CHAVE", "000101"), chave);
    const std::string xml = testing_support::lerArquivo(pastaCTe("XML") / (chave + "-cte.xml"));
    EXPECT_TRUE(contem(xml, "<nProt>" + protocolo + "</nProt>")) << xml.substr(0, 300);

    cenario("");
    executar("1", "000101");
    executar("18", "000101", {"--respostas=N"}, "101\n101\n001\n2\n");
    EXPECT_EQ(quantos("SELECT COUNT(*) AS N FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101"), 1);
    EXPECT_EQ(quantos("SELECT COUNT(*) AS N FROM CTEENV WHERE CHAVE_CTE = ?", chave), 1);
    EXPECT_EQ(sicrtc("CH_CTE", "000101"), chave);
    validarTudo();
}

// The authorisation's answer was lost on our side (no registration, the bill as before the
// send). With the same key the next send meets 204; with a new numeric code it meets 539,
// which names the key the authority holds. Either way the consultation by key records the CT-e
// the authority holds, and the clerk reads the authorisation.
TEST_P(Leiaute400Varer2, RespostaPerdidaRegistradaPelaConsulta) {
    struct Caso {
        const char* nome;
        const char* perdido;  // what the bill's row is set back to
        const char* status;   // CTE_CD_RET afterwards
    };
    const Caso casos[] = {
        {"mesma chave", "SITUAC_CTE = '', CH_CTE = '', CTE_CD_RET = ''", "204"},
        {"outra chave", "SITUAC_CTE = '', CH_CTE = '', CTE_CD_RET = '', CHAVE_CTE = ''", "539"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string numero = caso.status == std::string("204") ? "000101" : "000102";
        const std::string chave = autorizar(numero);
        banco()->execute("DELETE FROM SICTEREG WHERE CODIGO_CTE = ?", {"000" + numero});
        banco()->execute(std::string("UPDATE SICRTC SET ") + caso.perdido + " WHERE CODIGO_CRT = ?",
                         {numero});
        const std::string saida = executar("1", numero);
        EXPECT_TRUE(contem(saida, "CT-e nº " + numero + " já autorizado anteriormente.")) << saida;
        EXPECT_TRUE(contem(saida, "Chave de acesso: " + chave)) << saida;
        EXPECT_EQ(sicrtc("SITUAC_CTE", numero), "A");
        EXPECT_EQ(sicrtc("CH_CTE", numero), chave);
        EXPECT_EQ(sicrtc("CTE_CD_RET", numero), caso.status);
        EXPECT_EQ(sictereg("CHAVE", numero), chave);
        EXPECT_EQ(sictereg("RECIBO", numero), "");
    }
    validarTudo();
}

// A bill of the send met as a duplicate is settled by its key as a 3.00 lot settles it: held
// authorised, it is recorded once with the line of an earlier authorisation; held otherwise
// (here cancelled), it keeps the duplicate's answer, its line and its mail.
TEST_P(Leiaute400Varer2, LoteDuplicidadeResolvidaPelaChave) {
    const std::string autorizada = autorizar("000101");
    const std::string cancelada = autorizar("000102");
    executar("6", "000102", {}, std::string(kMotivo) + "\n");
    ASSERT_EQ(sictereg("CANCELADA", "000102"), "S");
    for (const std::string numero : {"000101", "000102"}) {
        banco()->execute("DELETE FROM SICTEREG WHERE CODIGO_CTE = ?", {"000" + numero});
        banco()->execute(
            "UPDATE SICRTC SET SITUAC_CTE = '', CH_CTE = '', CTE_CD_RET = '' WHERE CODIGO_CRT = ?",
            {numero});
    }
    cenario("[Rejeicoes]\n" + cancelada + "=204\n");
    // The mail queued for it earlier is gone: the duplicate's own mail is seen.
    banco()->execute("DELETE FROM CTEENV WHERE CHAVE_CTE = ?", {cancelada});

    const std::string saida = executar("18", "000101", {"--respostas=N"}, "101\n102\n001\n2\n");
    EXPECT_TRUE(contem(saida, " - 000101 - 001 : CT-e nº 000101 já autorizado anteriormente."))
        << saida;
    EXPECT_TRUE(contem(saida, "Chave de acesso: " + autorizada)) << saida;
    EXPECT_FALSE(contem(saida, " - 000101 - 001 : Autorizado")) << saida;
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000101"), "A");
    EXPECT_EQ(sicrtc("CH_CTE", "000101"), autorizada);
    EXPECT_EQ(sictereg("CHAVE", "000101"), autorizada);
    EXPECT_EQ(sictereg("RECIBO", "000101"), "");
    EXPECT_EQ(quantos("SELECT COUNT(*) AS N FROM SICTEREG WHERE CODIGO_CTE = ?", "000000101"), 1);

    EXPECT_TRUE(
        contem(saida, " - 000102 - 001: Conhecimento não autorizado! Envie-o separadamente!"))
        << saida;
    EXPECT_NE(sicrtc("SITUAC_CTE", "000102"), "A");
    EXPECT_EQ(sictereg("CHAVE", "000102"), "(sem linha)");
    EXPECT_EQ(quantos("SELECT COUNT(*) AS N FROM CTEENV WHERE CHAVE_CTE = ?", cancelada), 1)
        << "o e-mail do 204";
    validarTudo();
}

// Operation 18 has no lot in 4.00: each bill goes alone, is recorded at once, and one refused
// does not stop the next; the summary is the lot's.
TEST_P(Leiaute400Varer2, LoteEnviaUmAUmEResume) {
    // The proof copy fixes the bill's numeric code, so its key is known before the send.
    executar("22", "000102", {"--respostas=N"});
    const std::string codigo = sicrtc("CHAVE_CTE", "000102");
    ASSERT_EQ(codigo.size(), 9U);
    std::string recusada;
    for (const auto& item : fs::directory_iterator(pastaCTe("XML"))) {
        if (contem(item.path().filename().string(), codigo.substr(1))) {
            recusada = item.path().filename().string().substr(0, 44);
        }
    }
    ASSERT_EQ(recusada.size(), 44U);
    cenario("[Rejeicoes]\n" + recusada + "=217\n");
    fs::remove(pastaCTe("XML") / (recusada + "-cte.xml"));  // the proof's own, not emitted

    const std::string saida = executar("18", "000101", {"--respostas=N"}, "101\n103\n001\n2\n");
    EXPECT_TRUE(contem(saida, "Envio de Conhecimento de Transporte Eletrônico em Lote")) << saida;
    EXPECT_LT(saida.find("Enviando CT-e 000101"), saida.find("Enviando CT-e 000103")) << saida;
    std::set<std::string> chaves;
    for (const std::string numero : {"000101", "000103"}) {
        SCOPED_TRACE(numero);
        EXPECT_TRUE(contem(saida, " - " + numero + " - 001 : Autorizado")) << saida;
        EXPECT_EQ(sicrtc("SITUAC_CTE", numero), "A");
        EXPECT_EQ(sicrtc("CTE_CD_RET", numero), "100") << "o status do próprio CT-e";
        EXPECT_EQ(sicrtc("CTE_RECIBO", numero), "");
        EXPECT_EQ(sictereg("RECIBO", numero), "");
        chaves.insert(sictereg("CHAVE", numero));
    }
    EXPECT_EQ(chaves.size(), 2U);
    EXPECT_TRUE(contem(saida, " - 000102 - 001 : Rejeição")) << saida;
    EXPECT_NE(sicrtc("SITUAC_CTE", "000102"), "A");
    EXPECT_EQ(sictereg("CHAVE", "000102"), "(sem linha)");
    EXPECT_EQ(pdfsEm("pdf").size(), 2U) << "o recusado não tem DACTE";
    EXPECT_GE(validarTudo().count("cteProc"), 2U);

    // Left transmittable with the same key: the next send authorises it.
    cenario("");
    const std::string reenvio = executar("18", "000101", {"--respostas=N"}, "102\n102\n001\n2\n");
    EXPECT_TRUE(contem(reenvio, " - 000102 - 001 : Autorizado")) << reenvio;
    EXPECT_EQ(sictereg("CHAVE", "000102"), recusada);
}

// Each bill of the send that gets no answer keeps its line with the reason and the next one
// still goes; not held by the authority, each is left as it was and the next send takes it.
TEST_P(Leiaute400Varer2, LoteSemRespostaNaoParaOsOutros) {
    platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
        .writeString("CTe", "TimeOutSegundos", "1");
    cenario("[Cenario]\nCTeRecepcaoSincV4=sem-resposta\n");
    const std::string saida = executar("18", "000101", {"--respostas=N"}, "101\n102\n001\n2\n");
    for (const std::string numero : {"000101", "000102"}) {
        SCOPED_TRACE(numero);
        const std::size_t linha = saida.find(" - " + numero + " - 001 : ");
        ASSERT_NE(linha, std::string::npos) << saida;
        EXPECT_TRUE(contem(saida.substr(linha, saida.find('\n', linha) - linha),
                           "Falha de conexão com o Web Service ou problema de Conexão/Rede."))
            << saida;
        EXPECT_NE(sicrtc("SITUAC_CTE", numero), "A");
        EXPECT_EQ(sictereg("CHAVE", numero), "(sem linha)");
    }
    EXPECT_LT(saida.find("Enviando CT-e 000101"), saida.find("Enviando CT-e 000102")) << saida;

    cenario("");
    const std::string reenvio = executar("18", "000101", {"--respostas=N"}, "101\n102\n001\n2\n");
    EXPECT_TRUE(contem(reenvio, " - 000101 - 001 : Autorizado")) << reenvio;
    EXPECT_TRUE(contem(reenvio, " - 000102 - 001 : Autorizado")) << reenvio;
}

// Only the second of three bills gets no answer; the others are answered and recorded as they
// go. The consultation by key settles the second: recorded when the authority authorised it,
// left for the next send when it never took it; the summary tells each bill's outcome.
struct SegundoSemResposta {
    const char* nome;
    const char* modo;
    bool autorizado;  // what the authority did with the second
};

class LoteComUmSemResposta : public Leiaute400Varer2 {
  protected:
    void conferir(const SegundoSemResposta& caso) {
        SCOPED_TRACE(caso.nome);
        platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
            .writeString("CTe", "TimeOutSegundos", "1");
        cenario(std::string("[Cenario]\nCTeRecepcaoSincV4=") + caso.modo + ":2\n");
        const std::string saida = executar("18", "000101", {"--respostas=N"}, "101\n103\n001\n2\n");
        auto linha = [&](const std::string& numero) {
            const std::size_t inicio = saida.find(" - " + numero + " - 001 : ");
            return inicio == std::string::npos
                       ? std::string()
                       : saida.substr(inicio, saida.find('\n', inicio) - inicio);
        };
        for (const std::string numero : {"000101", "000103"}) {
            SCOPED_TRACE(numero);
            EXPECT_TRUE(contem(linha(numero), "Autorizado")) << saida;
            EXPECT_FALSE(contem(linha(numero), "sem resposta")) << saida;
            EXPECT_EQ(sicrtc("SITUAC_CTE", numero), "A");
            EXPECT_EQ(sictereg("CHAVE", numero), sicrtc("CH_CTE", numero));
        }
        const std::string chave = sicrtc("CH_CTE", "000102");
        if (caso.autorizado) {
            EXPECT_TRUE(contem(linha("000102"), "Autorizado")) << saida;
            EXPECT_TRUE(contem(linha("000102"), "a consulta pela chave confirmou a autorização"))
                << saida;
            EXPECT_EQ(sicrtc("SITUAC_CTE", "000102"), "A");
            EXPECT_EQ(sicrtc("CTE_CD_RET", "000102"), "100");
            EXPECT_EQ(sictereg("CHAVE", "000102"), chave);
            EXPECT_EQ(quantos("SELECT COUNT(*) AS N FROM CTEENV WHERE CHAVE_CTE = ?", chave), 1);
        } else {
            EXPECT_TRUE(contem(linha("000102"),
                               "Falha de conexão com o Web Service ou problema de Conexão/Rede."))
                << saida;
            EXPECT_NE(sicrtc("SITUAC_CTE", "000102"), "A");
            EXPECT_EQ(sictereg("CHAVE", "000102"), "(sem linha)");
        }
        EXPECT_EQ(pdfsEm("pdf").size(), caso.autorizado ? 3U : 2U);

        // The next send settles what is left and never makes a second CT-e.
        cenario("");
        const std::string reenvio =
            executar("18", "000101", {"--respostas=N"}, "101\n103\n001\n2\n");
        EXPECT_TRUE(contem(reenvio, caso.autorizado ? " - 000102 - 001 : Já autorizado"
                                                    : " - 000102 - 001 : Autorizado"))
            << reenvio;
        for (const std::string numero : {"000101", "000102", "000103"}) {
            EXPECT_EQ(
                quantos("SELECT COUNT(*) AS N FROM SICTEREG WHERE CODIGO_CTE = ?", "000" + numero),
                1)
                << numero;
        }
        if (caso.autorizado) {
            EXPECT_EQ(sicrtc("CH_CTE", "000102"), chave) << "a chave que a autoridade tem";
        }
        validarTudo();
    }
};

TEST_P(LoteComUmSemResposta, AutorizadoSemRespostaRegistrado) {
    conferir({"autorizado, resposta perdida", "processa-sem-resposta", true});
}

TEST_P(LoteComUmSemResposta, NaoRecebidoFicaParaOProximoEnvio) {
    conferir({"nunca recebido", "sem-resposta", false});
}

// The EPEC (12) of one bill; an FS-DA bill kept by operation 1 and transmitted by operation 9.
TEST_P(Leiaute400Varer2, EPECEContingenciaFSDA) {
    const std::string epec = executar("12", "000101");
    EXPECT_TRUE(contem(epec, " EPEC Enviado com Sucesso!")) << epec;
    EXPECT_TRUE(contem(epec, " Códito Status: 136")) << epec;

    const std::string guardado = executar("1", "000105");
    ASSERT_EQ(sicrtc("SITUAC_CTE", "000105"), "X") << guardado;
    const std::string chave = sicrtc("CH_CTE", "000105");
    const std::string transmitido = executar("9", "");
    EXPECT_TRUE(contem(transmitido, " Conhecimentos autorizados: ")) << transmitido;
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000105"), "A");
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000105"), "100");
    EXPECT_EQ(sictereg("CHAVE", "000105"), chave);
    EXPECT_EQ(sictereg("RECIBO", "000105"), "");
    EXPECT_FALSE(fs::exists(pastaCTe("CTE_CONTIG") / (chave + "-cte.xml")));

    const std::multiset<std::string> raizes = validarTudo();
    EXPECT_GE(raizes.count("cteProc"), 1U);
    EXPECT_GE(raizes.count("eventoCTe") + raizes.count("procEventoCTe"), 1U) << "o EPEC";
}

// The host marks the bill EPEC (TIPO_EMIS 4), operation 12 declares it at the contingency
// authoriser, and operation 1 has the state authorise that very CT-e: form 4, the declared key,
// the QR code signed as the contingency forms require.
TEST_P(Leiaute400Varer2, CTeDoEPECAutorizadoPeloEstado) {
    banco()->execute("UPDATE SICRTC SET TIPO_EMIS = '4' WHERE CODIGO_CRT = ?",
                     {std::string("000101")});
    const std::string epec = executar("12", "000101");
    ASSERT_TRUE(contem(epec, " Códito Status: 136")) << epec;
    std::string declarada;
    for (const auto& item : fs::directory_iterator(pastaCTe("XML"))) {
        if (item.path().filename().string().ends_with("-ped-epec.xml")) {
            declarada = item.path().filename().string().substr(0, 44);
        }
    }
    ASSERT_EQ(declarada.size(), 44U) << epec;

    const std::string chave = autorizar("000101");
    EXPECT_EQ(chave, declarada);
    EXPECT_EQ(chave[34], '4');
    const std::string xml = testing_support::lerArquivo(pastaCTe("XML") / (chave + "-cte.xml"));
    EXPECT_TRUE(contem(xml, "<tpEmis>4</tpEmis>")) << xml.substr(0, 600);
    EXPECT_TRUE(contem(xml, "&amp;sign=")) << "o QR code do EPEC leva a assinatura";
    const auto linhas = banco()->select("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?",
                                        {std::string("000000101")});
    int registros = 0;
    while (linhas->next()) {
        ++registros;
    }
    EXPECT_EQ(registros, 1);
    EXPECT_TRUE(fs::exists(pastaCTe("PDF") / (chave + "-cte.pdf")));

    const std::multiset<std::string> raizes = validarTudo();
    EXPECT_EQ(raizes.count("cteProc"), 1U);
}

// After an EPEC the CT-e of another form is refused (640), and an EPEC form never declared is
// refused too (641): neither is recorded.
TEST_P(Leiaute400Varer2, FormaDiferenteDoEPECRecusada) {
    ASSERT_TRUE(contem(executar("12", "000101"), " Códito Status: 136"));
    const std::string normal = executar("1", "000101");
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000101"), "640") << normal;
    EXPECT_NE(sicrtc("SITUAC_CTE", "000101"), "A");
    EXPECT_EQ(sictereg("CHAVE", "000101"), "(sem linha)");

    banco()->execute("UPDATE SICRTC SET TIPO_EMIS = '4' WHERE CODIGO_CRT = ?",
                     {std::string("000102")});
    const std::string semEPEC = executar("1", "000102");
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000102"), "641") << semEPEC;
    EXPECT_NE(sicrtc("SITUAC_CTE", "000102"), "A");
    EXPECT_EQ(sictereg("CHAVE", "000102"), "(sem linha)");
}

// Operation 17: the model 67 CT-e OS of the passenger charter goes to its own 4.00 service.
TEST_P(Leiaute400Varer2, CTeOS) {
    if (!dbf()) {
        GTEST_SKIP() << "o banco Firebird só constrói o modelo 57";
    }
    const std::string chave = autorizar("000108", "17");
    EXPECT_EQ(chave.substr(20, 2), "67");
    EXPECT_GE(validarTudo().count("cteOSProc"), 1U);
}

// A company whose CNPJ has letters (12.ABC.345/01DE-35, the Receita Federal's example): its key
// carries them, with the check digit on each character's value, and the authority takes it.
class Leiaute400CNPJAlfanumerico : public Leiaute400Varer2 {
  protected:
    void SetUp() override {
        instalar(GetParam(), "12ABC34501DE35");
        if (IsSkipped()) {
            return;
        }
        platform::IniFile((pastaEmpresa() / "VeroviRI.ini").string())
            .writeString("CTe", "VersaoLayout", "4.00");
    }
};

TEST_P(Leiaute400CNPJAlfanumerico, ChaveComLetrasAutorizada) {
    const std::string chave = autorizar("000101");
    ASSERT_EQ(chave.size(), 44U);
    EXPECT_EQ(chave.substr(6, 14), "12ABC34501DE35") << chave;
    // Modulo 11 over the first 43 characters, each worth its code less 48, weights 2 to 9 from
    // the right; a rest below 2 gives 0.
    int soma = 0;
    for (std::size_t i = 0; i < 43; ++i) {
        soma += (chave[42 - i] - '0') * static_cast<int>(2 + i % 8);
    }
    const int resto = soma % 11;
    EXPECT_EQ(chave[43] - '0', resto < 2 ? 0 : 11 - resto) << chave;
    EXPECT_EQ(validarTudo().count("cteProc"), 1U);
}

// Its files are named by the whole key; its correction letter and cancellation name the emitter
// by the CNPJ with its letters, so the authority takes them.
TEST_P(Leiaute400CNPJAlfanumerico, CartaECancelamentoComAsLetras) {
    const std::string chave = autorizar("000101");
    ASSERT_EQ(chave.substr(6, 14), "12ABC34501DE35") << chave;
    for (const fs::path& arquivo :
         {pastaCTe("PDF") / (chave + "-cte.pdf"), pastaCTe("XML") / (chave + "-cte.xml"),
          pastaCTe("LogCTe") / (chave + "-ret.XML")}) {
        EXPECT_TRUE(fs::exists(arquivo)) << arquivo;
    }

    const std::string carta =
        executar("21", "000101", {}, "I\ncompl\nxObs\nENTREGA PELO PORTAO 2\n\nENVIAR\n");
    EXPECT_EQ(campo("SELECT STATUS FROM SICRTCCE WHERE CHAVE_CTE = ?", chave, "STATUS"), "135")
        << carta;

    const std::string cancelamento = executar("6", "000101", {}, std::string(kMotivo) + "\n");
    EXPECT_EQ(sictereg("CANCELADA", "000101"), "S") << cancelamento;
    EXPECT_TRUE(fs::exists(pastaCTe("PDF") / (chave + "CAN.pdf")));
    const std::string eventoCancelamento = "110111" + chave + "001-procEventoCTe.xml";
    bool eventoGravado = false;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(pastaCTe("XML"))) {
        eventoGravado = eventoGravado || item.path().filename() == eventoCancelamento;
    }
    EXPECT_TRUE(eventoGravado) << eventoCancelamento;
    const std::multiset<std::string> raizes = validarTudo();
    EXPECT_GE(raizes.count("procEventoCTe") + raizes.count("eventoCTe"), 2U)
        << "a carta e o cancelamento";
}

INSTANTIATE_TEST_SUITE_P(Bases, Leiaute400CNPJAlfanumerico,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird),
                         testing_support::nomeDaBase);

INSTANTIATE_TEST_SUITE_P(Bases, Leiaute400Varer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

INSTANTIATE_TEST_SUITE_P(Bases, LoteComUmSemResposta,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird),
                         testing_support::nomeDaBase);

}  // namespace
