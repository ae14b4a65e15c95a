#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "platform/date_time.h"
#include "records/cartas_correcao.h"
#include "run/execucao.h"
#include "ui/port/janela_carta_correcao.h"

// Operation 21: the correction letter (CC-e) of an authorised CT-e, composed item by item,
// sent to the authority as an event, recorded in SICRTCCE, printed and queued for the mailer.
namespace operations {

inline constexpr std::string_view kTituloCartaCorrecao = "Carta de Correção Eletrônica";
inline constexpr std::string_view kPrazoExpirado =
    "Não é permitido emitir Carta de Correção para um CT-e autorizado a mais de 30 dias!";

// The letter's items as the records keep them.
using records::ItemCorrecao;
using records::ItemRegistrado;

// What the window shows and holds while the letter is composed.
struct EstadoCartaCorrecao {
    std::string codigo_crt;  // "000" + the number
    std::string serie_crt;
    std::string cnpjEmissor;
    std::string chave;
    std::string cteSai;  // "P" production
    platform::TDateTime dataAutorizacaoCTe = 0;
    int numeroSequencial = 1;  // the correction number of the letter being composed
    std::int64_t proxRegCCE = 0;
    std::vector<ItemCorrecao> pendentes;
    std::vector<ItemRegistrado> registradas;
    std::vector<std::string> cidades;  // the clients' cities the city editors offer

    std::string ambiente() const { return cteSai == "P" ? "Produção" : "Homologação"; }
};

// What the window shows of the letter: dates as "dd/mm/yyyy", item number 0 as none.
ui::TelaCartaCorrecao telaCarta(const EstadoCartaCorrecao& estado);

// Over 30 days since the CT-e's authorisation, counted in whole days; a CT-e never authorised
// (no date) is past it too.
bool prazoExpirado(platform::TDateTime autorizacaoCTe, platform::TDateTime hoje);

// The hint that refuses the item ("Grupo inválido.", "Campo inválido.", "Registro já
// incluido.", "Valor alterado inválido."); nothing when it can be added.
std::optional<std::string> recusaDoItem(const EstadoCartaCorrecao& estado,
                                        const ui::ItemDigitado& digitado);

// The item as stored: the value converted for its field, the item number read.
ItemCorrecao itemCorrecao(const ui::ItemDigitado& digitado);

// "<codigo_crt>_<serie_crt>_<n>": the letter's XML and PDF names without extension.
std::string nomeArquivoCarta(std::string_view codigo_crt, std::string_view serie_crt, int nroCor);

// Runs the window until it is closed or a letter was sent.
void FrmCadCartaCorrecao(run::Execucao& execucao, ui::JanelaCartaCorrecao& janela);

// The dispatch's entry: the window; its failure shown in an error box.
void operacaoCartaCorrecao(run::Execucao& execucao, ui::JanelaCartaCorrecao& janela);

}  // namespace operations
