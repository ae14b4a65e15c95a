// The authorisation taken from a saved processed XML, on each back-end: the registration row
// added or completed, the bill marked only once its registration is written, and a refused
// write reported with the bill left as it was. DBF rows are read back by python3-dbf and the
// SICTEREG index by index_dump.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "records/autorizacao_protocolo.h"
#include "records/banco/empresa_teste.h"

namespace {

// 35 SP, 2612, CNPJ, model 57, series 001, number 101, emission type 1, code 87654321, DV 5.
const std::string kChave = "35261212345678000190570010000001011876543215";

// The company database, refusing the statements that start with `recusada`.
class BancoQueRecusa final : public db::Backend {
  public:
    BancoQueRecusa(db::Backend& banco, std::string recusada)
        : banco_(banco), recusada_(std::move(recusada)) {}

    std::unique_ptr<db::ResultSet> select(std::string_view sql,
                                          const std::vector<db::Value>& parametros) override {
        return banco_.select(sql, parametros);
    }
    std::int64_t execute(std::string_view sql, const std::vector<db::Value>& parametros) override {
        if (!recusada_.empty() && sql.starts_with(recusada_)) {
            throw db::Error("gravação recusada");
        }
        return banco_.execute(sql, parametros);
    }
    std::unique_ptr<db::TableCursor> openTable(std::string_view tabela) override {
        return banco_.openTable(tabela);
    }

  private:
    db::Backend& banco_;
    std::string recusada_;
};

class AutorizacaoProtocoloTest : public operations_teste::TesteEmpresa {
  protected:
    records::RegistroProtocolo registrar(const std::string& numero,
                                         const std::string& recusada = {}) {
        BancoQueRecusa banco(this->banco(), recusada);
        return records::registrarProtocoloSalvo(
            banco, empresa_->tipo(), numero, "001",
            {.chave = kChave,
             .protocolo = "135260000012345",
             .motivo = "Autorizado o uso do CT-e",
             .assinatura = "q1w2e3r4t5y6u7i8o9p0a1s2d3f=",
             .recebimento = platform::encodeDateTime(
                 {.year = 2026, .month = 12, .day = 11, .hour = 14, .minute = 5, .second = 9})});
    }

    std::string valor(const std::string& sql, const std::string& chave, const char* coluna) {
        auto linha = banco().select(sql, {chave});
        if (!linha->next()) {
            return "(sem linha)";
        }
        std::string texto = linha->text(coluna);
        texto.erase(texto.find_last_not_of(' ') + 1);
        return texto;
    }
    std::string situacao(const std::string& numero) {
        return valor("SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = CAST(? AS VARCHAR(9))",
                     numero, "SITUAC_CTE");
    }
    std::string registro(const std::string& codigo, const char* coluna) {
        return valor(std::string("SELECT ") + coluna +
                         " FROM SICTEREG WHERE CODIGO_CTE = CAST(? AS VARCHAR(9))",
                     codigo, coluna);
    }
};

TEST_P(AutorizacaoProtocoloTest, SemRegistroAcrescentaALinhaEMarcaOConhecimento) {
    const auto resultado = registrar("000101");
    ASSERT_TRUE(resultado.gravado) << resultado.erro;
    EXPECT_TRUE(resultado.registroNovo);
    EXPECT_EQ(situacao("000101"), "A");
    EXPECT_EQ(registro("000000101", "SERIE_CTE"), "001");
    EXPECT_EQ(registro("000000101", "LOTE"), "10");
    EXPECT_EQ(registro("000000101", "CHAVE_CTE"), "187654321");
    EXPECT_EQ(registro("000000101", "CHAVE"), kChave);
    EXPECT_EQ(registro("000000101", "PROT_CTE"), "135260000012345");
    EXPECT_EQ(registro("000000101", "HORA_AUTO"), "14:05:09");
    auto data = banco().select("SELECT DATA_AUTO FROM SICTEREG WHERE CODIGO_CTE = '000000101'");
    ASSERT_TRUE(data->next());
    EXPECT_EQ(data->date("DATA_AUTO"), (db::Date{2026, 12, 11}));
    if (empresa_->dbf()) {
        empresa_->fecharDbf();
        const std::string lido =
            operations_teste::lerComPython(empresa_->empresa() / "SICTEREG.DBF");
        EXPECT_NE(lido.find("\"chave\": \"" + kChave + "\""), std::string::npos) << lido;
        EXPECT_NE(lido.find("\"data_auto\": \"2026-12-11\""), std::string::npos) << lido;
        EXPECT_NE(operations_teste::indexDump(empresa_->empresa() / "SICTEREG.CDX", "SIREGCTE")
                      .find("000000101001 "),
                  std::string::npos);
    }
}

TEST_P(AutorizacaoProtocoloTest, RegistroExistenteEhCompletado) {
    banco().execute("UPDATE SICRTC SET SITUAC_CTE = '' WHERE CODIGO_CRT = '000110'");
    const std::string numeroRegistro = registro("000000110", "NO_REG");
    const auto resultado = registrar("000110");
    ASSERT_TRUE(resultado.gravado) << resultado.erro;
    EXPECT_FALSE(resultado.registroNovo);
    EXPECT_EQ(situacao("000110"), "A");
    EXPECT_EQ(registro("000000110", "NO_REG"), numeroRegistro);
    EXPECT_EQ(registro("000000110", "PROT_CTE"), "135260000012345");
    EXPECT_EQ(registro("000000110", "ASSINAT"), "q1w2e3r4t5y6u7i8o9p0a1s2d3f=");
    EXPECT_EQ(registro("000000110", "LOTE"), "10");
}

// The bill is marked only after its registration is written.
TEST_P(AutorizacaoProtocoloTest, GravacaoRecusadaNaoMarcaOConhecimento) {
    struct Caso {
        const char* numero;
        const char* recusada;
        const char* erro;
    };
    const Caso casos[] = {
        {"000101", "INSERT INTO SICTEREG", "Erro ao salvar a autorização do CT-e! Erro: "},
        {"000110", "UPDATE SICTEREG", "Erro ao atualizar a autorização do CT-e! Erro: "},
    };
    banco().execute("UPDATE SICRTC SET SITUAC_CTE = '' WHERE CODIGO_CRT = '000110'");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.recusada);
        const auto resultado = registrar(caso.numero, caso.recusada);
        EXPECT_FALSE(resultado.gravado);
        EXPECT_EQ(resultado.erro, std::string(caso.erro) + "gravação recusada");
        EXPECT_EQ(situacao(caso.numero), "");
    }
    EXPECT_EQ(registro("000000101", "CHAVE"), "(sem linha)");
}

INSTANTIATE_TEST_SUITE_P(Bancos, AutorizacaoProtocoloTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()));

}  // namespace
