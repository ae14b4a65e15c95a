// Reads and writes the correction letters' rows in SICRTCCE, with bound values.
#include "records/cartas_correcao.h"

#include <fmt/format.h>

#include "records/chaves.h"

namespace records {

namespace {

std::string codigoCrt(const CartaParaGravar& carta) {
    return ZerosEsquerda(carta.numero, 9);
}

db::Value numeroDoItem(const ItemCorrecao& item) {
    return item.nroItem > 0 ? db::Value(static_cast<std::int64_t>(item.nroItem)) : db::Value();
}

// Rows already written for a letter whose writing failed midway: a letter is registered
// whole or not at all.
void desfazerCarta(db::Backend& banco, const CartaParaGravar& carta) {
    try {
        banco.execute("DELETE FROM SICRTCCE WHERE CHAVE_CTE = ? AND NRO_COR = ?",
                      {carta.chave, static_cast<std::int64_t>(carta.nroCor)});
    } catch (const db::Error&) {
        // The original failure is the one to tell.
    }
}

template <typename Gravar>
void gravarTodosOuNenhum(db::Backend& banco, const CartaParaGravar& carta, Gravar gravar) {
    try {
        for (std::size_t i = 0; i < carta.itens.size(); ++i) {
            gravar(i, carta.itens[i]);
        }
    } catch (...) {
        desfazerCarta(banco, carta);
        throw;
    }
}

}  // namespace

std::optional<AutorizacaoDaCarta> lerAutorizacaoDaCarta(db::Backend& banco, std::string_view numero,
                                                        std::string_view serie) {
    auto linha = banco.select(fmt::format("SELECT R.CHAVE, C.CTE_SAI, R.DATA_AUTO FROM SICTEREG R"
                                          " JOIN SICRTC C ON R.CODIGO_CTE = '000' || C.CODIGO_CRT"
                                          " AND TRIM(R.SERIE_CTE) = TRIM(C.SERIE_CRT)"
                                          " WHERE R.CODIGO_CTE = {0} AND R.SERIE_CTE = {0}",
                                          kTextoLivre),
                              chaveRegistro(numero, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return AutorizacaoDaCarta{trim(linha->text("CHAVE")), trim(linha->text("CTE_SAI")),
                              linha->date("DATA_AUTO")};
}

platform::TDateTime dataDoRegistro(const std::optional<db::Date>& data) {
    if (!data) {
        return 0;
    }
    return platform::encodeDateTime({.year = data->year, .month = data->month, .day = data->day});
}

int proximaCorrecao(db::Backend& banco, std::string_view chave) {
    auto linha = banco.select("SELECT MAX(NRO_COR) AS ULTIMA FROM SICRTCCE WHERE CHAVE_CTE = ?",
                              {std::string(chave)});
    return static_cast<int>(linha->next() ? linha->integer("ULTIMA") : 0) + 1;
}

std::int64_t ultimoRegistroCarta(db::Backend& banco) {
    auto linha = banco.select("SELECT MAX(NO_REG) AS ULTIMO FROM SICRTCCE");
    return linha->next() ? linha->integer("ULTIMO") : 0;
}

std::vector<ItemRegistrado> itensRegistrados(db::Backend& banco, std::string_view chave) {
    auto linha = banco.select(
        "SELECT NO_REG, NRO_COR, PROT_AUT, DT_AUT, GRUPO_ALT, CAMPO_ALT, VALOR_ALT, NO_IT_ALT "
        "FROM SICRTCCE WHERE CHAVE_CTE = ? ORDER BY NRO_COR, NO_REG",
        {std::string(chave)});
    std::vector<ItemRegistrado> itens;
    while (linha->next()) {
        itens.push_back(
            {linha->integer("NO_REG"),
             static_cast<int>(linha->integer("NRO_COR")),
             trim(linha->text("PROT_AUT")),
             linha->date("DT_AUT"),
             {trim(linha->text("GRUPO_ALT")), trim(linha->text("CAMPO_ALT")),
              trim(linha->text("VALOR_ALT")), static_cast<int>(linha->integer("NO_IT_ALT"))}});
    }
    return itens;
}

void gravarItensPendentes(db::Backend& banco, const CartaParaGravar& carta,
                          std::int64_t primeiroRegistro) {
    gravarTodosOuNenhum(banco, carta, [&](std::size_t i, const ItemCorrecao& item) {
        banco.execute(
            "INSERT INTO SICRTCCE (NO_REG, CODIGO_CRT, SERIE_CRT, NRO_COR, CHAVE_CTE, GRUPO_ALT, "
            "CAMPO_ALT, VALOR_ALT, NO_IT_ALT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {primeiroRegistro + static_cast<std::int64_t>(i), codigoCrt(carta), carta.serie,
             static_cast<std::int64_t>(carta.nroCor), carta.chave, item.grupo, item.campo,
             item.valor, numeroDoItem(item)});
    });
}

void registrarAutorizacaoCarta(db::Backend& banco, std::string_view chave, int nroCor,
                               const AutorizacaoCarta& autorizacao) {
    banco.execute(
        "UPDATE SICRTCCE SET PROT_AUT = ?, DT_AUT = ?, HORA_AUT = ?, STATUS = ? "
        "WHERE CHAVE_CTE = ? AND NRO_COR = ?",
        {autorizacao.protocolo, autorizacao.data, autorizacao.hora,
         static_cast<std::int64_t>(autorizacao.status), std::string(chave),
         static_cast<std::int64_t>(nroCor)});
}

void inserirCartaAutorizada(db::Backend& banco, const CartaParaGravar& carta,
                            const AutorizacaoCarta& autorizacao, std::string_view usuario) {
    auto conhecimento =
        banco.select("SELECT NO_REG FROM SICRTC" + ondeConhecimento(),
                     chaveConhecimento(db::Banco::Firebird, carta.numero, carta.serie));
    const std::int64_t registro = conhecimento->next() ? conhecimento->integer("NO_REG") : 0;
    gravarTodosOuNenhum(banco, carta, [&](std::size_t, const ItemCorrecao& item) {
        banco.execute(
            "INSERT INTO SICRTCCE (NO_REG, CODIGO_CRT, SERIE_CRT, NRO_COR, PROT_AUT, DT_AUT, "
            "CHAVE_CTE, GRUPO_ALT, CAMPO_ALT, VALOR_ALT, HORA_AUT, STATUS, NO_IT_ALT, USUARIO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {registro, codigoCrt(carta), carta.serie, static_cast<std::int64_t>(carta.nroCor),
             autorizacao.protocolo, autorizacao.data, carta.chave, item.grupo, item.campo,
             item.valor, autorizacao.hora, static_cast<std::int64_t>(autorizacao.status),
             numeroDoItem(item), std::string(usuario)});
    });
}

void guardarCartaPendente(db::Backend& banco, db::Banco tipo, const CartaParaGravar& carta) {
    if (tipo == db::Banco::Dbf) {
        // Numbered and added in one step for other writers of the table.
        const auto reserva = banco.reservarInclusao("SICRTCCE");
        gravarItensPendentes(banco, carta, ultimoRegistroCarta(banco) + 1);
    }
}

void registrarCartaAutorizada(db::Backend& banco, db::Banco tipo, const CartaParaGravar& carta,
                              const AutorizacaoCarta& autorizacao, std::string_view codigoUsuario) {
    if (tipo == db::Banco::Dbf) {
        registrarAutorizacaoCarta(banco, carta.chave, carta.nroCor, autorizacao);
    } else {
        inserirCartaAutorizada(banco, carta, autorizacao, codigoUsuario);
    }
}

}  // namespace records
