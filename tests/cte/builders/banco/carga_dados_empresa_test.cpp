// The emitter's load on both back-ends and the CT-e OS checks, on the demo company with the
// one field each case changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cte/builders/carga_dados_empresa.h"
#include "cte/builders/verificacao_cte_os.h"
#include "tools/empresa_demo/banco_demo.h"

namespace {

using db::Banco;
using demo_testing::Alvo;

// Dbf maps to itself and each other target counts as Firebird, so the embedded and the server
// targets run the same load path and differ only in the database behind it.
Banco tipoDe(Alvo alvo) {
    return alvo == Alvo::Dbf ? Banco::Dbf : Banco::Firebird;
}

// Each parameterised test gets its own fixture object, hence its own demo company and its own log.
// Changes made by one test are not seen by the next, but the cases looped over inside one test
// share the same database.
class CargaDadosEmpresa : public ::testing::TestWithParam<Alvo> {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so demo_ stays empty when a target cannot run
        // here. GoogleTest then leaves the test body out, which is what keeps banco() from being
        // called on the empty optional.
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
        demo_.emplace(GetParam());
    }
    // Dereferences demo_, so it may be called only after SetUp has got as far as emplace.
    db::Backend& banco() { return demo_->banco(); }
    // Runs the load under test with the back-end kind that matches the parameter. The callback
    // appends to tempo_ and nothing clears it, so a test that calls this twice finds the lines of
    // both loads in the log.
    cte::builders::CargaEmpresa carregar() {
        return cte::builders::carregaDadosEmpresa(
            banco(), tipoDe(GetParam()),
            [this](const std::string& linha) { tempo_.push_back(linha); });
    }

    // Optional because the demo may only be built after the skip check in SetUp; a plain member
    // would be built for a target that cannot run.
    std::optional<demo_testing::BancoDemo> demo_;
    std::vector<std::string> tempo_;
};

TEST_P(CargaDadosEmpresa, EmpresaDemoCarregaSemErros) {
    const cte::builders::CargaEmpresa carga = carregar();
    EXPECT_EQ(carga.ErrosCadastro, "");
    EXPECT_EQ(carga.dados.CodigoMunicipioEmitente, "3509502");
    // The rate comes from the IMPCP row with code 1050113, the same row and value that the
    // missing-rate case further down deletes and puts back.
    EXPECT_DOUBLE_EQ(carga.dados.AliquotaIBPT, 12.45);
    EXPECT_EQ(carga.dados.VersaoLayout, "3");  // on Firebird as well: layout 2.00 is gone
    // substr counts bytes, not letters: in UTF-8 "RUA BAR" takes 7 and the accented letter 2,
    // which makes the 9 asked for. Cutting at 8 would split that letter in half.
    EXPECT_EQ(carga.dados.ENDERECO.substr(0, 9), "RUA BARÃ");
    EXPECT_EQ(carga.dados.EmpTipoCST.substr(0, 1), "3");
    const bool dbf = GetParam() == Alvo::Dbf;
    // Only the DBF load reads the trade name and the CT-e OS registrations.
    EXPECT_EQ(carga.dados.N_FANTASIA.empty(), !dbf);
    // Both checks work in two directions: on DBF the field must be filled, on Firebird it must be
    // empty.
    EXPECT_EQ(carga.dados.NREST_EMP.empty(), !dbf);
    const std::vector<std::string> linhasDbf = {
        "Início: inicializando variáveis globais DADOSSIS=",
        "Fim: inicializando variáveis globais DADOSSIS",
        "Início: inicializando variável Código Município SICEP",
        "Fim: inicializando variável Código Município SICEP",
        "Início: Buscando o imposto relativo ao Serviço de Transporte (IBPT).",
        "Fim: Buscando o imposto relativo ao Serviço de Transporte (IBPT).",
    };
    // The whole log is compared, so the order of the three start and end pairs counts. On Firebird
    // the expected list is empty: that load must not call the callback at all.
    EXPECT_EQ(tempo_, dbf ? linhasDbf : std::vector<std::string>{});
}

// One change to the demo company with the statements that reverse it. The cases run one after
// another on the same database, so a change left in place would show up in the next case's errors.
struct Alteracao {
    const char* nome;
    std::vector<const char*> comandos;  // statements with no parameter
    std::vector<const char*> desfazer;  // back to the demo's rows for the next case
    // The exact expected text, line breaks included. An empty text has a second effect: the loop
    // then also expects the tax rate to be zero.
    const char* erros;
};

// A missing or wrong field must be reported as an emitter block in ErrosCadastro while the load
// still returns normally.
TEST_P(CargaDadosEmpresa, CampoFaltandoViraBlocoEmitente) {
    // The second case blanks two fields and expects two blocks, the SICEP one before the state
    // one, so the texts are added one after the other. Its comment applies to the checks inside
    // one block: a blank postal code gives the SICEP text alone.
    const Alteracao casos[] = {
        {"numero",
         {"UPDATE DADOSSIS SET NUMERO = ''"},
         {"UPDATE DADOSSIS SET NUMERO = '1481'"},
         "<EMITENTE>\r\n    Nº do Endereço inválido\r\n"},
        // Only the last failing check is told; the blank postal code is not in SICEP either.
        {"cep e uf",
         {"UPDATE DADOSSIS SET CEP = ''", "UPDATE DADOSSIS SET UF = ''"},
         {"UPDATE DADOSSIS SET CEP = '13010-100'", "UPDATE DADOSSIS SET UF = 'SP'"},
         "<EMITENTE>\r\n    Código Município Inválido (SICEP)\r\n"
         "<EMITENTE>\r\n    Estado inválido\r\n"},
        {"cep fora do SICEP",
         {"UPDATE DADOSSIS SET CEP = '55555-000'"},
         {"UPDATE DADOSSIS SET CEP = '13010-100'"},
         "<EMITENTE>\r\n    Código Município Inválido (SICEP)\r\n"},
        {"sem aliquota do IBPT: zero, sem erro",
         {"DELETE FROM IMPCP WHERE CODIGO = '1050113'"},
         {"INSERT INTO IMPCP (CODIGO, ALIQNAC) VALUES ('1050113', 12.45)"},
         ""},
    };
    for (const Alteracao& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* comando : caso.comandos) {
            banco().execute(comando);
        }
        const cte::builders::CargaEmpresa carga = carregar();
        EXPECT_EQ(carga.ErrosCadastro, caso.erros);
        // Only the missing-rate case expects no error text. A new case without errors would also
        // be held to a rate of zero, so give it its own check if it keeps the rate.
        if (std::string(caso.erros).empty()) {
            EXPECT_EQ(carga.dados.AliquotaIBPT, 0.0);
        }
        // The checks above are EXPECT, not ASSERT, so the undo statements still run after a
        // mismatch and the following cases start from the demo's own rows.
        for (const char* comando : caso.desfazer) {
            banco().execute(comando);
        }
        // Loads once more to prove that the undo worked. Without this, a wrong undo statement
        // would surface as a puzzling failure in the next case.
        EXPECT_EQ(carregar().ErrosCadastro, "") << "a empresa demo não voltou ao que era";
    }
}

// Stands outside the fixture because it deletes table files, which only the DBF target has. It
// builds its own demo, so the damage ends with the test.
TEST(CargaDadosEmpresaDbf, FalhaDoIBPTSubstituiOsErros) {
    demo_testing::BancoDemo demo(Alvo::Dbf);
    demo.banco().execute("UPDATE DADOSSIS SET NUMERO = ''");
    // With the table gone the rate lookup itself fails. That differs from the case above, where
    // the table is there but the row is not, and the load reports a zero rate without an error.
    std::filesystem::remove(demo.pasta() / "QV" / "IMPCP.DBF");
    std::filesystem::remove(demo.pasta() / "QV" / "IMPCP.CDX");
    // The empty last argument stands for no callback, so the load must also work when nobody
    // collects the log lines.
    const cte::builders::CargaEmpresa carga =
        cte::builders::carregaDadosEmpresa(demo.banco(), Banco::Dbf, {});
    const std::string prefixo = "Erro ao selecionar o Imposto de Serviço de Transporte (IBPT).\r";
    // ASSERT rather than EXPECT because the next check subtracts fim.size() from the text's size.
    // The prefix takes 63 bytes and the ending 44, so once the prefix is there the subtraction
    // cannot wrap below zero.
    ASSERT_EQ(carga.ErrosCadastro.substr(0, prefixo.size()), prefixo);
    // The emitter check still runs after it and adds its block.
    const std::string fim = "<EMITENTE>\r\n    Nº do Endereço inválido\r\n";
    EXPECT_EQ(carga.ErrosCadastro.substr(carga.ErrosCadastro.size() - fim.size()), fim);
    // Strictly greater, since the failure's own text must stand between the fixed beginning and
    // the emitter block.
    EXPECT_GT(carga.ErrosCadastro.size(), prefixo.size() + fim.size()) << "sem o texto da falha";
}

INSTANTIATE_TEST_SUITE_P(Bancos, CargaDadosEmpresa,
                         ::testing::Values(Alvo::Dbf, Alvo::FirebirdEmbutido,
                                           Alvo::FirebirdServidor),
                         [](const ::testing::TestParamInfo<Alvo>& alvo) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores.
                             return demo_testing::nomeDoAlvo(alvo.param);
                         });

// The bill's row as the checks read it.
class LinhaFixa final : public db::ResultSet {
  public:
    explicit LinhaFixa(std::map<std::string, std::string> valores) : valores_(std::move(valores)) {}
    // The row counts as current from the start, so the checks must read it without advancing; code
    // that called next() first would see no row.
    bool next() override { return false; }
    bool isNull(std::string_view) const override { return false; }
    std::string text(std::string_view coluna) const override {
        // The lookup is case-sensitive, and at() throws std::out_of_range for a column the case
        // did not supply. A check that starts to read another column therefore fails the test
        // instead of getting an empty text.
        return valores_.at(std::string(coluna));
    }
    std::int64_t integer(std::string_view) const override { return 0; }
    double real(std::string_view) const override { return 0; }
    std::optional<db::Date> date(std::string_view) const override { return std::nullopt; }
    std::vector<std::string> columns() const override { return {}; }

  private:
    std::map<std::string, std::string> valores_;
};

// Numbers of exactly the accepted lengths, 25 and 12. The failing cases cut the first digit with
// substr(1), giving 24 and 11, so the length is the only thing wrong with them.
const std::string k25 = "3500000000000000000012345";
const std::string k12 = "350012345678";

// The registrations are std::string because some cases build them with substr; the literal fields
// stay plain pointers.
struct CasoCTeOS {
    const char* nome;
    const char* cepOrigem;
    const char* cepDestino;
    std::string tafEmpresa, registroEmpresa, tafTransportador, registroTransportador;
    const char* ufOrigem;
    const char* ufDestino;
    bool interestadual;
    // Compared as a whole list: the number of warnings and their order both matter, and an empty
    // list means that nothing may be reported.
    std::vector<std::string> avisos;
};

// The message texts are compared character for character, including the lone space between the
// first two line breaks.
const std::string kEmpresaSemTafNemRegistro =
    "Favor informar o TAF ou Número do registro estadual da empresa.\r\n \r\n"
    "Dados da Empresa > Aba Diversos (F8) > Configurações CTRC\r\n\r\n"
    "Campo obrigatório para emissão do CTe OS.";
const std::string kRegistroEmpresaCurto =
    "Favor verificar se o registro estadual da empresa esta correto.\r\n \r\n"
    "Dados da Empresa > Aba Diversos (F8) > Configurações CTRC\r\n\r\n"
    "Campo obrigatório, deve ter 25 caracteres.";
const std::string kTransportadorSemTafNemRegistro =
    "Favor informar o TAF ou Número do registro estadual do Transportador.\r\n \r\n"
    "Cadastro Transportador > Aba Complemento (F5) > Campo: No TAF ou Número do registro "
    "estadual. \r\n\r\nCampo obrigatório para emissão do CTe OS.";
const std::string kTafTransportadorCurta =
    "Favor verificar se a TAF do Transportador esta correta.\r\n \r\n"
    "Cadastro Transportador > Aba Complemento (F5) > Campo: No TAF. \r\n\r\n"
    "Campo obrigatório, deve ter 12 caracteres.";
const std::string kRegistroTransportadorCurto =
    "Favor verificar se o registro estadual do Transportador esta correto.\r\n \r\n"
    "Cadastro Transportador > Aba Complemento (F5) > Campo: Número do registro estadual. "
    "\r\n\r\nCampo obrigatório, deve ter 25 caracteres.";

// Each case starts from valid data and spoils one thing, or one pair in the last. The demo
// database is only queried for postal codes, so it is shared without any undo.
TEST(VerificacaoCTeOS, CepsERegistros) {
    demo_testing::BancoDemo demo(Alvo::Dbf);
    // Blanks count as missing, and one of the two company numbers is enough: with no TAF and a
    // 24-character registration, only the length warning appears. The postal code is quoted by its
    // first five digits, 55555 for 55555-000. A side that is not found has an empty state, and the
    // trip then still counts as interstate.
    const CasoCTeOS casos[] = {
        {"tudo certo, interestadual",
         "13010-100",
         "80010-000",
         k12,
         k25,
         k12,
         k25,
         "SP",
         "PR",
         true,
         {}},
        {"mesmo estado", "13010-100", "01310-000", k12, k25, k12, k25, "SP", "SP", false, {}},
        {"origem fora do SICEP",
         "55555-000",
         "80010-000",
         k12,
         k25,
         k12,
         k25,
         "",
         "PR",
         true,
         {"Não foi possível localizar o cep de origem (55555) na tabela de cep's ."}},
        {"destino fora do SICEP",
         "13010-100",
         "",
         k12,
         k25,
         k12,
         k25,
         "SP",
         "",
         true,
         {"Não foi possível localizar o cep de destino () na tabela de cep's ."}},
        {"empresa sem TAF nem registro",
         "13010-100",
         "80010-000",
         "  ",
         "",
         k12,
         k25,
         "SP",
         "PR",
         true,
         {kEmpresaSemTafNemRegistro}},
        {"registro da empresa com 24",
         "13010-100",
         "80010-000",
         "",
         k25.substr(1),
         k12,
         k25,
         "SP",
         "PR",
         true,
         {kRegistroEmpresaCurto}},
        {"transportador sem TAF nem registro",
         "13010-100",
         "80010-000",
         k12,
         k25,
         " ",
         " ",
         "SP",
         "PR",
         true,
         {kTransportadorSemTafNemRegistro}},
        {"TAF de 11 e registro de 24",
         "13010-100",
         "80010-000",
         k12,
         k25,
         k12.substr(1),
         k25.substr(1),
         "SP",
         "PR",
         true,
         {kTafTransportadorCurta, kRegistroTransportadorCurto}},
    };
    for (const CasoCTeOS& caso : casos) {
        SCOPED_TRACE(caso.nome);
        cte::builders::DadosEmpresa empresa;
        empresa.TAF_EMP = caso.tafEmpresa;
        empresa.NREST_EMP = caso.registroEmpresa;
        const LinhaFixa linha({{"CEP_ORIG", caso.cepOrigem},
                               {"CEP_DEST", caso.cepDestino},
                               {"TAF_TRA", caso.tafTransportador},
                               {"NREST_TRA", caso.registroTransportador}});
        std::vector<std::string> tempo;
        const cte::builders::VerificacaoCTeOS verificacao = cte::builders::verificaCTeOS(
            demo.banco(), empresa, linha, [&](const std::string& t) { tempo.push_back(t); });
        // Only the first two characters are compared. For a postal code that was not found the
        // text is empty, and substr(0, 2) on an empty string is valid and gives an empty string.
        EXPECT_EQ(verificacao.percurso.UFOrigem.substr(0, 2), caso.ufOrigem);
        EXPECT_EQ(verificacao.percurso.UFDestino.substr(0, 2), caso.ufDestino);
        EXPECT_EQ(verificacao.percurso.Interestadual, caso.interestadual);
        EXPECT_EQ(verificacao.avisos, caso.avisos);
        // The same pair of lines is expected whether or not there are warnings, so an unknown
        // postal code must not end the check before its closing line.
        EXPECT_EQ(tempo, (std::vector<std::string>{"Início: Verifica SICEP cep de origem e destino",
                                                   "Fim: Verifica SICEP cep de origem e destino"}));
    }
}

}  // namespace
