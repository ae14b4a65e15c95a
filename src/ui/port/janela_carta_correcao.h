#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/port/grupos_correcao.h"

namespace ui {

// One correction as the window lists it.
struct LinhaCorrecao {
    std::string grupo;
    std::string campo;
    std::string valor;
    std::string nroItem;  // empty: none
};

// One item of a letter already registered.
struct LinhaRegistrada {
    std::string noReg;
    std::string nroCor;
    std::string protocolo;
    std::string dataAutorizacao;  // "dd/mm/yyyy"; empty when the authority has not accepted it
    LinhaCorrecao item;
};

// What the window "Carta de Correção Eletrônica" shows while the letter is composed.
struct TelaCartaCorrecao {
    std::string codigo_crt;
    std::string serie_crt;
    std::string cnpjEmissor;
    std::string chave;
    std::string ambiente;  // "Produção" or "Homologação"
    int numeroSequencial = 1;
    std::vector<LinhaCorrecao> pendentes;
    std::vector<LinhaRegistrada> registradas;
    std::vector<std::string> cidades;  // the clients' cities the city editors offer
};

// The item panel as the user left it: group and field by stored value, the value as typed
// (a fixed list's entry as listed), the item number box.
struct ItemDigitado {
    std::string grupo;
    std::string campo;
    std::string valor;
    std::string nroItem;
    friend bool operator==(const ItemDigitado&, const ItemDigitado&) = default;
};

enum class AcaoCarta {
    Inserir,   // open the item panel
    Excluir,   // the pending item `indice`
    Enviar,    // the pending items as a new letter
    Reenviar,  // the registered letter of row `indice`
    Imprimir,  // the registered letter of row `indice`
};

struct PedidoCarta {
    AcaoCarta acao = AcaoCarta::Enviar;
    std::size_t indice = 0;
};

// The correction letter window, whatever shows it.
class JanelaCartaCorrecao {
  public:
    virtual ~JanelaCartaCorrecao() = default;
    // What the user asks for next; nothing when the window was closed.
    virtual std::optional<PedidoCarta> aguardar(const TelaCartaCorrecao& tela) = 0;
    // The item panel over the groups it offers, filled in; nothing when it was cancelled.
    virtual std::optional<ItemDigitado> painelItem(const TelaCartaCorrecao& tela,
                                                   const std::vector<GrupoCorrecao>& grupos) = 0;
    // The balloon hint the panel shows on the box at fault.
    virtual void dica(std::string_view texto) = 0;
};

}  // namespace ui
