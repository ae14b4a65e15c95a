/*
 * Sets up one build of a model 57 bill without a real database. A test takes the default row,
 * changes columns or adds parties, and gives it to Montagem, which holds the row, the company
 * data, a fake database and the places where messages are collected. Its contexto() joins these
 * into what a builder takes; afterwards the test reads messages and recorded look-ups from the
 * same object. The context points into Montagem, so Montagem must outlive it.
 */
#pragma once

#include "banco_falso.h"
#include "cte/builders/contexto_construcao.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A model 57 bill of lading reduced to the columns of identification, compl and parties, and a
// database that answers the builder's look-ups by their bound values.
namespace cte::builders::teste {

// Fills the fifteen columns of one party, named base, underscore, suffix: "CEP" and "REM" give
// CEP_REM. Columns already there are overwritten, including the party's code.
inline void acrescentarParte(Registro& linha, const std::string& sufixo, const std::string& codigo,
                             const std::string& nome, const std::string& cep,
                             const std::string& cidade, const std::string& uf) {
    // Name, postal code, city and state vary by party, and some texts carry the suffix so that a
    // mix-up of parties shows. The registration has punctuation and the telephone has blanks
    // around it on purpose: the builders are expected to remove both.
    const std::pair<const char*, std::string> valores[] = {
        {"COD", codigo},
        {"NOME", nome},
        {"CNPJ_CPF", "61234570000155"},
        {"INSEST", "244.581.332-110"},
        {"FANT", "FANTASIA " + sufixo},
        {"FONE", " 1932268800 "},
        {"EMAIL", "contato@" + sufixo + ".com.br"},
        {"END", "RUA " + sufixo},
        {"NO", "10"},
        {"COMPL", "SALA 2"},
        {"BAIRRO", "CENTRO"},
        {"CIDADE", cidade},
        {"CEP", cep},
        {"UF", uf},
        {"PAIS", "1058"},
    };
    // The base is turned into a std::string first because two character pointers cannot be joined
    // with a plus sign.
    for (const auto& [base, valor] : valores) {
        linha[std::string(base) + "_" + sufixo] = valor;
    }
}

// Normal bill 000101 from São Paulo (sender, taker) to Curitiba, no other parties.
inline Registro linhaModelo57() {
    // Optional columns are present but empty or null instead of missing, so a builder that reads
    // them finds the column. Empty codes such as COD_EXP and COD_REC are what leaves those parties
    // out.
    Registro linha = {
        {"CODIGO_CRT", std::string("000101")},
        {"SERIE_CRT", std::string("001")},
        {"CDFIS_CRT", std::string("6.353")},
        {"FRETE_CRT", std::string("1")},
        {"DATA_CRT", db::Date{2026, 12, 11}},
        {"HORA_GER", std::string("08:20:31")},
        {"HORA_CRT", std::string("08:15:00")},
        {"CTE_CONTIG", std::string("N")},
        {"TIPO_EMIS", std::string("1")},
        {"SITUACAO", std::string("")},
        {"CTE_REF", std::string("")},
        {"TIPOSERV", std::string("0")},
        {"FAT_CONS", std::string("R")},
        {"TP_PRE_ENT", std::string("")},
        {"DT_E_PRO", db::Value()},
        {"OBS1", std::string("")},
        {"OBS2", std::string("")},
        {"OBS", std::string("")},
        {"LOTACAO", std::string("N")},
        {"MOTORISTA", std::string("")},
        {"CPF_MOT", std::string("")},
        {"PLACA_TRA", std::string("")},
        {"UF_TRA", std::string("")},
        {"PLACAC_TRA", std::string("")},
        {"PLACA2_TRA", std::string("")},
        {"PLACA3_TRA", std::string("")},
        {"NO_CONTRA", std::string("")},
        {"NO_EIXOS", db::Value()},
        {"NO_DT", std::string("")},
        {"CODCLI_COL", std::string("")},
        {"CODCLI_ENT", std::string("")},
        {"CEP_ORIG", std::string("")},
        {"CEP_DEST", std::string("")},
        {"COD_EXP", std::string("")},
        {"COD_REC", std::string("")},
        {"COD_OUT", std::string("")},
    };
    // The recipient's flag ends in DEST, whereas its party columns end in DES, so these names
    // cannot be built from the party suffixes.
    for (const char* flag : {"CONT_REM", "CONT_EXE", "CONT_REC", "CONT_DEST", "CONT_OUT"}) {
        linha[flag] = std::string("1");
    }
    // The first five digits of both postal codes, 01310 and 80010, are keys of the fake SICEP
    // table below. A new default code needs a row there, or the city look-up finds nothing.
    acrescentarParte(linha, "REM", "000001", "METALPAULISTA LTDA", "01310-200", "São Paulo", "SP");
    acrescentarParte(linha, "DES", "000002", "ARAUCÁRIA LTDA", "80010-010", "Curitiba", "PR");
    return linha;
}

// The row header for the road tests defines this same function in the same namespace, so a source
// file can include only one of the two. The bodies must stay identical, as the language treats
// them as one inline function when linked into one program.
inline Registro com(Registro linha, const Registro& alteracoes) {
    for (const auto& [coluna, valor] : alteracoes) {
        linha[coluna] = valor;
    }
    return linha;
}

// SICEP rows by their five-digit code, the CT-e's registration, and the axle sum.
class BancoConsultas final : public db::Backend {
  public:
    // Keyed by the first five digits, as the builder binds them: 01310-200 is looked up as 01310.
    // Each key holds a list of rows, hence the nested braces.
    std::map<std::string, std::vector<Registro>> ceps = {
        {"01310",
         {{{"COCEP", std::string("01310")},
           {"COMUNICIPI", std::string("3550308")},
           {"NOMUNICIPI", std::string("São Paulo")},
           {"ESTADO", std::string("SP")}}}},
        {"80010",
         {{{"COCEP", std::string("80010")},
           {"COMUNICIPI", std::string("4106902")},
           {"NOMUNICIPI", std::string("Curitiba")},
           {"ESTADO", std::string("PR")}}}},
        {"13010",
         {{{"COCEP", std::string("13010")},
           {"COMUNICIPI", std::string("3509502")},
           {"NOMUNICIPI", std::string("Campinas")},
           {"ESTADO", std::string("SP")}}}},
    };
    // Empty by default, so the query for the registration finds no row.
    std::vector<Registro> registros;  // SICTEREG
    // One row with a null, not an empty list, because SQL returns exactly that for a SUM over no
    // rows.
    std::vector<Registro> somaEixos = {{{"NO_EIXOS", db::Value()}}};
    // Keeps look-ups in call order, those without a result included, so a test can also prove that
    // no look-up was made.
    std::vector<std::string> cepsConsultados;

    // Chooses the answer by a fragment of the SQL text, and the first match wins. A new query in a
    // builder needs its own branch here, otherwise it ends in the exception below.
    std::unique_ptr<db::ResultSet> select(std::string_view sql,
                                          const std::vector<db::Value>& parametros) override {
        // Upper case makes the fragment search independent of how the query is written; the
        // fragments below must therefore be in capitals.
        const std::string texto = maiusculas(sql);
        if (texto.find("FROM SICEP") != std::string::npos) {
            // A query without parameters, or with a postal code bound as something other than
            // text, throws here and fails the test.
            const auto cep = std::get<std::string>(parametros.at(0));
            cepsConsultados.push_back(cep);
            const auto encontrado = ceps.find(cep);
            // An unknown code gives an empty result, not an error, as when a real table has no
            // such row.
            return std::make_unique<LinhasFalsas>(encontrado == ceps.end() ? std::vector<Registro>{}
                                                                           : encontrado->second);
        }
        if (texto.find("FROM SICTEREG") != std::string::npos) {
            // Parameters are ignored: whatever the key, the test's list is returned.
            return std::make_unique<LinhasFalsas>(registros);
        }
        if (texto.find("SUM(NO_EIXOS)") != std::string::npos) {
            return std::make_unique<LinhasFalsas>(somaEixos);
        }
        // An unplanned query stops the test instead of looking like an empty table.
        throw db::Error("consulta inesperada: " + std::string(sql));
    }
    std::int64_t execute(std::string_view, const std::vector<db::Value>&) override {
        // Writing and opening whole tables are refused, so a builder tested here may only read
        // through select.
        throw db::Error("escrita inesperada");
    }
    std::unique_ptr<db::TableCursor> openTable(std::string_view) override {
        throw db::Error("tabela inesperada");
    }
};

// One build over one row, owning what the context refers to.
class Montagem {
  public:
    explicit Montagem(Registro linha, db::Banco bancoDados = db::Banco::Dbf)
        : linha_(std::vector<Registro>{std::move(linha)}), bancoDados_(bancoDados) {
        // Moves the cursor onto the only row; the builders read the current row and do not advance
        // it themselves.
        linha_.next();
        empresa.CGC = "23456789000195";
        // Blanks, dots and hyphen are deliberate: the emitter test expects 244123456119.
        empresa.INSEST = " 244.123.456-119 ";
        empresa.EMPRESA = "TRANSPORTES SERRA AZUL LTDA";
        empresa.N_FANTASIA = "SERRA AZUL";
        empresa.TELEFONE = "1932514400";
        empresa.CEP = "13010-100";
        empresa.ENDERECO = "RUA BARÃO DE JAGUARA";
        empresa.NUMERO = "1481";
        empresa.BAIRRO = "CENTRO";
        empresa.CIDADE = "Campinas";
        empresa.UF = "SP";
        empresa.EmpTipoCST = "3";
        empresa.CodigoMunicipioEmitente = "3509502";
        // Production is the default because homologation replaces the names of sender and
        // recipient, which would hide what the row supplied.
        componente.ambiente = model::TipoAmbiente::taProducao;
    }

    // Set the public members a case needs before calling this. Number, series, numeric code and
    // batch number are fixed, so results repeat from run to run.
    ContextoConstrucao contexto() {
        return ContextoConstrucao{.linha = linha_,
                                  .banco = banco,
                                  .empresa = empresa,
                                  .Operacao = Operacao,
                                  .NumeroCTe = "000101",
                                  .SerieCTe = "001",
                                  .BancoDados = bancoDados_,
                                  .ExibirNomeFantasiaDacte = ExibirNomeFantasiaDacte,
                                  .OBS_CPG = "N",
                                  .CnpjEmitenteCampoPlaca = CnpjEmitenteCampoPlaca,
                                  .componente = componente,
                                  .envioEmLote = envioEmLote,
                                  .CodigoNumerico = "48213907",
                                  .NumeroLote = "17",
                                  .conhecimentos = conhecimentos,
                                  .UltimaMensagem = UltimaMensagem,
                                  .memo = memo,
                                  .ErrosCadastro = ErrosCadastro,
                                  .paises = &paises};
    }

    BancoConsultas banco;
    DadosEmpresa empresa;
    std::string Operacao = "1";
    std::string ExibirNomeFantasiaDacte = "N";
    std::string CnpjEmitenteCampoPlaca;
    bool envioEmLote = false;
    ComponenteCTe componente;
    model::Conhecimentos conhecimentos;
    // This string, the memo and ErrosCadastro start empty. As they belong to this object, messages
    // of one build do not mix with those of another.
    std::string UltimaMensagem;
    std::vector<std::string> memo;
    std::string ErrosCadastro;
    // Read from the country file in the program directory for each Montagem. A missing or
    // malformed file throws during construction, before the test body gets to its checks.
    TabelaPaises paises =
        TabelaPaises::carregar(std::filesystem::path(QV_PROGRAM_DIR) / "paises_bacen.csv");

  private:
    LinhasFalsas linha_;
    db::Banco bancoDados_;
};

}  // namespace cte::builders::teste
