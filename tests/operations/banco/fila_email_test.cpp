// The mail queue rows: the code of each back-end, the asterisks removed, the blank list, and a
// database failure that the caller survives. DBF rows are read back by python3-dbf.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "operations/fila_email.h"
#include "records/banco/empresa_teste.h"
#include "records/fila_email.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using operations_teste::Alvo;
using operations_teste::EmpresaTeste;

// 44 digits. The last six are replaced for each test number.
const std::string kChave = "35261212345678000190570010000001011876543215";

std::string semPadding(std::string texto) {
    // For a text of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased. For "ab  " it gives 1 and the erase starts at 2.
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

struct LinhaFila {
    std::int64_t codigo;
    std::string codigoCte, serie, chave, email, status;
    // Compares every field, so whole vectors of rows can be checked with one EXPECT_EQ.
    friend bool operator==(const LinhaFila&, const LinhaFila&) = default;
};

// GoogleTest finds this by argument lookup and uses it to show rows in a failed comparison; it
// must stay in the same namespace as LinhaFila.
void PrintTo(const LinhaFila& linha, std::ostream* saida) {
    *saida << linha.codigo << "|" << linha.codigoCte << "|" << linha.serie << "|" << linha.chave
           << "|" << linha.email << "|" << linha.status;
}

// Each test starts with a company whose queue already holds the demo row, so counts and indexes
// below include it. Errors shown by the code under test land in tela_ instead of on a screen.
class FilaEmailTest : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
        empresa_.emplace(GetParam());
    }
    // Each number its own CT-e: the number's digits end the key.
    static std::string chaveDe(const char* numero) {
        // 38 kept characters plus a six-digit number give 44 again; a number of another length
        // would change the size of the key.
        return std::string(kChave).substr(0, 38) + numero;
    }
    bool gravar(const char* numero, const char* lista) {
        return operations::GravarEmail(empresa_->banco(), empresa_->tipo(), numero, "001", lista,
                                       chaveDe(numero), tela_);
    }
    std::vector<LinhaFila> linhas() {
        // Ordered by code, so a test can index the result; padding is removed so rows compare
        // equal across back-ends.
        auto linha = empresa_->banco().select("SELECT * FROM CTEENV ORDER BY CODIGO");
        std::vector<LinhaFila> todas;
        while (linha->next()) {
            todas.push_back({linha->integer("CODIGO"), semPadding(linha->text("CODIGO_CTE")),
                             semPadding(linha->text("SERIE_CTE")),
                             semPadding(linha->text("CHAVE_CTE")), semPadding(linha->text("EMAIL")),
                             semPadding(linha->text("STATUS"))});
        }
        return todas;
    }

    std::optional<EmpresaTeste> empresa_;
    ui::ScriptedUi tela_;
};

TEST_P(FilaEmailTest, UmaLinhaPorCTeComOCodigoDeCadaBanco) {
    const bool dbf = empresa_->dbf();
    // A code above the row count shows which rule each back-end follows.
    empresa_->banco().execute("UPDATE CTEENV SET CODIGO = 41");
    const std::string chaveDemo = linhas().at(0).chave;
    // The asterisks go but the final semicolon stays, as the expected row shows.
    EXPECT_TRUE(gravar("000101", "*des@a.com;rem@a.com*;"));
    EXPECT_TRUE(gravar("000102", "  "));
    EXPECT_TRUE(gravar("000103", "a@b.com"));
    EXPECT_TRUE(tela_.erros.empty());

    const std::string demo = "fiscal@nordesteeletros.com.br;cte@serraazulcargas.com.br";
    // The six-digit number is stored with zeros in front up to nine digits: "000101" becomes
    // "000000101". With one row coded 41, DBF gives the next row 2, which follows the row count,
    // while the others give 42, which follows the highest code.
    std::vector<LinhaFila> esperado = {
        {41, "000000110", "001", chaveDemo, demo, "N"},
        {dbf ? 2 : 42, "000000101", "001", chaveDe("000101"), "des@a.com;rem@a.com;", "N"},
    };
    if (dbf) {
        // A blank list queues nothing on DBF.
        esperado.push_back({3, "000000103", "001", chaveDe("000103"), "a@b.com", "N"});
    } else {
        esperado.push_back({43, "000000102", "001", chaveDe("000102"), "", "N"});
        esperado.push_back({44, "000000103", "001", chaveDe("000103"), "a@b.com", "N"});
    }
    // The rows are listed in order of insertion, but linhas() sorts by code: on DBF the demo's 41
    // comes after 2 and 3.
    std::sort(esperado.begin(), esperado.end(),
              [](const LinhaFila& a, const LinhaFila& b) { return a.codigo < b.codigo; });
    EXPECT_EQ(linhas(), esperado);

    if (!dbf) {
        return;
    }
    // The tables are closed before another process opens the file.
    empresa_->fecharDbf();
    // EMAIL is 600 wide: only the Clipper reader takes character fields over 255.
    const std::string lido =
        operations_teste::lerComPython(empresa_->empresa() / "CTE" / "CTEENV.DBF", "clp");
    // Matched as one piece of text, so the field order and spacing must be exactly what the reader
    // prints.
    EXPECT_NE(lido.find(R"({"chave_cte": ")" + chaveDe("000101") +
                        R"(", "codigo": 2, "codigo_cte": "000000101", )"
                        R"("email": "des@a.com;rem@a.com;", "serie_cte": "001", "status": "N"})"),
              std::string::npos)
        << lido;
}

// One row per key while the mailer has not sent it; once sent, a new request queues again.
TEST_P(FilaEmailTest, UmaLinhaPendentePorChave) {
    EXPECT_TRUE(gravar("000101", "a@b.com"));
    // A repeated request reports success but adds no row and leaves the first list in place, as
    // the checks on nosso show.
    EXPECT_TRUE(gravar("000101", "outro@b.com"));
    std::vector<records::EmailPendente> pendentes = records::emailsPendentes(empresa_->banco());
    // Fatal on a wrong count, since the second element is read next.
    ASSERT_EQ(pendentes.size(), 2u);  // the demo's row and ours
    const records::EmailPendente nosso = pendentes[1];
    EXPECT_EQ(nosso.chave, chaveDe("000101"));
    EXPECT_EQ(nosso.destinatarios, "a@b.com");
    EXPECT_EQ(nosso.codigoCTe, "000000101");
    EXPECT_TRUE(records::emailPendente(empresa_->banco(), chaveDe("000101")));

    // Takes the row as read from the queue; afterwards the key no longer counts as pending, which
    // lets the same CT-e be queued again.
    records::marcarEmailEnviado(empresa_->banco(), nosso);
    EXPECT_FALSE(records::emailPendente(empresa_->banco(), chaveDe("000101")));
    pendentes = records::emailsPendentes(empresa_->banco());
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_NE(pendentes[0].chave, chaveDe("000101"));

    EXPECT_TRUE(gravar("000101", "outro@b.com"));
    const std::vector<LinhaFila> todas = linhas();
    // The demo row, the sent one and the new one: the sent row is kept as it was, not reused.
    ASSERT_EQ(todas.size(), 3u);
    EXPECT_EQ(todas[1].status, "S");
    EXPECT_EQ(todas[2].email, "outro@b.com");
    EXPECT_EQ(todas[2].status, "N");
}

TEST_P(FilaEmailTest, FalhaDoBancoEMostradaEOChamadorSegue) {
    // A list wider than the column is refused by the database.
    const std::string larga(700, 'x');
    if (empresa_->dbf()) {
        GTEST_SKIP() << "a tabela DBF corta o texto na largura da coluna";
    }
    // The failure comes back as false with one message on the screen, not as an exception, so the
    // caller can go on.
    EXPECT_FALSE(gravar("000101", larga.c_str()));
    ASSERT_EQ(tela_.erros.size(), 1u);
    // rfind with position 0 is a prefix test; the database's own text follows and differs between
    // back-ends.
    EXPECT_EQ(tela_.erros[0].rfind("Erro ao salvar o e-mail para o envio automático! Erro: ", 0),
              0u)
        << tela_.erros[0];
}

INSTANTIATE_TEST_SUITE_P(Bancos, FilaEmailTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
