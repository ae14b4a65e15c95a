/*
 * Implements four window ports as text dialogues over an input and an output stream. Each
 * `aguardar` receives the current values, lets the user type over a copy and returns that copy
 * with the chosen action, or nothing once the input ends. No typed value is kept between calls, so
 * a caller that wants to go on after a search passes the returned values in again.
 */
#pragma once

#include <iosfwd>

#include "ui/port/janela_consulta_protocolo.h"
#include "ui/port/janela_envio_lote.h"
#include "ui/port/janela_regeracao.h"
#include "ui/port/janela_reimpressao_lote.h"

// The windows of number ranges and filters on a terminal, read box by box (janela_console.h).
namespace ui {

class JanelaRegeracaoConsole final : public JanelaRegeracao {
  public:
    JanelaRegeracaoConsole(std::istream& entrada, std::ostream& saida);
    std::optional<PedidoRegeracao> aguardar(const CamposRegeracao& campos) override;

  private:
    // Held by reference and not owned: both streams must outlive the window.
    std::istream& entrada_;
    std::ostream& saida_;
};

// `abrir` and `abrirPortal` only write to the output; `aguardar` is the one that reads.
class JanelaConsultaProtocoloConsole final : public JanelaConsultaProtocolo {
  public:
    JanelaConsultaProtocoloConsole(std::istream& entrada, std::ostream& saida);
    void abrir(std::string_view pastaXML) override;
    std::optional<PedidoConsultaProtocolo> aguardar(const CamposConsultaProtocolo& campos) override;
    // The page's address and the key are printed for the user to open and type.
    void abrirPortal(std::string_view endereco, std::string_view chave,
                     std::string_view pastaXML) override;

  private:
    std::istream& entrada_;
    std::ostream& saida_;
};

class JanelaEnvioLoteConsole final : public JanelaEnvioLote {
  public:
    JanelaEnvioLoteConsole(std::istream& entrada, std::ostream& saida);
    std::optional<PedidoEnvioLote> aguardar(const FiltrosEnvioLote& filtros) override;

  private:
    std::istream& entrada_;
    std::ostream& saida_;
};

class JanelaReimpressaoLoteConsole final : public JanelaReimpressaoLote {
  public:
    JanelaReimpressaoLoteConsole(std::istream& entrada, std::ostream& saida);
    // `aoSair` is used only during the call and is not stored.
    std::optional<PedidoReimpressao> aguardar(const FiltrosReimpressao& filtros,
                                              const SaidaDoFiltro& aoSair) override;

  private:
    std::istream& entrada_;
    std::ostream& saida_;
};

}  // namespace ui
