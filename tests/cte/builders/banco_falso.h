/*
 * Lets builder code run without a database by serving rows held in memory through the db
 * interfaces. Construcao owns the row, the back-end and the output fields, and contexto() ties
 * them into the context that a build step receives. A test fills banco.tabelas, runs the step,
 * then reads the outputs and the recorded statements from the same Construcao. Column and table
 * names are matched in upper case, and anything not prepared, such as an unknown table or a write,
 * throws db::Error.
 */
#pragma once

#include "cte/builders/contexto_construcao.h"
#include "db/backend.h"
#include "db/display_text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Small stand-ins for the database in the builder tests: rows of named values, a back-end that
// answers each statement by the table it names, and a build context that owns its outputs.
namespace cte::builders::teste {

using Registro = std::map<std::string, db::Value>;

// toupper is undefined for negative char values, hence the unsigned char parameter. It works byte
// by byte, so in the default C locale accented UTF-8 letters stay as they are.
inline std::string maiusculas(std::string_view texto) {
    std::string resultado(texto);
    std::transform(resultado.begin(), resultado.end(), resultado.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return resultado;
}

// Rows read by column name ignoring case; a column the rows lack is an error, as on the real
// back-ends.
class LinhasFalsas final : public db::ResultSet {
  public:
    // Converts the column names once here, so a lookup needs to convert only the name asked for.
    // Two names that differ only in case become one column and the later in map order wins: with
    // "UF" and "uf" in one row, the value of "uf" stays.
    explicit LinhasFalsas(std::vector<Registro> registros) {
        for (auto& registro : registros) {
            Registro normalizado;
            for (auto& [nome, valor] : registro) {
                normalizado[maiusculas(nome)] = std::move(valor);
            }
            registros_.push_back(std::move(normalizado));
        }
    }

    // The position starts at the largest size_t, so the first increment wraps to 0. With two rows
    // the calls give true, true, false.
    bool next() override { return ++atual_ < registros_.size(); }
    bool isNull(std::string_view coluna) const override {
        return std::holds_alternative<std::monostate>(valor(coluna));
    }
    std::string text(std::string_view coluna) const override {
        const db::Value& v = valor(coluna);
        if (const auto* texto = std::get_if<std::string>(&v)) {
            return *texto;
        }
        if (const auto* inteiro = std::get_if<std::int64_t>(&v)) {
            return std::to_string(*inteiro);
        }
        if (const auto* real = std::get_if<double>(&v)) {
            return db::textoNumero(*real);
        }
        if (const auto* data = std::get_if<db::Date>(&v)) {
            return db::textoData(*data);
        }
        // Only null gets this far, so a null column reads as empty text; isNull() is what tells
        // the two apart.
        return {};
    }
    // Goes through double, so fractions are cut toward zero, 12.9 giving 12, and whole numbers
    // beyond 2^53 may lose their last digits.
    std::int64_t integer(std::string_view coluna) const override {
        return static_cast<std::int64_t>(real(coluna));
    }
    double real(std::string_view coluna) const override {
        const db::Value& v = valor(coluna);
        if (const auto* inteiro = std::get_if<std::int64_t>(&v)) {
            return static_cast<double>(*inteiro);
        }
        if (const auto* real = std::get_if<double>(&v)) {
            return *real;
        }
        if (const auto* texto = std::get_if<std::string>(&v)) {
            // Empty or all-space text counts as zero, since std::stod would throw on it. Other
            // text that does not start with a number still throws std::invalid_argument, while
            // "12abc" gives 12.
            return texto->find_first_not_of(' ') == std::string::npos ? 0 : std::stod(*texto);
        }
        return 0;
    }
    // Only a value stored as db::Date is returned; a date written as text gives nullopt, just as
    // null does.
    std::optional<db::Date> date(std::string_view coluna) const override {
        const db::Value& v = valor(coluna);
        if (const auto* data = std::get_if<db::Date>(&v)) {
            return *data;
        }
        return std::nullopt;
    }
    // Taken from the first row, in upper case and in alphabetical order rather than the order of a
    // SELECT. An empty result has no column names.
    std::vector<std::string> columns() const override {
        std::vector<std::string> nomes;
        if (!registros_.empty()) {
            for (const auto& [nome, valor] : registros_.front()) {
                nomes.push_back(nome);
            }
        }
        return nomes;
    }

  private:
    // The typed readers and isNull all come through here. Reading before the first next() or after
    // the last row throws, because atual_ then lies outside the rows.
    const db::Value& valor(std::string_view coluna) const {
        if (atual_ >= registros_.size()) {
            throw db::Error("Leitura fora das linhas do resultado.");
        }
        const auto encontrado = registros_[atual_].find(maiusculas(coluna));
        if (encontrado == registros_[atual_].end()) {
            throw db::Error("Campo não encontrado: " + std::string(coluna));
        }
        return encontrado->second;
    }

    std::vector<Registro> registros_;
    std::size_t atual_ = static_cast<std::size_t>(-1);
};

// One statement the builder ran.
struct Consulta {
    std::string sql;
    std::vector<db::Value> parametros;
};

// Answers a SELECT with the rows given for the first table name it mentions (ignoring case);
// a statement on a table without rows given is an error. `falhas` lists tables whose
// statements fail.
class BancoFalso final : public db::Backend {
  public:
    // The SQL is converted to upper case before the search but these keys are not, so a lower-case
    // key would never match. The names in falhas follow the same rule.
    std::map<std::string, std::vector<Registro>> tabelas;  // by table name, upper case
    std::vector<std::string> falhas;
    std::vector<Consulta> consultas;

    std::unique_ptr<db::ResultSet> select(std::string_view sql,
                                          const std::vector<db::Value>& parametros) override {
        // Recorded before anything can throw, so a test can still inspect a statement that failed.
        consultas.push_back({std::string(sql), parametros});
        const std::string texto = maiusculas(sql);
        // Checked before tabelas, so a table listed in both fails.
        for (const auto& tabela : falhas) {
            if (texto.find(tabela) != std::string::npos) {
                throw db::Error("falha simulada em " + tabela);
            }
        }
        for (const auto& [tabela, registros] : tabelas) {
            // The leading space keeps a key from matching the tail of a longer name, but a longer
            // name that begins with the key still matches. Keys are tried in alphabetical order,
            // so when a statement names several prepared tables, that order decides which rows are
            // returned.
            if (texto.find(" " + tabela) != std::string::npos) {
                // Hands over a copy of the rows, so repeating a query starts again at the first
                // row.
                return std::make_unique<LinhasFalsas>(registros);
            }
        }
        throw db::Error("consulta inesperada: " + std::string(sql));
    }
    std::int64_t execute(std::string_view, const std::vector<db::Value>&) override {
        throw db::Error("escrita inesperada");
    }
    std::unique_ptr<db::TableCursor> openTable(std::string_view) override {
        throw db::Error("tabela inesperada");
    }

    // The statements that mention a table.
    std::vector<Consulta> consultasDe(std::string_view tabela) const {
        std::vector<Consulta> resultado;
        for (const auto& consulta : consultas) {
            if (maiusculas(consulta.sql).find(maiusculas(tabela)) != std::string::npos) {
                resultado.push_back(consulta);
            }
        }
        return resultado;
    }
};

// A build over one row of the bill-of-lading query, owning everything the context refers to.
class Construcao {
  public:
    explicit Construcao(Registro linha, db::Banco bancoDados = db::Banco::Dbf)
        : linha_(std::vector<Registro>{std::move(linha)}), bancoDados_(bancoDados) {
        // Steps onto the only row at once, because the build steps read the current row; without
        // this each read would throw.
        linha_.next();
    }

    // The context works on this object's members, so it must not outlive the Construcao, and what
    // a step writes to UltimaMensagem or ErrosCadastro can be read here afterwards. The designated
    // initialisers have to follow the order in which the fields are declared.
    ContextoConstrucao contexto() {
        return ContextoConstrucao{.linha = linha_,
                                  .banco = banco,
                                  .empresa = empresa,
                                  .Operacao = "1",
                                  .NumeroCTe = "000101",
                                  .SerieCTe = "1",
                                  .BancoDados = bancoDados_,
                                  .ExibirNomeFantasiaDacte = "N",
                                  .OBS_CPG = OBS_CPG,
                                  .CnpjEmitenteCampoPlaca = "",
                                  .componente = componente,
                                  .envioEmLote = false,
                                  .CodigoNumerico = "12345678",
                                  .NumeroLote = "1",
                                  .conhecimentos = conhecimentos,
                                  .UltimaMensagem = UltimaMensagem,
                                  .memo = memo,
                                  .ErrosCadastro = ErrosCadastro};
    }

    BancoFalso banco;
    DadosEmpresa empresa;
    std::string OBS_CPG = "N";
    ComponenteCTe componente;
    model::Conhecimentos conhecimentos;
    std::string UltimaMensagem;
    std::vector<std::string> memo;
    std::string ErrosCadastro;
    model::CTe cte;

  private:
    LinhasFalsas linha_;
    db::Banco bancoDados_;
};

}  // namespace cte::builders::teste
