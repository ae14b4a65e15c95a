// The records of an authorised CT-e on each back-end: the SICTEREG row and the SICRTC marks
// with their field formats, the last answer, the lot sequence, the kept numeric code and the
// authorisation date. DBF rows are read back by python3-dbf and the host's SIREGCTE.CDX by
// index_dump.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "db/dbf/byte_range_lock.h"
#include "db/dbf/dbf_backend.h"
#include "db/dbf/table.h"
#include "operations/data_autorizacao.h"
#include "records/banco/empresa_teste.h"
#include "records/codigo_numerico.h"
#include "records/proximo_lote.h"
#include "records/registro_autorizacao.h"
#include "records/retorno_autoridade.h"

namespace {

using operations_teste::Alvo;

// 35 SP, 2612, CNPJ, model 57, series 001, number 101, emission type 1, code 87654321, DV 5.
const std::string kChave = "35261212345678000190570010000001011876543215";

std::string semPadding(std::string texto) {
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

class RegistrosTest : public operations_teste::TesteEmpresa {
  protected:
    db::Banco tipo() const { return empresa_->tipo(); }
    bool dbf() const { return empresa_->dbf(); }

    std::unique_ptr<db::ResultSet> conhecimento(const char* numero) {
        auto linha = banco().select("SELECT * FROM SICRTC WHERE CODIGO_CRT = CAST(? AS VARCHAR(9))",
                                    {std::string(numero)});
        EXPECT_TRUE(linha->next());
        return linha;
    }
    std::unique_ptr<db::ResultSet> registro(const char* codigo) {
        auto linha =
            banco().select("SELECT * FROM SICTEREG WHERE CODIGO_CTE = CAST(? AS VARCHAR(9))",
                           {std::string(codigo)});
        EXPECT_TRUE(linha->next()) << codigo;
        return linha;
    }
};

struct CasoRegistro {
    const char* numero;
    const char* codigoCte;
    const char* mensagemDbf;
    const char* mensagemFirebird;
};

records::DadosAutorizacao autorizacao(const CasoRegistro& caso) {
    return {.chave = kChave,
            .recibo = "351000012345678",
            .carimboUsuario = "1412000103",
            .codigoUsuario = "000007",
            .serie = "001",
            .numero = caso.numero,
            .hora = "10:35:07",
            .data = "14/12/2026",
            .assinatura = "q8Tz3nVf0cM1r0bq5b2wXy7hJkA=",
            .mensagem = "Autorizado o uso do CT-e",
            .protocolo = "135260000000777"};
}

TEST_P(RegistrosTest, GravaSICTEREGComOsFormatosDeCadaBanco) {
    const CasoRegistro casos[] = {
        {"000101", "000000101", "Autorizado o uso do CT-e", "Autorizado o uso do CT-e"},
        // A complementary bill (SITUAC_CTE "T") is told apart on DBF only.
        {"000104", "000000104", "Autorizado o uso do CT-eCTE COMPLEMENTAR",
         "Autorizado o uso do CT-e"},
    };
    banco().execute("UPDATE SICRTC SET NO_REG = 57 WHERE CODIGO_CRT = '000101'");
    banco().execute("UPDATE SICRTC SET NO_REG = 58 WHERE CODIGO_CRT = '000104'");
    int registrosDbf = 1;  // the demo's authorised 000110
    for (const CasoRegistro& caso : casos) {
        SCOPED_TRACE(caso.numero);
        records::registrarAutorizacao(banco(), tipo(), autorizacao(caso));
        ++registrosDbf;

        auto marcado = conhecimento(caso.numero);
        EXPECT_EQ(marcado->text("SITUAC_CTE"), "A");
        EXPECT_EQ(marcado->text("CH_CTE"), kChave);

        auto linha = registro(caso.codigoCte);
        EXPECT_EQ(linha->integer("NO_REG"),
                  dbf() ? registrosDbf : (caso.numero[5] == '1' ? 57 : 58));
        EXPECT_EQ(semPadding(linha->text("SERIE_CTE")), "001");
        EXPECT_EQ(semPadding(linha->text("LOTE")), dbf() ? std::to_string(registrosDbf) : "10");
        EXPECT_EQ(semPadding(linha->text("CHAVE_CTE")), dbf() ? "876543215" : "187654321");
        EXPECT_EQ(semPadding(linha->text("CHAVE")), kChave);
        EXPECT_EQ(semPadding(linha->text("MENSAGEM")),
                  dbf() ? caso.mensagemDbf : caso.mensagemFirebird);
        EXPECT_EQ(semPadding(linha->text("RECIBO")), "351000012345678");
        EXPECT_EQ(semPadding(linha->text("PROT_CTE")), "135260000000777");
        EXPECT_EQ(semPadding(linha->text("ASSINAT")), "q8Tz3nVf0cM1r0bq5b2wXy7hJkA=");
        EXPECT_EQ(linha->date("DATA_AUTO"), (db::Date{2026, 12, 14}));
        EXPECT_EQ(semPadding(linha->text("HORA_AUTO")), "10:35:07");
        EXPECT_EQ(semPadding(linha->text("USUARIO")), dbf() ? "1412000103" : "000007");
        EXPECT_TRUE(records::registroDoCTe(banco(), caso.numero, "1").encontrado);
    }
    if (!dbf()) {
        return;
    }
    empresa_->fecharDbf();
    const std::string lido = operations_teste::lerComPython(empresa_->empresa() / "SICTEREG.DBF");
    EXPECT_NE(
        lido.find(R"("chave_cte": "876543215", "codigo_cte": "000000101", )"
                  R"("data_auto": "2026-12-14", "data_can": null, "hora_auto": "10:35:07", )"
                  R"("lote": "2", "mensagem": "Autorizado o uso do CT-e", "motivo": "", )"
                  R"("no_reg": 2, "prot_can": "", "prot_cte": "135260000000777", )"
                  R"("recibo": "351000012345678", "serie_cte": "001", "usuario": "1412000103"})"),
        std::string::npos)
        << lido;
    const std::string indice = "000000101001 2\n000000104001 3\n000000110001 1\n";
    EXPECT_EQ(operations_teste::indexDump(empresa_->empresa() / "SIREGCTE.CDX", "SIREGCTE"),
              indice);
    EXPECT_EQ(operations_teste::indexDump(empresa_->empresa() / "SICTEREG.CDX", "SIREGCTE"),
              indice);
}

TEST_P(RegistrosTest, DataImpossivelNaoGravaNada) {
    records::DadosAutorizacao dados = autorizacao({"000101", "000000101", "", ""});
    dados.data = "31/02/2026";
    EXPECT_THROW(records::registrarAutorizacao(banco(), tipo(), dados), std::invalid_argument);
    EXPECT_NE(conhecimento("000101")->text("SITUAC_CTE"), "A");
    EXPECT_FALSE(records::registroDoCTe(banco(), "000101", "001").encontrado);
}

TEST_P(RegistrosTest, UltimaRespostaFicaNoConhecimento) {
    struct Caso {
        const char* recibo;
        int codigo;
        const char* esperado;
    };
    for (const Caso& caso : {Caso{"351000000000001", 225, "225"}, Caso{"", 0, "0"}}) {
        records::gravarRetornoAutoridade(banco(), tipo(), "101", "001", caso.recibo, caso.codigo);
        auto linha = conhecimento("000101");
        EXPECT_EQ(semPadding(linha->text("CTE_CD_RET")), caso.esperado);
        EXPECT_EQ(semPadding(linha->text("CTE_RECIBO")), caso.recibo);
    }
    // Only the bill's row changes.
    EXPECT_EQ(semPadding(conhecimento("000102")->text("CTE_CD_RET")), "");
}

TEST_P(RegistrosTest, ProximoLoteSegueOMaiorNumero) {
    EXPECT_EQ(records::proximoLote(banco(), tipo()), "2");  // the demo's lot "1"
    for (const char* lote : {"9", "10"}) {
        banco().execute("INSERT INTO SICTEREG (CODIGO_CTE, SERIE_CTE, LOTE) VALUES (?, '001', ?)",
                        {std::string("00000090") + lote[0], std::string(lote)});
    }
    // Compared as numbers: "9" sorts after "10" as text.
    EXPECT_EQ(records::proximoLote(banco(), tipo()), "11");
    banco().execute("DELETE FROM SICTEREG");
    EXPECT_EQ(records::proximoLote(banco(), tipo()), dbf() ? "1" : "10");
}

TEST_P(RegistrosTest, CodigoNumericoGuardadoEntreTransmissoes) {
    int gerados = 0;
    const auto novoCodigo = [&gerados] {
        ++gerados;
        return std::string("2468") + std::to_string(1357 + gerados);
    };
    const auto primeiro =
        records::codigoNumerico(banco(), tipo(), "000101", "001", "1", novoCodigo);
    ASSERT_TRUE(primeiro.has_value());
    EXPECT_EQ(*primeiro, "24681358");
    EXPECT_EQ(semPadding(conhecimento("000101")->text("CHAVE_CTE")), "124681358");
    // A retransmission after a rejection keeps the code, and so the access key.
    const auto segundo = records::codigoNumerico(banco(), tipo(), "000101", "001", "1", novoCodigo);
    EXPECT_EQ(segundo, primeiro);
    EXPECT_EQ(gerados, 1);
    // The demo's authorised bill already holds one.
    EXPECT_EQ(records::codigoNumerico(banco(), tipo(), "000110", "001", "1", novoCodigo)
                  .value_or("?")
                  .size(),
              8u);
    EXPECT_EQ(gerados, 1);
    EXPECT_FALSE(
        records::codigoNumerico(banco(), tipo(), "999999", "001", "1", novoCodigo).has_value());
    EXPECT_EQ(gerados, 1);
}

TEST_P(RegistrosTest, DataDaAutorizacaoSoComORecibo104) {
    struct Caso {
        int codigoStatus;
        db::Date data;
        const char* hora;
    };
    const platform::TDateTime recebido = platform::encodeDateTime({2026, 12, 11, 8, 5, 9, 0});
    for (const Caso& caso :
         {Caso{105, {2026, 12, 10}, "10:42:17"}, Caso{104, {2026, 12, 11}, "08:05:09"}}) {
        std::string consultado;
        operations::pegaDataCTE(banco(), "000110", "1", "351000098765432",
                                [&](std::string_view recibo) {
                                    consultado = recibo;
                                    return operations::RespostaRecibo{caso.codigoStatus, recebido};
                                });
        EXPECT_EQ(consultado, "351000098765432");
        auto linha = registro("000000110");
        EXPECT_EQ(linha->date("DATA_AUTO"), caso.data);
        EXPECT_EQ(semPadding(linha->text("HORA_AUTO")), caso.hora);
    }
}

TEST_P(RegistrosTest, NovaAutorizacaoDoMesmoConhecimentoAtualizaSuaLinha) {
    records::DadosAutorizacao dados = autorizacao({"000101", "000000101", "", ""});
    records::registrarAutorizacao(banco(), tipo(), dados);
    const std::int64_t numero = registro("000000101")->integer("NO_REG");
    const std::string lote = registro("000000101")->text("LOTE");
    dados.protocolo = "135260000000888";
    dados.hora = "11:00:00";
    records::registrarAutorizacao(banco(), tipo(), dados);
    auto linhas = banco().select(
        "SELECT COUNT(*) AS N FROM SICTEREG WHERE CODIGO_CTE = '000000101' AND SERIE_CTE = '001'");
    ASSERT_TRUE(linhas->next());
    EXPECT_EQ(linhas->integer("N"), 1);
    auto linha = registro("000000101");
    EXPECT_EQ(semPadding(linha->text("PROT_CTE")), "135260000000888");
    EXPECT_EQ(semPadding(linha->text("HORA_AUTO")), "11:00:00");
    EXPECT_EQ(linha->integer("NO_REG"), numero);
    EXPECT_EQ(linha->text("LOTE"), lote);
}

// Forwards to the company's database, refusing the SICTEREG row as a full disk would.
class BancoSemRegistro final : public db::Backend {
  public:
    explicit BancoSemRegistro(db::Backend& banco) : banco_(banco) {}
    std::unique_ptr<db::ResultSet> select(std::string_view sql,
                                          const std::vector<db::Value>& parametros) override {
        return banco_.select(sql, parametros);
    }
    std::int64_t execute(std::string_view sql, const std::vector<db::Value>& parametros) override {
        if (sql.find("SICTEREG") != std::string_view::npos) {
            throw db::Error("Disco cheio.");
        }
        return banco_.execute(sql, parametros);
    }
    std::unique_ptr<db::TableCursor> openTable(std::string_view tabela) override {
        return banco_.openTable(tabela);
    }

  private:
    db::Backend& banco_;
};

TEST_P(RegistrosTest, SemALinhaDoRegistroOConhecimentoNaoFicaAutorizado) {
    BancoSemRegistro semRegistro(banco());
    EXPECT_THROW(records::registrarAutorizacao(semRegistro, tipo(),
                                               autorizacao({"000101", "000000101", "", ""})),
                 db::Error);
    // Left as it was, a retry records it whole; marked "A" it never would be.
    EXPECT_NE(semPadding(conhecimento("000101")->text("SITUAC_CTE")), "A");
}

// Two runs recording different bills at once (DBF): each row numbered inside the table's append
// lock, so no two share NO_REG or LOTE.
TEST_P(RegistrosTest, RegistrosSimultaneosTemNumerosDistintos) {
    if (!dbf()) {
        GTEST_SKIP() << "numeração do DBF";
    }
    constexpr int kPorProcesso = 15;
    const auto pasta = empresa_->empresa();
    pid_t filhos[2];
    for (int p = 0; p < 2; ++p) {
        filhos[p] = ::fork();
        if (filhos[p] == 0) {
            try {
                db::dbf::DbfBackend proprio(db::dbf::DbfFolders{pasta, pasta.parent_path()});
                for (int i = 0; i < kPorProcesso; ++i) {
                    const std::string numero = std::to_string(200000 + p * 1000 + i);
                    records::registrarAutorizacao(proprio, db::Banco::Dbf,
                                                  autorizacao({numero.c_str(), "", "", ""}));
                }
                ::_exit(0);
            } catch (const std::exception& falha) {
                std::fprintf(stderr, "processo %d: %s\n", p, falha.what());
                ::_exit(1);
            }
        }
    }
    for (const pid_t filho : filhos) {
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    }
    auto linhas = banco().select(
        "SELECT COUNT(*) AS N, COUNT(DISTINCT NO_REG) AS REGISTROS, COUNT(DISTINCT LOTE) AS LOTES "
        "FROM SICTEREG");
    ASSERT_TRUE(linhas->next());
    EXPECT_EQ(linhas->integer("N"), 1 + 2 * kPorProcesso);
    EXPECT_EQ(linhas->integer("REGISTROS"), linhas->integer("N"));
    EXPECT_EQ(linhas->integer("LOTES"), linhas->integer("N"));
}

// The bill's SICRTC row held by the host for longer than a plain write waits (5 s): the
// recording waits for it instead of losing the authorisation.
TEST_P(RegistrosTest, RegistroEsperaOConhecimentoPresoPeloSistemaAlemDe5Segundos) {
    if (!dbf()) {
        GTEST_SKIP() << "bloqueios do DBF";
    }
    const auto tabela = empresa_->empresa() / "SICRTC.DBF";
    std::uint32_t linha = 0;
    {
        const auto sicrtc = db::dbf::Table::open(tabela, db::dbf::OpenMode::ReadOnly);
        for (std::uint32_t r = 1; r <= sicrtc.recordCount() && linha == 0; ++r) {
            if (sicrtc.readRecord(r).text("CODIGO_CRT").rfind("000101", 0) == 0) {
                linha = r;
            }
        }
    }
    ASSERT_NE(linha, 0u);
    int pronto[2];
    ASSERT_EQ(::pipe(pronto), 0);
    const pid_t sistema = ::fork();
    if (sistema == 0) {
        const int arquivo = ::open(tabela.c_str(), O_RDWR);
        struct flock trava {};
        trava.l_type = F_WRLCK;
        trava.l_whence = SEEK_SET;
        trava.l_start = static_cast<off_t>(db::dbf::recordLockOffset(linha));
        trava.l_len = 1;
        const bool preso = ::fcntl(arquivo, F_SETLK, &trava) == 0;
        (void)!::write(pronto[1], preso ? "s" : "n", 1);
        ::sleep(6);
        ::_exit(0);
    }
    char resposta = 0;
    ASSERT_EQ(::read(pronto[0], &resposta, 1), 1);
    ASSERT_EQ(resposta, 's');
    EXPECT_NO_THROW(records::registrarAutorizacao(banco(), tipo(),
                                                  autorizacao({"000101", "000000101", "", ""})));
    ::waitpid(sistema, nullptr, 0);
    EXPECT_EQ(semPadding(conhecimento("000101")->text("SITUAC_CTE")), "A");
    ::close(pronto[0]);
    ::close(pronto[1]);
}

TEST(ReciboRegistrado, SoO318ViraO351) {
    struct Caso {
        const char* recebido;
        const char* gravado;
    };
    for (const Caso& caso :
         {Caso{"318000012345678", "351000012345678"}, Caso{"310000012345678", "310000012345678"},
          Caso{"351318000000000", "351318000000000"}, Caso{"31", "31"}, Caso{"", ""}}) {
        EXPECT_EQ(records::reciboRegistrado(caso.recebido), caso.gravado);
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, RegistrosTest,
                         ::testing::ValuesIn(operations_teste::todosOsAlvos()),
                         [](const auto& alvo) { return demo_testing::nomeDoAlvo(alvo.param); });

}  // namespace
