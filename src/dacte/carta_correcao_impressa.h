#pragma once

#include <string>
#include <vector>

#include "report/prepared_report.h"
#include "platform/date_time.h"

namespace dacte {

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

// The printed letter; its lines are padded with empty ones up to 32.
report::PreparedReport prepararCartaCorrecao(const CartaCorrecaoImpressa& carta,
                                             platform::TDateTime agora);

// The letter's formats: postcode "13.010-100", phone "(19)3251-4400", CNPJ or CPF by length.
std::string cepDaCarta(const std::string& cep);
std::string foneDaCarta(const std::string& fone);
std::string documentoDaCarta(const std::string& cnpjCpf);

}  // namespace dacte
