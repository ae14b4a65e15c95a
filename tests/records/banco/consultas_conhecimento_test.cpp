// The bill-of-lading query and the builders' look-ups on every back-end holding the demo
// company, plus a few rows of our own for the fall-backs: the same columns and values on DBF
// and Firebird, the party substitutes, and values from outside that never change a statement.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/consultas_conhecimento.h"
#include "tools/empresa_demo/banco_demo.h"

namespace {

using db::Banco;
using demo_testing::Alvo;

// Parties, carriers and bills that the fall-backs need. An absent value is NULL: Firebird
// keeps it, the DBF table stores blanks, and both must read the same.
void acrescentaCasosDeBorda(db::Backend& banco) {
    // A default-built Value stands for NULL, which is not the same as the blank texts used for
    // client 900002.
    const db::Value nulo;
    const auto texto = [](const char* valor) { return db::Value(std::string(valor)); };
    // Three states of the party documents: CNPJ missing but CPF present, everything blank, and
    // everything filled in. SubstitutosDasPartesEDoTipoDeUnidade expects a different outcome for
    // each, so changing a row here changes its table too.
    const std::vector<std::vector<db::Value>> clientes = {
        // code, name, CGC_CLI, CPF_CLI, INSEST_CLI
        {texto("900001"), texto("SEM CNPJ NULO"), nulo, texto("12345678909"), nulo},
        {texto("900002"), texto("TUDO EM BRANCO"), texto("   "), texto(""), texto("  ")},
        {texto("900003"), texto("COM CNPJ E IE"), texto("11222333000181"), texto("98765432100"),
         texto("110042490114")},
    };
    for (const auto& cliente : clientes) {
        banco.execute(
            "INSERT INTO CLIENTES (CODIGO_CLI, NOME_CLI, CGC_CLI, CPF_CLI, INSEST_CLI) "
            "VALUES (?, ?, ?, ?, ?)",
            cliente);
    }
    // This carrier has neither unit type nor registration. Bill 900001 reaches it through
    // COD_TRANS and ReboquePorPlaca through its plate, ZZZ-0001.
    banco.execute(
        "INSERT INTO SIESTTRA (CODIGO_TRA, NOME_TRA, TP_UN_TRA, INSC_TRA, PLACA_TRA) "
        "VALUES (?, ?, ?, ?, ?)",
        {texto("900001"), texto("SEM TIPO DE UNIDADE"), nulo, nulo, texto("ZZZ-0001")});
    banco.execute("INSERT INTO SIESTTRA (CODIGO_TRA, NOME_TRA, TP_UN_TRA) VALUES (?, ?, ?)",
                  {texto("900002"), texto("REBOQUE"), texto("2")});
    // 900001: stored series " 1", a delivery point that names no client, model left blank.
    banco.execute(
        "INSERT INTO SICRTC (CODIGO_CRT, SERIE_CRT, REMETENTE, DESTINATA, CONSIGNA, CODCLI_ENT, "
        "COD_TRANS, MOD_FRE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {texto("900001"), texto(" 1"), texto("900001"), texto("900002"), texto("900003"),
         texto("999999"), texto("900001"), nulo});
    // Series "001" keeps this bill out of the batch range 900001 to 900002 when that is asked for
    // with series "1".
    banco.execute(
        "INSERT INTO SICRTC (CODIGO_CRT, SERIE_CRT, REMETENTE, DESTINATA, COD_TRANS, MOD_FRE) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {texto("900002"), texto("001"), texto("900003"), texto("900001"), texto("900002"),
         texto("57")});
}

// Built on first use and shared by the tests of the suite, unlike the fresh company per test in
// empresa_teste.h. TearDownTestSuite calls esquecer on it at the end.
demo_testing::BancosDemo& bancos() {
    static demo_testing::BancosDemo todos;
    return todos;
}

// Hands out the database of one target with the edge rows already in it. The tests share it, so
// they should only read: a row changed by one would be seen by those that follow.
db::Backend& bancoCom(Alvo alvo) {
    static std::map<Alvo, bool> preparado;
    db::Backend& banco = bancos().para(alvo).banco();
    // The map yields false for a target not seen before, so the rows go in on the first request
    // only. The flag is set after the inserts, so if one throws the target is not marked as ready.
    if (!preparado[alvo]) {
        acrescentaCasosDeBorda(banco);
        preparado[alvo] = true;
    }
    return banco;
}

// The embedded and the server targets are both Firebird to the queries that need to know the kind
// of database.
Banco tipoDe(Alvo alvo) {
    return alvo == Alvo::Dbf ? Banco::Dbf : Banco::Firebird;
}

std::string semBrancosFinais(std::string texto) {
    // For "AB  " the last non-blank is at 1, so erasing starts at 2. For a text of blanks only, or
    // an empty one, the search gives npos, and npos + 1 wraps to 0, which clears the whole text.
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

struct Conhecimento {
    std::string numero;
    std::string serie;
};

// Every bill of the company (the demo's and the ones added here), as the host would ask.
std::vector<Conhecimento> conhecimentos() {
    // The list comes from the DBF tables whichever target is under test, because they are the
    // reference for the comparison.
    auto linhas = bancoCom(Alvo::Dbf).select("SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC");
    std::vector<Conhecimento> todos;
    while (linhas->next()) {
        std::string serie = linhas->text("SERIE_CRT");
        // Drops the leading blanks, so the stored " 1" is asked for as "1", while "001" stays as
        // it is. With only blanks the search gives npos and the series becomes empty.
        serie.erase(0, serie.find_first_not_of(' '));
        todos.push_back({linhas->text("CODIGO_CRT"), semBrancosFinais(serie)});
    }
    return todos;
}

// The names the builders read, in the order the query gives them.
const std::vector<std::string> kColunasPrincipais = {
    "HORA_CRT",   "CIOT",       "DT_P_ENT",   "TP_FRE_VR",  "ICMSST_RET", "CODIGO_CRT",
    "SERIE_CRT",  "CDFIS_CRT",  "DATA_CRT",   "HORA_GER",   "VR_PRESTA",  "CHAVE_NFE",
    "CST_ICMS",   "FRETE_PESO", "DT_E_PRO",   "DOCANT_NUM", "DOCANT_SER", "DOCANT_DT",
    "SITUACAO",   "CTE_REF",    "REDESPA",    "NAT_CARGA",  "QTDE",       "ESPECIE",
    "NFISCAL",    "SERIE_NF",   "MODELO_NF",  "VLPROD_NF",  "CTE_REDESP", "TIPO_MOV",
    "FRETE_CRT",  "VALOR",      "PESO",       "VR_FRETE",   "ESPECIE",    "DTEM_NF",
    "VR_ADIANT",  "TP_PRE_ENT", "BASE_ICMS",  "ALIQ_ICMS",  "VR_ICMS",    "MARCA",
    "PRAZO",      "OBS",        "TIPOSERV",   "CTE_CONTIG", "TIPO_EMIS",  "INSC_TRA",
    "CPF_MOT",    "TARA_VEI",   "CAPKG_VEI",  "CAPM3_VEI",  "TPSERV",     "TAF_TRA",
    "NREST_TRA",  "CARAC_AD",   "CARAC_SER",  "R_VINSS",    "R_VPIS",     "R_VCOFINS",
    "R_VIR",      "R_VCSLL",    "TP_UN_TRA",  "TP_RODADO",  "TP_CARROC",  "MOTORISTA",
    "PLACA_TRA",  "UF_TRA",     "COD_TRANS",  "MOD_FRE",    "NAT_CARGA",  "FAT_CONS",
    "CODIGO_CPG", "NOME_CPG",   "PARC_CPG",   "VL_RED_BC",  "REDBC_ICMS", "CTE_SAI",
    "CODCLI_COL", "CODCLI_ENT", "SEC_CAT",    "PEDAGIO",    "OUTROS",     "DESPACHO",
    "CFOP_NF",    "BC_ICMSST",  "VR_ICMSST",  "ALQBC_ST",   "PBRUTO_NF",  "PLIQ_NF",
    "QTDVOL_NF",  "CHAVE_CTE",  "NOME_TRA",   "ESTADO_TRA", "RNTRC",      "SEGURADORA",
    "SEG_APOL",   "RESP_SEG",   "SEG_AVERB",  "SEG_VCARGA", "OBS1",       "OBS2",
    "COD_ANTT",   "CGC_TRA",    "RENAVAM",    "LOTACAO",    "PLACAC_TRA", "UFC_TRA",
    "PLACA2_TRA", "UF2_TRA",    "PLACA3_TRA", "UF3_TRA",    "BCUFDEST",   "PFCPUFDEST",
    "AICMSUFDES", "AICMSINTER", "PICMSIPART", "VFCPUFDEST", "ICMSUFDEST", "ICMSUFREME",
    "CONS_FIN",   "CEP_ORIG",   "CEP_DEST",
};

// Builds the expected party columns in the order of the query, as they are compared by position.
// REM gives 15 prefixed names, then CONT_REM, EMAIL2_REM and EMAIL_REM again, 18 in all; COL gives
// only the 15 and CONT_COL.
std::vector<std::string> colunasDasPartes() {
    struct Parte {
        const char* sufixo;
        // Spelled out for each party because it does not always follow the suffix: DES goes with
        // CONT_DEST and EXP with CONT_EXE.
        const char* contribuinte;
        bool segundoEmail;
        bool emailRepetido;
    };
    const Parte partes[] = {
        {"REM", "CONT_REM", true, true},   {"DES", "CONT_DEST", true, true},
        {"EXP", "CONT_EXE", true, false},  {"REC", "CONT_REC", true, false},
        {"OUT", "CONT_OUT", true, false},  {"COL", "CONT_COL", false, false},
        {"ENT", "CONT_ENT", false, false},
    };
    std::vector<std::string> nomes;
    for (const Parte& parte : partes) {
        const std::string s = parte.sufixo;
        for (const char* prefixo :
             {"COD_", "NOME_", "EMAIL_", "FANT_", "END_", "NO_", "COMPL_", "BAIRRO_", "CIDADE_",
              "CEP_", "UF_", "CNPJ_CPF_", "INSEST_", "FONE_", "PAIS_"}) {
            nomes.push_back(prefixo + s);
        }
        nomes.push_back(parte.contribuinte);
        if (parte.segundoEmail) {
            nomes.push_back("EMAIL2_" + s);
        }
        // The query really returns this name twice for REM and DES, so the list must repeat it.
        // Reading by name gives the first of the two, as NomeRepetidoLeAPrimeiraColuna checks.
        if (parte.emailRepetido) {
            nomes.push_back("EMAIL_" + s);
        }
    }
    for (const char* nome : {"COD_EDA", "NOME_EDA", "UF_EDA", "CNPJ_CPF_EDA", "INSEST_EDA",
                             "NO_CONTRA", "NO_DT", "NO_EIXOS"}) {
        nomes.push_back(nome);
    }
    return nomes;
}

// Lets column names be compared whatever case a back-end reports them in. It works on its own
// copy, so the caller's list is untouched.
std::vector<std::string> maiusculas(std::vector<std::string> nomes) {
    for (std::string& nome : nomes) {
        for (char& c : nome) {
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast to unsigned char first.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return nomes;
}

class ConsultaConhecimento : public ::testing::TestWithParam<Alvo> {
  protected:
    // Skipping here keeps the test body from running, so banco() is never called for a target that
    // is not available.
    void SetUp() override {
        if (const auto motivo = demo_testing::motivoParaPular(GetParam())) {
            GTEST_SKIP() << *motivo;
        }
    }
    static void TearDownTestSuite() { bancos().esquecer(); }
    db::Backend& banco() { return bancoCom(GetParam()); }
};

TEST_P(ConsultaConhecimento, ColunasComOsNomesQueOsConstrutoresLeem) {
    auto aberto = records::consultaSQLPrincipal(banco(), "000101", "001");
    ASSERT_TRUE(aberto.encontrado);
    std::vector<std::string> esperadas = kColunasPrincipais;
    for (const std::string& nome : colunasDasPartes()) {
        esperadas.push_back(nome);
    }
    // Compares the whole list, order and repeats included: a column added to, dropped from or
    // moved within the query fails here until the expected lists follow.
    EXPECT_EQ(maiusculas(aberto.linha->columns()), esperadas);
}

TEST_P(ConsultaConhecimento, MesmasColunasEValoresQueOsDbf) {
    if (GetParam() == Alvo::Dbf) {
        GTEST_SKIP() << "os DBF são a referência";
    }
    const std::vector<Conhecimento> todos = conhecimentos();
    // Keeps the loop from passing on an empty or short list. Two of the bills are the ones added
    // above, so at least eleven must come from the demo.
    ASSERT_GE(todos.size(), 13u);
    for (const Conhecimento& c : todos) {
        SCOPED_TRACE(c.numero + "/" + c.serie);
        auto referencia = records::consultaSQLPrincipal(bancoCom(Alvo::Dbf), c.numero, c.serie);
        auto obtido = records::consultaSQLPrincipal(banco(), c.numero, c.serie);
        ASSERT_TRUE(referencia.encontrado);
        ASSERT_TRUE(obtido.encontrado);
        const std::vector<std::string> colunas = referencia.linha->columns();
        // Stops the test when the columns differ, because the loop below reads the Firebird row by
        // the DBF names.
        ASSERT_EQ(maiusculas(obtido.linha->columns()), maiusculas(colunas));
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            // A blank DBF field is a NULL on Firebird: both read as empty text.
            EXPECT_EQ(semBrancosFinais(obtido.linha->text(colunas[i])),
                      semBrancosFinais(referencia.linha->text(colunas[i])))
                << colunas[i];
        }
        // consultaSQLPrincipal leaves the row already positioned on the first record, so a further
        // next() must find nothing. A second record would mean that a join had multiplied the
        // bill.
        EXPECT_FALSE(obtido.linha->next()) << "um conhecimento é uma linha só";
    }
}

struct ValorEsperado {
    const char* numero;
    const char* serie;
    const char* coluna;
    const char* valor;  // trailing blanks aside
};

TEST_P(ConsultaConhecimento, SubstitutosDasPartesEDoTipoDeUnidade) {
    // Bill 900001 names clients 900001, 900002 and 900003 as REMETENTE, DESTINATA and CONSIGNA,
    // and the query returns them under REM, DES and EXP. One bill therefore covers the three
    // document states.
    const ValorEsperado casos[] = {
        // CNPJ NULL -> CPF; registration NULL -> ISENTO
        {"900001", "1", "CNPJ_CPF_REM", "12345678909"},
        {"900001", "1", "INSEST_REM", "ISENTO"},
        // everything blank: no CPF to fall back to, registration ISENTO
        {"900001", "1", "CNPJ_CPF_DES", ""},
        {"900001", "1", "INSEST_DES", "ISENTO"},
        // both present: the CNPJ and the registration as stored
        {"900001", "1", "CNPJ_CPF_EXP", "11222333000181"},
        {"900001", "1", "INSEST_EXP", "110042490114"},
        // a carrier without a unit type is traction; "2" is a trailer
        {"900001", "1", "TP_UN_TRA", "0"},
        {"900002", "001", "TP_UN_TRA", "1"},
        {"000101", "001", "TP_UN_TRA", "0"},
        // the stored series " 1" is found by "1"; a bill without carrier data still reads
        {"900001", "1", "CODIGO_CRT", "900001"},
        // the demo: a person recipient, the foreign party, and a repeated name read once
        {"000103", "001", "CNPJ_CPF_DES", "27845196355"},
        {"000103", "001", "INSEST_DES", "ISENTO"},
        {"000109", "001", "INSEST_DES", "ISENTO"},
        {"000101", "001", "EMAIL_REM", "fiscal@metalpaulista.com.br"},
        {"000101", "001", "OBS1", "MERCADORIA CONFERIDA NO ATO DO CARREGAMENTO."},
        {"000108", "001", "MOD_FRE", "67"},
    };
    for (const ValorEsperado& caso : casos) {
        SCOPED_TRACE(std::string(caso.numero) + " " + caso.coluna);
        auto aberto = records::consultaSQLPrincipal(banco(), caso.numero, caso.serie);
        ASSERT_TRUE(aberto.encontrado);
        EXPECT_EQ(semBrancosFinais(aberto.linha->text(caso.coluna)), caso.valor);
    }
}

TEST_P(ConsultaConhecimento, EntregaSemClienteDeixaAsColunasNulas) {
    // CODCLI_ENT of this bill is 999999, which matches no client. The bill must still be found,
    // with the client's columns NULL and the code itself kept as stored.
    auto aberto = records::consultaSQLPrincipal(banco(), "900001", "1");
    ASSERT_TRUE(aberto.encontrado);
    for (const char* coluna : {"COD_ENT", "NOME_ENT", "CNPJ_CPF_ENT", "CONT_ENT"}) {
        EXPECT_TRUE(aberto.linha->isNull(coluna)) << coluna;
    }
    EXPECT_EQ(semBrancosFinais(aberto.linha->text("CODCLI_ENT")), "999999");
}

TEST_P(ConsultaConhecimento, ModeloSoE67QuandoMOD_FREDizIsso) {
    // Bill 900001 has NULL in MOD_FRE and still gives "57", so a missing model is not passed on as
    // empty text.
    const std::pair<const char*, const char*> casos[] = {
        {"000108", "67"}, {"000101", "57"}, {"900001", "57"}};
    for (const auto& [numero, modelo] : casos) {
        // The added bill is stored with series " 1" and is asked for as "1"; the demo bills use
        // "001".
        auto aberto = records::consultaSQLPrincipal(banco(), numero,
                                                    std::string(numero) == "900001" ? "1" : "001");
        ASSERT_TRUE(aberto.encontrado) << numero;
        EXPECT_EQ(records::modeloDoConhecimento(*aberto.linha), modelo) << numero;
    }
}

TEST_P(ConsultaConhecimento, ValoresDeForaNaoMudamOComando) {
    struct Caso {
        const char* numero;
        const char* serie;
    };
    // Longer than the columns (Firebird types a bare parameter after the column and would
    // refuse these), quotes, and the padding the filter must not loosen.
    const Caso casos[] = {
        {"1234567", "001"},           {"000101", "0001"}, {"000101' OR '1'='1", "001"},
        {"000101", "001' OR '1'='1"}, {"101", "001"},     {"000101", "002"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.numero) + "/" + caso.serie);
        // Each value must give a plain "not found": an exception fails the test as surely as a
        // match. "101" shows that the number is not padded to "000101", and "0001" that the series
        // is not cut to fit.
        EXPECT_FALSE(records::consultaSQLPrincipal(banco(), caso.numero, caso.serie).encontrado);
    }
}

TEST_P(ConsultaConhecimento, FormaCurtaContaEFicaNaPrimeiraLinha) {
    // The short form returns a row count beside the bill. Counting must not use up the rows, since
    // the bill is read straight afterwards without a next().
    auto curta = records::exeSQLConhecimento(banco(), "000102", "001");
    EXPECT_EQ(curta.linhas, 1);
    ASSERT_TRUE(curta.conhecimento.encontrado);
    EXPECT_EQ(semBrancosFinais(curta.conhecimento.linha->text("EMAIL2_REM")), "");
    EXPECT_EQ(semBrancosFinais(curta.conhecimento.linha->text("NOME_DES")),
              "AUTOPEÇAS JOINVILLE LTDA");
    const std::vector<std::string> colunas = maiusculas(curta.conhecimento.linha->columns());
    // Columns of the full query that the short form leaves out. The second e-mail is there for the
    // sender, read just above, but not for EXP, so code that takes either form cannot count on
    // these names.
    for (const char* ausente :
         {"FRETE_PESO", "TAF_TRA", "CONS_FIN", "CONT_REM", "EMAIL2_EXP", "COD_EDA", "BCUFDEST"}) {
        EXPECT_EQ(std::count(colunas.begin(), colunas.end(), ausente), 0) << ausente;
    }
    EXPECT_EQ(records::exeSQLConhecimento(banco(), "000999", "001").linhas, 0);
}

TEST_P(ConsultaConhecimento, FaixaDoEnvioEmLote) {
    struct Caso {
        const char* inicial;
        const char* final;
        const char* serie;
        std::vector<std::string> numeros;
    };
    // Both ends belong to the range: 000104 to 000105 gives two bills. The series filters as in
    // the single query, so "1" finds the stored " 1" and leaves out 900002, whose series is "001".
    const Caso casos[] = {
        {"000101", "000103", "001", {"000101", "000103", "000102"}},
        {"000104", "000105", "001", {"000104", "000105"}},
        {"900001", "900002", "1", {"900001"}},  // the stored " 1" only
        {"000103", "000101", "001", {}},        // reversed: nothing
        {"000101", "000111", "001' OR '1'='1", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.inicial) + "-" + caso.final + "/" + caso.serie);
        auto linhas =
            records::consultaSQLPrincipalFaixa(banco(), caso.inicial, caso.final, caso.serie);
        std::vector<std::string> numeros;
        // Unlike the single look-up, the range starts before its first row, so next() comes before
        // any read.
        while (linhas->next()) {
            numeros.push_back(linhas->text("CODIGO_CRT"));
            // Rows of a batch must have the same columns in the same order as a single bill, so
            // that code reading one can read the other. No case folding is needed, as both come
            // from the same back-end.
            EXPECT_EQ(linhas->columns(),
                      records::consultaSQLPrincipal(banco(), "000101", "001").linha->columns());
        }
        // Sorting both sides leaves the order of the rows out of the comparison.
        std::sort(numeros.begin(), numeros.end());
        std::vector<std::string> esperados = caso.numeros;
        std::sort(esperados.begin(), esperados.end());
        EXPECT_EQ(numeros, esperados);
    }
}

TEST_P(ConsultaConhecimento, NomeRepetidoLeAPrimeiraColuna) {
    // Both columns are called X on purpose, the code first and the description second. Reading X
    // must give "001", and lower-case "x" the same, so names are matched without regard to case.
    auto linhas =
        banco().select("SELECT CODIGO_OBS AS X, DESC_OBS AS X FROM SIESTOBS WHERE CODIGO_OBS = ?",
                       {std::string("001")});
    ASSERT_TRUE(linhas->next());
    EXPECT_EQ(semBrancosFinais(linhas->text("X")), "001");
    EXPECT_EQ(semBrancosFinais(linhas->text("x")), "001");
}

TEST_P(ConsultaConhecimento, NotasDoConhecimentoJuntamSICRTCESICTENF) {
    auto aberto = records::consultaSQLPrincipal(banco(), "000102", "001");
    ASSERT_TRUE(aberto.encontrado);
    // The number and series go in as read from the row, with whatever padding the back-end leaves,
    // which is how they reach the query when they come from an open bill. The call further down
    // passes plain literals instead.
    auto notas =
        records::notasDoConhecimento(banco(), tipoDe(GetParam()), aberto.linha->text("CODIGO_CRT"),
                                     aberto.linha->text("SERIE_CRT"));
    std::vector<std::string> numeros;
    while (notas->next()) {
        numeros.push_back(semBrancosFinais(notas->text("NFISCAL")));
    }
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (std::vector<std::string>{"123456", "123457"}));
    const auto colunas = maiusculas(
        records::notasDoConhecimento(banco(), tipoDe(GetParam()), "000102", "001")->columns());
    // The two forms of this query differ: DT_P_ENT appears once on DBF and not at all on Firebird.
    // Code that reads the notes cannot count on it being there.
    EXPECT_EQ(std::count(colunas.begin(), colunas.end(), "DT_P_ENT"),
              GetParam() == Alvo::Dbf ? 1 : 0);
}

TEST_P(ConsultaConhecimento, ReboquePorPlaca) {
    // Looks a vehicle up by its plate. The unit type is read as a number, 1 for a trailer and 0
    // for traction, and the registration comes under INSC_TRA_CA, with "ISENTO" where there is
    // none. An unknown plate is simply not found.
    auto reboque = records::reboquePorPlaca(banco(), "DEF-4G56");
    ASSERT_TRUE(reboque.encontrado);
    EXPECT_EQ(semBrancosFinais(reboque.linha->text("CODIGO_TRA")), "000002");
    EXPECT_EQ(reboque.linha->integer("TP_UN_TRA"), 1);
    EXPECT_EQ(semBrancosFinais(reboque.linha->text("INSC_TRA_CA")), "244123456119");
    EXPECT_EQ(semBrancosFinais(reboque.linha->text("RENAVAM_CA")), "01122334455");
    auto deTerceiro = records::reboquePorPlaca(banco(), "JKL-0M12");
    ASSERT_TRUE(deTerceiro.encontrado);
    EXPECT_EQ(semBrancosFinais(deTerceiro.linha->text("INSC_TRA_CA")), "ISENTO");
    // Neither type nor registration: traction and "ISENTO" on both back-ends.
    auto semDados = records::reboquePorPlaca(banco(), "ZZZ-0001");
    ASSERT_TRUE(semDados.encontrado);
    EXPECT_EQ(semDados.linha->integer("TP_UN_TRA"), 0);
    EXPECT_EQ(semBrancosFinais(semDados.linha->text("INSC_TRA_CA")), "ISENTO");
    EXPECT_FALSE(records::reboquePorPlaca(banco(), "ZZZ-9999").encontrado);
}

TEST_P(ConsultaConhecimento, EixosSomamCadaPlacaUmaVez) {
    // The total is returned as text, and a bill that does not exist gives an empty text, not "0".
    const std::pair<const char*, const char*> casos[] = {
        {"000111", "10"},  // traction 3 + trailers 3, 2 and 2 (a repeated pair counts once)
        {"000101", "3"},
        {"000999", ""},
    };
    for (const auto& [numero, eixos] : casos) {
        EXPECT_EQ(records::quantidadeEixos(banco(), numero, "001"), eixos) << numero;
    }
}

TEST_P(ConsultaConhecimento, FaturaParcelasCepERegistro) {
    auto fatura = records::faturaEParcelas(banco(), "000102", "001");
    int parcelas = 0;
    // The three instalments come as separate rows, each with TIPO_REG 9. The count is checked
    // after the loop because the EXPECT inside would also pass with no rows at all.
    while (fatura->next()) {
        ++parcelas;
        EXPECT_EQ(fatura->integer("TIPO_REG"), 9);
    }
    EXPECT_EQ(parcelas, 3);

    auto nffat = records::parcelasDaNota(banco(), "102", "1");
    // Moves to the first row before VALOR3 is read; with no rows the test stops here.
    ASSERT_TRUE(nffat->next());
    EXPECT_DOUBLE_EQ(nffat->real("VALOR3"), 412.34);

    // The postal code is passed with its hyphen, and the city code comes back as seven-digit text.
    // A code not in the table gives "not found".
    auto cep = records::municipioPorCep(banco(), "13010-100");
    ASSERT_TRUE(cep.encontrado);
    EXPECT_EQ(semBrancosFinais(cep.linha->text("COMUNICIPI")), "3509502");
    EXPECT_FALSE(records::municipioPorCep(banco(), "99999-999").encontrado);

    // The register keeps nine-digit numbers, yet "000110" with series "1" must reach its record.
    // Bill 000101 exists but has no record there, so finding a bill does not imply finding its
    // registration.
    auto registro = records::registroDoCTe(banco(), "000110", "1");
    ASSERT_TRUE(registro.encontrado);
    EXPECT_EQ(semBrancosFinais(registro.linha->text("PROT_CTE")), "135260004567891");
    EXPECT_FALSE(records::registroDoCTe(banco(), "000101", "001").encontrado);
}

// Runs each test once per target, with the target's name in the test name. Targets that cannot run
// here are skipped in SetUp, not left out of the list, so they still show in the results.
INSTANTIATE_TEST_SUITE_P(Bancos, ConsultaConhecimento,
                         ::testing::Values(Alvo::Dbf, Alvo::FirebirdEmbutido,
                                           Alvo::FirebirdServidor),
                         [](const ::testing::TestParamInfo<Alvo>& alvo) {
                             return demo_testing::nomeDoAlvo(alvo.param);
                         });

}  // namespace
