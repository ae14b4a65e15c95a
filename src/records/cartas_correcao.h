#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/banco.h"
#include "platform/date_time.h"

// The correction letters' rows in SICRTCCE and what the letter window reads about its CT-e.
// Every value travels as a bound parameter.
namespace records {

// One correction as SICRTCCE keeps it and the event sends it.
struct ItemCorrecao {
    std::string grupo;
    std::string campo;
    std::string valor;
    int nroItem = 0;  // 0: none
    friend bool operator==(const ItemCorrecao&, const ItemCorrecao&) = default;
};

// A row of SICRTCCE for the CT-e: one item of a letter already registered.
struct ItemRegistrado {
    std::int64_t noReg = 0;
    int nroCor = 0;
    std::string protocolo;
    std::optional<db::Date> dataAutorizacao;  // none: the authority has not accepted it
    ItemCorrecao item;
};

// The authorisation of the CT-e: its registration joined with its bill.
struct AutorizacaoDaCarta {
    std::string chave;
    std::string cteSai;
    std::optional<db::Date> dataAutorizacao;
};

// Nothing when the bill has no registration (it was never authorised).
std::optional<AutorizacaoDaCarta> lerAutorizacaoDaCarta(db::Backend& banco, std::string_view numero,
                                                        std::string_view serie);

// A date column as the program's date-time; 0 for no date.
platform::TDateTime dataDoRegistro(const std::optional<db::Date>& data);

// 1 + the highest correction number of the key (1 when none).
int proximaCorrecao(db::Backend& banco, std::string_view chave);
// The highest NO_REG of the table (0 when empty).
std::int64_t ultimoRegistroCarta(db::Backend& banco);
// The key's rows, by correction number and record.
std::vector<ItemRegistrado> itensRegistrados(db::Backend& banco, std::string_view chave);

// One letter as the authority registered it.
struct AutorizacaoCarta {
    std::string protocolo;
    db::Date data;
    std::string hora;  // "hh:mm:ss"
    int status = 0;
};

struct CartaParaGravar {
    std::string numero;  // zero-filled to 6
    std::string serie;
    std::string chave;
    int nroCor = 0;
    std::vector<ItemCorrecao> itens;
};

// A new letter before the authority answers: on DBF its items are kept pending (numbered after
// the table's last record), so a letter the authority did not take can be resent; Firebird
// keeps nothing until the authorisation.
void guardarCartaPendente(db::Backend& banco, db::Banco tipo, const CartaParaGravar& carta);

// The letter the authority registered: DBF completes its pending rows
// (registrarAutorizacaoCarta), Firebird inserts them authorised (inserirCartaAutorizada).
void registrarCartaAutorizada(db::Backend& banco, db::Banco tipo, const CartaParaGravar& carta,
                              const AutorizacaoCarta& autorizacao, std::string_view codigoUsuario);

// DBF: the letter's items before the authority answers, numbered from `primeiroRegistro`,
// without protocol. All of them or none: rows written before a failure are taken back.
void gravarItensPendentes(db::Backend& banco, const CartaParaGravar& carta,
                          std::int64_t primeiroRegistro);

// DBF: the authorisation on every row of the key and correction number.
void registrarAutorizacaoCarta(db::Backend& banco, std::string_view chave, int nroCor,
                               const AutorizacaoCarta& autorizacao);

// Firebird: the authorised letter's rows, each with the bill's NO_REG and the user. All of
// them or none.
void inserirCartaAutorizada(db::Backend& banco, const CartaParaGravar& carta,
                            const AutorizacaoCarta& autorizacao, std::string_view usuario);

}  // namespace records
