// The correction letter window on a terminal: items, sending, resending and printing.
#include "ui/console/janela_carta_correcao_console.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <istream>
#include <ostream>

#include <fmt/format.h>

#include "platform/texto_campo.h"
#include "ui/console/janela_console.h"

namespace ui {

namespace {

// Runs the correction letter as a loop of printed state and typed commands. aguardar prints the
// pending and registered rows, reads one line and returns a request with a zero-based row index;
// it carries out nothing itself. painelItem asks for group, field, value and item number in that
// order, since each answer decides the list offered next. Both read through lerLinha and turn
// typed numbers into indexes with posicao. This limit is counted in characters by
// PrimeirosCaracteres and applied before the value is checked.
constexpr std::size_t kTamanhoValor = 500;

// The 1-based position a typed number names in a list of `tamanho`; nothing otherwise.
std::optional<std::size_t> posicao(std::string_view texto, std::size_t tamanho) {
    // Parsing into an unsigned type refuses a minus sign, and the end check refuses trailing text:
    // in a list of 3, "2" gives index 1, while "0", "4", "-1" and "2a" give nothing.
    std::size_t numero = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size() || numero == 0 ||
        numero > tamanho) {
        return std::nullopt;
    }
    return numero - 1;
}

std::string maiusculas(std::string_view texto) {
    std::string resultado(texto);
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // accented bytes can be where char is signed.
    std::transform(resultado.begin(), resultado.end(), resultado.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return resultado;
}

void mostrarEstado(std::ostream& saida, const TelaCartaCorrecao& estado) {
    saida << "\n=== Carta de Correção Eletrônica ===\n"
          << "Código: " << estado.codigo_crt << "  Série: " << estado.serie_crt
          << "  CNPJ Emissor: " << estado.cnpjEmissor << "\n"
          << "Chave do CTe vinculado ao evento: " << estado.chave << "\n"
          << "Ambiente: " << estado.ambiente << "\n"
          << "Número Sequencial: " << estado.numeroSequencial << "\n"
          << "--- Cadastro ---\n"
          << "Nº Correção | Grupo Alterado | Campo Alterado | Valor Alterado | Nº Item Alterado\n";
    if (estado.pendentes.empty()) {
        saida << "Pressione INSERT para inserir\n";
    }
    for (std::size_t i = 0; i < estado.pendentes.size(); ++i) {
        const LinhaCorrecao& item = estado.pendentes[i];
        // The leading number is the one the E command takes, and the one in the second list serves
        // R and P. Both count from 1, as posicao expects.
        saida << fmt::format("{}) {} | {} | {} | {} | {}\n", i + 1, estado.numeroSequencial,
                             item.grupo, item.campo, item.valor, item.nroItem);
    }
    saida << "--- Consulta ---\n"
          << "Nº Registro | Nº Correção | Protocolo Autorização | Data Autorização | Grupo "
             "Alterado | Campo Alterado | Valor Alterado | Nº Item Alterado\n";
    if (estado.registradas.empty()) {
        saida << "Nenhum registro\n";
    }
    for (std::size_t i = 0; i < estado.registradas.size(); ++i) {
        const LinhaRegistrada& r = estado.registradas[i];
        saida << fmt::format("{}) {} | {} | {} | {} | {} | {} | {} | {}\n", i + 1, r.noReg,
                             r.nroCor, r.protocolo, r.dataAutorizacao, r.item.grupo, r.item.campo,
                             r.item.valor, r.item.nroItem);
    }
    saida << "Comandos: I (inserir), E n (excluir), ENVIAR, R n (reenviar), P n (imprimir); "
             "linha vazia fecha\n> "
          << std::flush;
}

}  // namespace

JanelaCartaCorrecaoConsole::JanelaCartaCorrecaoConsole(std::istream& entrada, std::ostream& saida)
    : entrada_(entrada), saida_(saida) {}

std::optional<std::string> JanelaCartaCorrecaoConsole::lerLinha() {
    std::string linha;
    // Nothing means the input ended, while a blank line comes back as an empty string; painelItem
    // relies on the difference, since a blank field or value does not cancel the panel.
    if (!std::getline(entrada_, linha)) {
        saida_ << "\n";
        return std::nullopt;
    }
    return std::string(platform::trim(linha));
}

std::optional<PedidoCarta> JanelaCartaCorrecaoConsole::aguardar(const TelaCartaCorrecao& tela) {
    while (true) {
        mostrarEstado(saida_, tela);
        const std::optional<std::string> linha = lerLinha();
        if (!linha || linha->empty()) {
            return std::nullopt;
        }
        // Without a space find gives npos and substr takes the whole line. "e 2" splits into "E"
        // and "2".
        const std::string comando = maiusculas(linha->substr(0, linha->find(' ')));
        const std::string argumento(platform::trim(linha->find(' ') == std::string::npos
                                                       ? std::string()
                                                       : linha->substr(linha->find(' '))));
        if (comando == "I") {
            return PedidoCarta{AcaoCarta::Inserir};
        }
        if (comando == "ENVIAR") {
            return PedidoCarta{AcaoCarta::Enviar};
        }
        // Each command is paired with the size of the list its number refers to: E counts pending
        // rows, R and P registered ones.
        const struct {
            const char* comando;
            AcaoCarta acao;
            std::size_t linhas;
        } comLinha[] = {{"E", AcaoCarta::Excluir, tela.pendentes.size()},
                        {"R", AcaoCarta::Reenviar, tela.registradas.size()},
                        {"P", AcaoCarta::Imprimir, tela.registradas.size()}};
        for (const auto& opcao : comLinha) {
            if (comando == opcao.comando) {
                // A missing or out-of-range number does not return, so it ends at the invalid
                // command message and the state is printed again. With two pending rows "E 2" asks
                // to delete index 1 and "E 3" is refused.
                if (const auto indice = posicao(argumento, opcao.linhas)) {
                    return PedidoCarta{opcao.acao, *indice};
                }
            }
        }
        saida_ << "Comando inválido: " << *linha << "\n";
    }
}

std::optional<ItemDigitado> JanelaCartaCorrecaoConsole::painelItem(
    const TelaCartaCorrecao& tela, const std::vector<GrupoCorrecao>& grupos) {
    saida_ << "--- Item da carta de correção ---\n";
    for (std::size_t i = 0; i < grupos.size(); ++i) {
        saida_ << fmt::format("{:2}) {} - {}\n", i + 1, grupos[i].valor, grupos[i].descricao);
    }
    saida_ << "Grupo Alterado: " << std::flush;
    const std::optional<std::string> grupoDigitado = lerLinha();
    if (!grupoDigitado || grupoDigitado->empty()) {
        return std::nullopt;
    }
    ItemDigitado item;
    const auto numeroGrupo = posicao(*grupoDigitado, grupos.size());
    // A position in the list wins over a stored value, so digits within the list's range are read
    // as a position; other text is kept as typed.
    item.grupo = numeroGrupo ? std::string(grupos[*numeroGrupo].valor) : *grupoDigitado;
    const GrupoCorrecao* grupo = grupoCorrecao(grupos, item.grupo);
    // With an unknown group there are no fields to offer, so the item goes back with only the
    // group filled in, leaving the caller to deal with it.
    if (grupo == nullptr) {
        return item;
    }
    for (std::size_t i = 0; i < grupo->campos.size(); ++i) {
        saida_ << fmt::format("{:2}) {} - {}\n", i + 1, grupo->campos[i].valor,
                              grupo->campos[i].descricao);
    }
    saida_ << "Campo Alterado: " << std::flush;
    const std::optional<std::string> campoDigitado = lerLinha();
    if (!campoDigitado) {
        return std::nullopt;
    }
    const auto numeroCampo = posicao(*campoDigitado, grupo->campos.size());
    item.campo = numeroCampo ? std::string(grupo->campos[*numeroCampo].valor) : *campoDigitado;
    const CampoCorrecao* campo = campoCorrecao(*grupo, item.campo);
    // Same early return as for the group: without a known field there is no editor to check a
    // value against.
    if (campo == nullptr) {
        return item;
    }
    const EditorValor& editor = campo->editor;
    for (std::size_t i = 0; i < editor.opcoes.size(); ++i) {
        saida_ << fmt::format("{:2}) {}\n", i + 1, editor.opcoes[i]);
    }
    // The cities are printed without numbers because posicao below looks only at editor.opcoes; a
    // city has to be typed out.
    if (editor.tipo == TipoEditor::ListaCidades) {
        for (const std::string& cidade : tela.cidades) {
            saida_ << "    " << cidade << "\n";
        }
    }
    saida_ << "Valor Alterado: " << std::flush;
    const std::optional<std::string> valorDigitado = lerLinha();
    if (!valorDigitado) {
        return std::nullopt;
    }
    std::string valor = *valorDigitado;
    // With options "A" and "B", typing "2" gives "B". An editor with no options never matches
    // here, so a numeric value stays as typed.
    if (const auto opcao = posicao(valor, editor.opcoes.size())) {
        valor = std::string(editor.opcoes[*opcao]);
    }
    // What VALOR_ALT and the event's valorAlterado hold.
    valor = platform::PrimeirosCaracteres(valor, kTamanhoValor);
    // The preselected entry stands in only for an empty answer, and it goes through editorAceita
    // like a typed one.
    if (valor.empty() && !editor.preSelecionado.empty()) {
        valor = std::string(editor.preSelecionado);
    }
    // A refused value is reported but does not end the panel: item.valor keeps its initial content
    // and the item number is still asked.
    if (editorAceita(editor, valor)) {
        item.valor = valor;
    } else {
        saida_ << "Valor não aceito para o campo " << campo->valor << ": " << valor << "\n";
    }
    saida_ << "Nº Item Alterado: " << std::flush;
    const std::optional<std::string> numero = lerLinha();
    if (!numero) {
        return std::nullopt;
    }
    // An empty answer passes too, as all_of is true for no characters. "7" and "12" are kept;
    // "123" and "1a" leave the number unset.
    if (numero->size() <= 2 &&
        std::all_of(numero->begin(), numero->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        item.nroItem = *numero;
    }
    return item;
}

void JanelaCartaCorrecaoConsole::dica(std::string_view texto) {
    saida_ << texto << "\n";
}

}  // namespace ui
