// Operations 9 and 12 end to end: the real VAREr2 on the demo company, against the local
// authority over HTTPS, on the DBF tables and on a Firebird database (a local file, and on the
// private server when scripts/firebird-server runs the test).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cte/sefaz/schema_validation.h"
#include "integration/teste_varer2.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testing_support::BaseDemo;

class ContingenciaVarer2 : public testing_support::TesteVarer2 {
  protected:
    fs::path pastaContingencia() const { return pastaEmpresa() / "CTE" / "CTE_CONTIG"; }
    fs::path pastaXml() const { return pastaEmpresa() / "CTE" / "XML"; }

    std::string sicrtc(const char* nome, const std::string& numero) const {
        return campo(std::string("SELECT ") + nome + " FROM SICRTC WHERE CODIGO_CRT = ?", numero,
                     nome);
    }
    std::string registro(const std::string& numero) const {
        return campo("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", "000" + numero, "CHAVE");
    }

    int registros(const std::string& numero) const {
        auto linhas =
            banco()->select("SELECT CHAVE FROM SICTEREG WHERE CODIGO_CTE = ?", {"000" + numero});
        int quantos = 0;
        while (linhas->next()) {
            ++quantos;
        }
        return quantos;
    }

    // The key the last EPEC request kept in the XML folder declares.
    std::string chaveDoEPEC() const {
        for (const auto& item : fs::directory_iterator(pastaXml())) {
            const std::string nome = item.path().filename().string();
            if (nome.ends_with("-ped-epec.xml")) {
                return nome.substr(0, 44);
            }
        }
        return {};
    }

    // Operation 1 on an FS-DA bill leaves its file for operation 9; returns the file.
    fs::path emitirEmContingencia(const std::string& numero) const {
        const std::string saida = executar("1", numero);
        const fs::path arquivo = pastaContingencia() / (sicrtc("CH_CTE", numero) + "-cte.xml");
        EXPECT_TRUE(fs::exists(arquivo)) << saida;
        return arquivo;
    }
};

TEST_P(ContingenciaVarer2, ReenvioAutorizaMarcaEApagaOArquivo) {
    const fs::path arquivo = emitirEmContingencia("000105");
    ASSERT_EQ(sicrtc("SITUAC_CTE", "000105"), "X");
    const std::string chave = sicrtc("CH_CTE", "000105");

    const std::string saida = executar("9", "");
    EXPECT_TRUE(contem(saida, " Conhecimentos autorizados: ")) << saida;
    EXPECT_TRUE(contem(saida, " - Código: 000105    Série: 001")) << saida;
    EXPECT_FALSE(contem(saida, "Atenção")) << saida;
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000105"), "A");
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000105"), "100");
    EXPECT_EQ(registro("000105"), chave) << "transmitido com a chave impressa no formulário";
    EXPECT_FALSE(fs::exists(arquivo));
    const std::string autorizado = testing_support::lerArquivo(pastaXml() / (chave + "-cte.xml"));
    EXPECT_TRUE(contem(autorizado, "<tpEmis>5</tpEmis>"));
    EXPECT_TRUE(contem(autorizado, "<protCTe")) << "o XML guardado é o autorizado";

    const std::string nada = executar("9", "");
    EXPECT_TRUE(contem(nada, " Nenhum CTe em Contingência encontrado!")) << nada;
}

// The contingency template broken after the form was printed: the resend records the CT-e
// and its summary says the DACTE is missing.
TEST_P(ContingenciaVarer2, ModeloIlegivelNaoImpedeORegistroDoReenvio) {
    emitirEmContingencia("000105");
    testing_support::gravarArquivo(
        raiz.caminho() / "QV" / "CTE" / "Report" / "DACTE_3_00-Contig.fr3",
        "<?xml version=\"1.0\"?><lixo");
    const std::string saida = executar("9", "");
    EXPECT_TRUE(contem(saida, " - Código: 000105    Série: 001")) << saida;
    EXPECT_TRUE(contem(saida,
                       "O CT-e nº 000105 foi autorizado e gravado, mas o DACTE não foi "
                       "impresso"))
        << saida;
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000105"), "A");
    EXPECT_EQ(registro("000105"), sicrtc("CH_CTE", "000105"));
}

// Two bills on the form: both sent, both listed, the folder left with what is not a CT-e.
TEST_P(ContingenciaVarer2, DoisArquivosEOQueNaoEhCTeFicaNaPasta) {
    banco()->execute("UPDATE SICRTC SET CTE_CONTIG = 'S', TIPO_EMIS = '5' WHERE CODIGO_CRT = ?",
                     {std::string("000101")});
    emitirEmContingencia("000101");
    emitirEmContingencia("000105");
    testing_support::gravarArquivo(pastaContingencia() / "LEIAME", "sem ponto");
    testing_support::gravarArquivo(pastaContingencia() / "notas.xml", "<nada/>");

    const std::string saida = executar("9", "");
    EXPECT_TRUE(contem(saida, " - Código: 000101    Série: 001")) << saida;
    EXPECT_TRUE(contem(saida, " - Código: 000105    Série: 001")) << saida;
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000101"), "A");
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000105"), "A");
    EXPECT_TRUE(contem(saida, "notas.xml não começa pela chave de acesso")) << saida;
    std::vector<std::string> restantes;
    for (const auto& item : fs::directory_iterator(pastaContingencia())) {
        restantes.push_back(item.path().filename().string());
    }
    std::sort(restantes.begin(), restantes.end());
    EXPECT_EQ(restantes, (std::vector<std::string>{"LEIAME", "notas.xml"}));
}

// A CT-e the authority refuses is still the clerk's to transmit: its file stays, its bill is
// not marked, and the next run sends it.
TEST_P(ContingenciaVarer2, RejeitadoFicaParaONovoEnvio) {
    const fs::path arquivo = emitirEmContingencia("000105");
    const std::string chave = sicrtc("CH_CTE", "000105");
    cenario("[Rejeicoes]\n" + chave + "=217\n");

    const std::string rejeitado = executar("9", "");
    EXPECT_TRUE(contem(rejeitado, "Código de Retorno: 217 - ")) << rejeitado;
    EXPECT_TRUE(contem(rejeitado, " Conhecimentos não autorizados")) << rejeitado;
    EXPECT_FALSE(contem(rejeitado, " Conhecimentos autorizados: ")) << rejeitado;
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000105"), "X");
    EXPECT_EQ(registro("000105"), "(sem linha)");

    cenario("");
    const std::string reenviado = executar("9", "");
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000105"), "A") << reenviado;
    EXPECT_EQ(registro("000105"), chave);
    EXPECT_FALSE(fs::exists(arquivo));
}

// The bill was changed after its form was printed: its CT-e is authorised under another key,
// and the summary says so, naming both keys.
TEST_P(ContingenciaVarer2, ChaveDiferenteDoFormularioEhAvisada) {
    const fs::path arquivo = emitirEmContingencia("000105");
    const std::string impressa = arquivo.filename().string().substr(0, 44);
    banco()->execute("UPDATE SICRTC SET CHAVE_CTE = '512345678' WHERE CODIGO_CRT = ?",
                     {std::string("000105")});
    const std::string saida = executar("9", "");
    const std::string autorizada = registro("000105");
    ASSERT_NE(autorizada, "(sem linha)") << saida;
    EXPECT_NE(autorizada, impressa);
    EXPECT_TRUE(contem(saida, "Atenção: autorizado com a chave " + autorizada +
                                  ", diferente da chave " + impressa))
        << saida;
}

TEST_P(ContingenciaVarer2, SemRespostaOArquivoFica) {
    const fs::path arquivo = emitirEmContingencia("000105");
    cenario("[Cenario]\nCTeRecepcao=http-500\n");
    const std::string saida = executar("9", "");
    EXPECT_TRUE(contem(saida, "Erro ao enviar")) << saida;
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000105"), "X");
}

// The EPEC is registered before its CT-e exists (136); the same declaration again is refused.
TEST_P(ContingenciaVarer2, EPECRegistradoEDuplicidadeRecusada) {
    const std::string saida = executar("12", "000101");
    EXPECT_TRUE(contem(saida, " EPEC Enviado com Sucesso!")) << saida;
    EXPECT_TRUE(contem(saida, " Códito Status: 136")) << saida;
    EXPECT_TRUE(std::regex_search(saida, std::regex(" Protocolo: [0-9]{15}"))) << saida;

    const std::string codigo = sicrtc("CHAVE_CTE", "000101");
    ASSERT_EQ(codigo.size(), 9u) << "a chave do EPEC é a que o conhecimento guarda";
    fs::path pedido;
    for (const auto& item : fs::directory_iterator(pastaXml())) {
        if (item.path().filename().string().ends_with("-ped-epec.xml")) {
            pedido = item.path();
        }
    }
    ASSERT_FALSE(pedido.empty()) << saida;
    const std::string chave = pedido.filename().string().substr(0, 44);
    EXPECT_EQ(chave.substr(34, 9), codigo);
    EXPECT_EQ(chave[34], '4') << "a chave do EPEC é de um CT-e emitido em EPEC";
    const std::string conhecimento = testing_support::lerArquivo(pastaXml() / (chave + "-cte.xml"));
    EXPECT_TRUE(contem(conhecimento, "<tpEmis>4</tpEmis>")) << conhecimento;
    const std::string evento = testing_support::lerArquivo(pedido);
    EXPECT_TRUE(contem(evento, "<tpEvento>110113</tpEvento>")) << evento;
    EXPECT_TRUE(contem(evento, "<CNPJ>23456789000195</CNPJ>")) << evento;
    EXPECT_TRUE(contem(evento, "<modal>01</modal>")) << evento;

    const std::string repetido = executar("12", "000101");
    EXPECT_TRUE(contem(repetido, "Erro ao gerar o XML do evento EPEC!")) << repetido;
    EXPECT_TRUE(contem(repetido, "Duplicidade de evento")) << repetido;
}

// An EPEC for a number the authority already authorised is refused (638): not a success.
TEST_P(ContingenciaVarer2, EPECDeCTeJaAutorizadoNaoEhSucesso) {
    executar("1", "000101");
    ASSERT_EQ(sicrtc("CTE_CD_RET", "000101"), "100");
    const std::string saida = executar("12", "000101");
    EXPECT_TRUE(contem(saida, "Erro ao gerar o XML do evento EPEC!")) << saida;
    EXPECT_TRUE(contem(saida, "Já existe CTe autorizado com esta numeração")) << saida;
    EXPECT_FALSE(contem(saida, " EPEC Enviado com Sucesso!"));
}

// The host marks the bill EPEC (TIPO_EMIS 4) and operation 12 declares it; operation 1 then
// transmits that very CT-e (tpEmis 4, the declared key) to the state's own authoriser.
TEST_P(ContingenciaVarer2, CTeDoEPECEhAutorizadoComAChaveDeclarada) {
    banco()->execute("UPDATE SICRTC SET TIPO_EMIS = '4' WHERE CODIGO_CRT = ?",
                     {std::string("000101")});
    const std::string declarado = executar("12", "000101");
    ASSERT_TRUE(contem(declarado, " Códito Status: 136")) << declarado;
    const std::string chaveEPEC = chaveDoEPEC();
    ASSERT_EQ(chaveEPEC.size(), 44u) << declarado;

    const std::string saida = executar("1", "000101");
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000101"), "100") << saida;
    EXPECT_EQ(sicrtc("SITUAC_CTE", "000101"), "A");
    EXPECT_EQ(sicrtc("CH_CTE", "000101"), chaveEPEC);
    EXPECT_EQ(registro("000101"), chaveEPEC);
    EXPECT_EQ(registros("000101"), 1);
    const fs::path xml = pastaXml() / (chaveEPEC + "-cte.xml");
    const std::string autorizado = testing_support::lerArquivo(xml);
    EXPECT_TRUE(contem(autorizado, "<tpEmis>4</tpEmis>")) << autorizado.substr(0, 600);
    EXPECT_TRUE(contem(autorizado, "<protCTe")) << "o XML guardado é o autorizado";
    std::string erro;
    EXPECT_TRUE(cte::sefaz::ValidarXml(
        autorizado, (fs::path(QV_PROGRAM_DIR) / "Schemas" / "V300" / "procCTe_v3.00.xsd").string(),
        erro))
        << erro;
    EXPECT_TRUE(assinaturaConfere(xml));
    EXPECT_TRUE(fs::exists(pastaEmpresa() / "CTE" / "PDF" / (chaveEPEC + "-cte.pdf"))) << saida;
}

// After an EPEC only its own form is authorised: the bill left normal is refused (640, naming
// the declared key), and an EPEC form never declared is refused too (641).
TEST_P(ContingenciaVarer2, FormaDiferenteDoEPECRecusada) {
    const std::string declarado = executar("12", "000101");
    ASSERT_TRUE(contem(declarado, " Códito Status: 136")) << declarado;
    const std::string normal = executar("1", "000101");
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000101"), "640") << normal;
    EXPECT_TRUE(contem(normal, "difere de EPEC com EPEC")) << normal;
    EXPECT_TRUE(contem(normal, chaveDoEPEC())) << normal;
    EXPECT_NE(sicrtc("SITUAC_CTE", "000101"), "A");
    EXPECT_EQ(registros("000101"), 0);

    banco()->execute("UPDATE SICRTC SET TIPO_EMIS = '4' WHERE CODIGO_CRT = ?",
                     {std::string("000102")});
    const std::string semEPEC = executar("1", "000102");
    EXPECT_EQ(sicrtc("CTE_CD_RET", "000102"), "641") << semEPEC;
    EXPECT_NE(sicrtc("SITUAC_CTE", "000102"), "A");
    EXPECT_EQ(registros("000102"), 0);
}

INSTANTIATE_TEST_SUITE_P(Bases, ContingenciaVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

}  // namespace
