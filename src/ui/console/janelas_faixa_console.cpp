// The range and filter windows of operations 14, 15, 18 and 19 on a terminal.
#include "ui/console/janelas_faixa_console.h"

#include <functional>
#include <ostream>
#include <vector>

#include "ui/console/janela_console.h"

namespace ui {

namespace {

// What a window of boxes needs on a terminal: its title, its boxes over the values being
// typed, its buttons and the action each button or box search stands for.
template <typename Acao, typename Campos>
struct FormaConsole {
    std::string_view titulo;
    // A function instead of a ready list, because the boxes hold pointers into the values being
    // typed, and those are a new copy on each call while the form itself is shared.
    std::function<std::vector<CaixaConsole>(Campos&)> caixas;
    std::vector<std::string_view> botoes;
    // Parallel to `botoes`: the index of the chosen button is looked up here without a bounds
    // check. It needs at least one entry, since index 0 is also the fallback choice.
    std::vector<Acao> acoesDosBotoes;
    // One entry for each box, in box order, so that the index of a search box lands on its action.
    // Boxes without a search need a filler entry to keep the positions right; it is never read.
    std::vector<Acao> acoesDasPesquisas;  // by box
};

// The window once: the boxes typed over a copy of `campos`; `aoSair` is told each box left.
template <typename Acao, typename Campos>
std::optional<PedidoJanela<Acao, Campos>> lerPedido(
    std::istream& entrada, std::ostream& saida, const FormaConsole<Acao, Campos>& forma,
    const Campos& campos,
    const std::function<std::optional<std::size_t>(Campos&, std::size_t)>& aoSair = {}) {
    // The box pointers and the callback below both refer to this object, so it has to stay in
    // place until lerJanelaConsole returns.
    PedidoJanela<Acao, Campos> pedido{.campos = campos};
    SaidaDaCaixa saidaDaCaixa;
    // An empty `aoSair` must leave `saidaDaCaixa` empty as well: lerJanelaConsole tests it before
    // calling, and a lambda around an empty function would throw when called.
    if (aoSair) {
        saidaDaCaixa = [&](std::size_t caixa) { return aoSair(pedido.campos, caixa); };
    }
    const auto lido = lerJanelaConsole(entrada, saida, forma.titulo, forma.caixas(pedido.campos),
                                       forma.botoes, saidaDaCaixa);
    if (!lido) {
        return std::nullopt;
    }
    // The same index means a button or a box depending on `tipo`. In the lot window, button "2"
    // arrives as index 1 and gives ConfirmarSemVisualizar, while "F8" in the second box is also
    // index 1 but gives PesquisarFinal.
    pedido.acao = lido->tipo == PedidoConsole::Tipo::Botao ? forma.acoesDosBotoes[lido->indice]
                                                           : forma.acoesDasPesquisas[lido->indice];
    return pedido;
}

}  // namespace

JanelaRegeracaoConsole::JanelaRegeracaoConsole(std::istream& entrada, std::ostream& saida)
    : entrada_(entrada), saida_(saida) {}

std::optional<PedidoRegeracao> JanelaRegeracaoConsole::aguardar(const CamposRegeracao& campos) {
    using enum AcaoRegeracao;
    // Built on the first call and shared by later ones. That works because it holds no typed
    // value: the lambda captures nothing and gets the current boxes as its argument.
    static const FormaConsole<AcaoRegeracao, CamposRegeracao> forma{
        "Regerar Arquivo de Envio",
        [](CamposRegeracao& caixas) -> std::vector<CaixaConsole> {
            // "F8" in the third box comes back as index 2, which the last list turns into
            // PesquisarFinal. Reordering the boxes means reordering that list too.
            return {{"CT-e Inicial:", &caixas.CodigoCTeIni, MascaraCaixa::Numero, true},
                    {"Série:", &caixas.SerieIni, MascaraCaixa::Serie},
                    {"CT-e Final:", &caixas.CodigoCTeFim, MascaraCaixa::Numero, true},
                    {"Série:", &caixas.SerieFim, MascaraCaixa::Serie}};
        },
        {"Confirmar"},
        {Confirmar},
        {PesquisarInicial, Confirmar, PesquisarFinal, Confirmar}};
    // With a single button no choice is asked: leaving the last box confirms.
    return lerPedido(entrada_, saida_, forma, campos);
}

JanelaConsultaProtocoloConsole::JanelaConsultaProtocoloConsole(std::istream& entrada,
                                                               std::ostream& saida)
    : entrada_(entrada), saida_(saida) {}

// Only prints the note; nothing is read until `aguardar`.
void JanelaConsultaProtocoloConsole::abrir(std::string_view pastaXML) {
    saida_ << "Para impressão do DACTE salvar o XML no diretório: " << pastaXML << "\n";
}

std::optional<PedidoConsultaProtocolo> JanelaConsultaProtocoloConsole::aguardar(
    const CamposConsultaProtocolo& campos) {
    using enum AcaoConsultaProtocolo;
    // Two buttons, so a choice line follows the boxes: an empty line or "1" gives Confirmar, "2"
    // gives DACTe.
    static const FormaConsole<AcaoConsultaProtocolo, CamposConsultaProtocolo> forma{
        "Consulta Protocolo",
        [](CamposConsultaProtocolo& caixas) -> std::vector<CaixaConsole> {
            return {{"CT-e:", &caixas.numero, MascaraCaixa::Numero, true},
                    {"Série:", &caixas.serie, MascaraCaixa::Serie}};
        },
        {"Confirmar", "DACTe"},
        {Confirmar, DACTe},
        {Pesquisar, Confirmar}};
    return lerPedido(entrada_, saida_, forma, campos);
}

void JanelaConsultaProtocoloConsole::abrirPortal(std::string_view endereco, std::string_view chave,
                                                 std::string_view pastaXML) {
    saida_ << "Consulta Protocolo: " << endereco << "\n"
           << "Chave de acesso: " << chave << "\n"
           << "Salve o XML autorizado em: " << pastaXML << "\n";
}

JanelaEnvioLoteConsole::JanelaEnvioLoteConsole(std::istream& entrada, std::ostream& saida)
    : entrada_(entrada), saida_(saida) {}

std::optional<PedidoEnvioLote> JanelaEnvioLoteConsole::aguardar(const FiltrosEnvioLote& filtros) {
    using enum AcaoEnvioLote;
    // The series box comes last here, so the filler is the third search action, after the two real
    // ones.
    static const FormaConsole<AcaoEnvioLote, FiltrosEnvioLote> forma{
        "Enviar CT-e em Lote",
        [](FiltrosEnvioLote& caixas) -> std::vector<CaixaConsole> {
            return {{"CT-e Inicial (F8):", &caixas.CodCTeIni, MascaraCaixa::Numero, true},
                    {"CT-e Final (F8):", &caixas.CodCteFim, MascaraCaixa::Numero, true},
                    {"Série:", &caixas.SerieCTe, MascaraCaixa::Serie}};
        },
        {"Confirmar e visualizar o DACTE", "Confirmar sem visualizar o DACTE"},
        {ConfirmarVisualizando, ConfirmarSemVisualizar},
        {PesquisarInicial, PesquisarFinal, ConfirmarVisualizando}};
    return lerPedido(entrada_, saida_, forma, filtros);
}

JanelaReimpressaoLoteConsole::JanelaReimpressaoLoteConsole(std::istream& entrada,
                                                           std::ostream& saida)
    : entrada_(entrada), saida_(saida) {}

std::optional<PedidoReimpressao> JanelaReimpressaoLoteConsole::aguardar(
    const FiltrosReimpressao& filtros, const SaidaDoFiltro& aoSair) {
    using enum AcaoReimpressao;
    // The dates take indices 0 and 1 and the numbers 2 and 3. `aoSair` receives and returns these
    // same indices, so a change in the order of the boxes also changes what the callback must
    // expect.
    static const FormaConsole<AcaoReimpressao, FiltrosReimpressao> forma{
        "Reimpressão em Lote",
        [](FiltrosReimpressao& caixas) -> std::vector<CaixaConsole> {
            return {{"Data Inicial:", &caixas.DataIni, MascaraCaixa::Data},
                    {"Data Final:", &caixas.DataFin, MascaraCaixa::Data},
                    {"CT-e Inicial (F8):", &caixas.CodCTeIni, MascaraCaixa::Numero, true},
                    {"CT-e Final (F8):", &caixas.CodCTeFim, MascaraCaixa::Numero, true}};
        },
        {"Confirmar"},
        {Confirmar},
        {Confirmar, Confirmar, PesquisarInicial, PesquisarFinal}};
    // The template also deduces Campos from this argument, so SaidaDoFiltro has to be the very
    // std::function type lerPedido declares, not just something convertible to it.
    return lerPedido(entrada_, saida_, forma, filtros, aoSair);
}

}  // namespace ui
