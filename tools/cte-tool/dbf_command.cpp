// cte-tool dbf: lets support look at a table's structure, records and index tags.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "commands.h"
#include "db/dbf/cdx_file.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/key_expression.h"
#include "db/dbf/record.h"

namespace cte_tool {

namespace {

// Shows the structure, the records or the index matches of one table, opened read only. dbf opens
// it and passes it to estrutura, listar or buscar; the last two print the same header and row
// format, one walking record numbers and the other an index cursor. A wrong call throws
// UsoInvalido, which dbf turns into the usage text and status 2, while a missing tag or key
// returns 1.
struct UsoInvalido {
    std::string motivo;
};

// Text keeps its leading blanks (they are part of the value); numbers lose their padding.
std::string_view aparado(std::string_view texto, bool tambemNoInicio) {
    const auto fim = texto.find_last_not_of(' ');
    // Covers empty and all-blank text, so the search for the first non-blank below is sure to find
    // one. "  12 " gives "12" when the start is trimmed too, and "  12" when it is not.
    if (fim == std::string_view::npos) {
        return {};
    }
    const auto inicio = tambemNoInicio ? texto.find_first_not_of(' ') : 0;
    return texto.substr(inicio, fim + 1 - inicio);
}

const char* nomeDaPagina(platform::CodePage pagina) {
    switch (pagina) {
        case platform::CodePage::Windows1252:
            return "Windows-1252";
        case platform::CodePage::Oem850:
            return "OEM 850";
        case platform::CodePage::Oem437:
            return "OEM 437";
    }
    // Reached only by a value outside the enumeration, since each named code page returns above.
    return "";
}

// One line per record: its number, "*" when deleted, then every field trimmed, separated by
// " | ".
void mostraRegistro(const db::dbf::Table& tabela, std::uint32_t numero) {
    const db::dbf::Record registro = tabela.readRecord(numero);
    std::cout << numero << (registro.deleted() ? " *" : "");
    for (const db::dbf::FieldDescriptor& campo : tabela.fields()) {
        std::cout << " | "
                  << aparado(registro.text(campo.name),
                             campo.type != db::dbf::FieldType::Character);
    }
    std::cout << "\n";
}

void mostraCabecalhoDaListagem(const db::dbf::Table& tabela) {
    std::cout << "#";
    for (const db::dbf::FieldDescriptor& campo : tabela.fields()) {
        std::cout << " | " << campo.name;
    }
    std::cout << "\n";
}

int estrutura(const db::dbf::IndexedTable& aberta) {
    const db::dbf::Table& tabela = aberta.table();
    std::cout << fmt::format("Tabela: {}\nVersão: 0x{:02X}\nPágina de código: {}\nRegistros: {}\n",
                             tabela.path().string(), tabela.version(),
                             nomeDaPagina(tabela.codePage()), tabela.recordCount());
    std::cout << fmt::format("{:<11} {:<4} {:>7} {:>8}\n", "Campo", "Tipo", "Largura", "Decimais");
    for (const db::dbf::FieldDescriptor& campo : tabela.fields()) {
        std::cout << fmt::format("{:<11} {:<4} {:>7} {:>8}\n", campo.name,
                                 static_cast<char>(campo.type), campo.length, campo.decimals);
    }
    // The index pointer is null for a table opened without an index, so it has to be tested before
    // its tags are read; buscar does the same.
    if (aberta.index() != nullptr) {
        std::cout << "Índice: " << aberta.index()->path().string() << "\n";
        for (const db::dbf::CdxTag& tag : aberta.index()->tags()) {
            std::cout << fmt::format("  {:<10} {}{}{}\n", tag.name, tag.keyExpression,
                                     tag.forExpression.empty() ? "" : " FOR " + tag.forExpression,
                                     tag.descending ? " (decrescente)" : "");
        }
    }
    return 0;
}

int listar(const db::dbf::IndexedTable& aberta, const Argumentos& args) {
    // Starting from the record count makes the default list everything. from_chars replaces it
    // only when a number is read.
    std::uint32_t limite = aberta.table().recordCount();
    if (args.size() == 4 && args[2] == "--limite") {
        const std::string& texto = args[3];
        const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), limite);
        if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
            throw UsoInvalido{"Valor inválido para --limite: \"" + texto + "\""};
        }
    } else if (args.size() != 2) {
        throw UsoInvalido{"Use: dbf listar <tabela.dbf> [--limite N]"};
    }
    const db::dbf::Table& tabela = aberta.table();
    mostraCabecalhoDaListagem(tabela);
    // Record numbers start at 1. Testing both bounds lets a limit above the record count do no
    // harm, and a limit of 0 prints just the header.
    for (std::uint32_t numero = 1; numero <= tabela.recordCount() && numero <= limite; ++numero) {
        mostraRegistro(tabela, numero);
    }
    return 0;
}

// The key bytes the tag holds for what the user typed: text in the table's code page (a
// prefix is enough), numbers and dates (YYYYMMDD) in their sortable form.
std::string chaveDeBusca(const db::dbf::Table& tabela, const db::dbf::CdxTag& tag,
                         const std::string& digitado) {
    // The key type belongs to the tag's expression, not to a single field, so the expression is
    // parsed against the table's fields before the typed text can be interpreted.
    const auto expressao = db::dbf::KeyExpression::parse(tag.keyExpression, tabela.fields());
    db::dbf::ExpressionValue valor;
    valor.type = expressao.type();
    switch (expressao.type()) {
        case db::dbf::ExpressionType::Character:
            // Returned without padding and without passing through encodeKey; that is what lets a
            // prefix match in buscar.
            return platform::fromUtf8(digitado, tabela.codePage());
        case db::dbf::ExpressionType::Numeric: {
            // from_chars ignores the locale and wants a decimal point: "12,5" stops at the comma
            // and is refused, where "12.5" is accepted.
            const auto [fim, erro] =
                std::from_chars(digitado.data(), digitado.data() + digitado.size(), valor.number);
            if (digitado.empty() || erro != std::errc() ||
                fim != digitado.data() + digitado.size()) {
                throw UsoInvalido{"A tag " + tag.name + " pede um número: \"" + digitado + "\""};
            }
            break;
        }
        case db::dbf::ExpressionType::Date: {
            int ano = 0, mes = 0, dia = 0;
            // The length is checked first because sscanf would accept shorter or longer text.
            // "20261211" is split by the field widths into 2026, 12 and 11.
            if (digitado.size() != 8 ||
                std::sscanf(digitado.c_str(), "%4d%2d%2d", &ano, &mes, &dia) != 3) {
                throw UsoInvalido{"A tag " + tag.name + " pede uma data aaaammdd: \"" + digitado +
                                  "\""};
            }
            // A date is searched as its day number, so it shares the numeric member of the value
            // that encodeKey receives.
            valor.number = static_cast<double>(db::dbf::julianDay(ano, mes, dia));
            break;
        }
        case db::dbf::ExpressionType::Logical:
            valor.logical = digitado == "T" || digitado == ".T.";
            break;
    }
    return db::dbf::encodeKey(valor, expressao.keyLength());
}

int buscar(const db::dbf::IndexedTable& aberta, const Argumentos& args) {
    if (args.size() != 4) {
        throw UsoInvalido{"Use: dbf buscar <tabela.dbf> <tag> <chave>"};
    }
    const db::dbf::CdxFile* indice = aberta.index();
    // A table with no index and an index without the tag end in the same null pointer, and so in
    // the same message and status 1.
    const db::dbf::CdxTag* tag = indice == nullptr ? nullptr : indice->findTag(args[2]);
    if (tag == nullptr) {
        std::cerr << "A tabela " << aberta.table().path().string() << " não tem a tag " << args[2]
                  << "\n";
        return 1;
    }
    const std::string chave = chaveDeBusca(aberta.table(), *tag, args[3]);
    db::dbf::CdxCursor cursor = indice->cursor(tag->name);
    if (!cursor.seek(chave)) {
        std::cout << "Nenhum registro com a chave \"" << args[3] << "\" na tag " << tag->name
                  << "\n";
        return 1;
    }
    mostraCabecalhoDaListagem(aberta.table());
    // seek has placed the cursor on a match, and index order keeps equal beginnings together, so
    // the walk can stop at the first key that differs. Searching "AB" shows "AB" and "ABC" and
    // ends at "AC"; a full-length number or date key matches only equal keys.
    for (; cursor.valid() && cursor.key().compare(0, chave.size(), chave) == 0; cursor.next()) {
        mostraRegistro(aberta.table(), cursor.recordNumber());
    }
    return 0;
}

}  // namespace

const char* const usoDbf =
    "estrutura <tabela.dbf> | listar <tabela.dbf> [--limite N] | buscar <tabela.dbf> <tag> "
    "<chave>";

int dbf(const Argumentos& args) {
    try {
        if (args.size() < 2) {
            throw UsoInvalido{"Informe a ação e a tabela"};
        }
        // Opened once, before the action is chosen, so all three actions share this table. A
        // failure to open is not a UsoInvalido and passes to the caller.
        const db::dbf::IndexedTable aberta =
            db::dbf::IndexedTable::open(args[1], db::dbf::OpenMode::ReadOnly);
        // With extra words this test fails and control falls through to the usage error at the
        // end; the other two actions check their own word count.
        if (args[0] == "estrutura" && args.size() == 2) {
            return estrutura(aberta);
        }
        if (args[0] == "listar") {
            return listar(aberta, args);
        }
        if (args[0] == "buscar") {
            return buscar(aberta, args);
        }
        throw UsoInvalido{"Use \"dbf estrutura\", \"dbf listar\" ou \"dbf buscar\""};
    } catch (const UsoInvalido& uso) {
        std::cerr << uso.motivo << "\n\nUso: cte-tool dbf " << usoDbf << "\n";
        return 2;
    }
}

}  // namespace cte_tool
