#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "platform/date_time.h"

namespace records {

// A party of the correction letter as the letter's query returns it.
struct ParteCarta {
    std::string nome;
    std::string logradouro;
    std::string numero;
    std::string complemento;
    std::string bairro;
    std::string cidade;
    std::string uf;
    std::string cep;
    std::string cnpjCpf;
    std::string ie;
    std::string fone;
};

struct ItemCarta {
    std::string grupo;
    std::string campo;
    std::string valor;
};

struct CartaCorrecaoImpressa {
    ParteCarta emitente;
    // FAT_CONS: "D" recipient, "R" sender, "C" dispatcher, "P" receiver, else the other taker.
    std::string fatCons;
    ParteCarta remetente, destinatario, expedidor, recebedor, outroTomador;
    std::string chave;
    std::string modelo = "57";
    std::string serie;
    std::string numero;
    platform::TDateTime dataAutorizacaoCTe = 0;
    std::string horaAutorizacaoCTe;
    std::string cteSai;  // "P" production, "H" test environment
    platform::TDateTime dataAutorizacao = 0;
    std::string horaAutorizacao;
    int nroCor = 0;
    int status = 0;
    std::string protocolo;
    std::vector<ItemCarta> itens;
};

// The printed letter's data for a key and correction number: its items (ordered by group,
// descending) with the CT-e's registration and bill and the parties of the bill. Nothing
// when the letter has no item joined to both. The emitter is the caller's.
std::optional<CartaCorrecaoImpressa> consultaCartaCorrecao(db::Backend& banco,
                                                           std::string_view chave, int nroCor);

}  // namespace records
