// Reprints the DACTE of authorised CT-e found by date or number range.
#include "operations/reimpressao_lote.h"

#include <fmt/format.h>

#include <exception>
#include <vector>

#include "operations/impressao_dacte.h"
#include "operations/modelo_contingencia.h"
#include "operations/numero_texto.h"
#include "operations/pesquisa_conhecimentos.h"
#include "operations/texto_campo.h"
#include "operations/xml_armazenado.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "records/conhecimentos_autorizados.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

// Number of opening lines of the list of CT-e without XML.
constexpr std::size_t kCabecalhoSemXML = 5;

// "dd/mm/yyyy" as a database date.
db::Date dataDe(std::string_view texto) {
    // The pieces are cut by position: "05/03/2024" gives year 2024, month 3, day 5. A text shorter
    // than six characters makes substr throw std::out_of_range.
    return {numeroDoTexto(texto.substr(6, 4)), numeroDoTexto(texto.substr(3, 2)),
            numeroDoTexto(texto.substr(0, 2))};
}

// "dd/mm/yyyy" as "yyyymmdd", which orders as the dates do.
std::string ordenavel(std::string_view data) {
    // "28/02/2024" becomes "20240228" and "05/03/2024" becomes "20240305", so plain text
    // comparison puts February first, which the original form would not.
    return std::string(data.substr(6, 4)) + std::string(data.substr(3, 2)) +
           std::string(data.substr(0, 2));
}

void avisar(ui::MessageWindow& mensagens, std::string_view texto) {
    mensagens.Mensagem(run::kTituloCTe, texto, ui::Botoes::Ok);
}

// What the lot needs of one bill: number and series to name it in the warning list, the key to
// find its XML, and the emission type to choose the print layout.
struct ConhecimentoLote {
    std::string numero;
    std::string serie;
    std::string chave;
    int tipoEmissao = 0;
};

std::vector<ConhecimentoLote> selecionar(db::Backend& banco, const FiltrosReimpressao& filtros) {
    std::optional<records::Faixa<db::Date>> datas;
    // A range needs both ends; with one missing it stays empty and is passed on as no range. The
    // two ranges are independent, so dates and numbers can be given together.
    if (!filtros.DataIni.empty() && !filtros.DataFin.empty()) {
        datas = records::Faixa<db::Date>{dataDe(filtros.DataIni), dataDe(filtros.DataFin)};
    }
    std::optional<records::Faixa<std::string>> numeros;
    if (!trim(filtros.CodCTeIni).empty() && !trim(filtros.CodCTeFim).empty()) {
        numeros = records::Faixa<std::string>{filtros.CodCTeIni, filtros.CodCTeFim};
    }
    std::vector<ConhecimentoLote> conhecimentos;
    for (const records::AutorizadoParaImprimir& autorizado :
         records::autorizadosParaImprimir(banco, datas, numeros)) {
        conhecimentos.push_back({autorizado.numero, autorizado.serie, autorizado.chave,
                                 numeroDoTexto(autorizado.tipoEmissao)});
    }
    return conhecimentos;
}

// The stored XML of the CT-e: key + "-cte.xml", else the file named by the key alone.
std::optional<std::string> arquivoXML(const std::string& pasta, const std::string& chave) {
    // The first name that exists wins. The empty key is ruled out because the second name would
    // then be the folder path itself.
    for (const std::string& nome : {chave + "-cte.xml", chave}) {
        if (!chave.empty() && platform::fileExists(pasta + nome)) {
            return pasta + nome;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ultimoDiaDoMes(std::string_view data) {
    // Besides refusing a text that is no date, this makes the cut at position 2 below valid.
    if (!platform::dataValida(data)) {
        return std::nullopt;
    }
    // Tries the days downwards and keeps the first that exists: for "10/02/2024", days 31 and 30
    // are refused and "29/02/2024" is returned. No month is shorter than 28 days, which sets the
    // lower limit.
    for (int dia = 31; dia >= 28; --dia) {
        const std::string candidata = fmt::format("{:02}{}", dia, data.substr(2));
        if (platform::dataValida(candidata)) {
            return candidata;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> sairDoFiltro(FiltrosReimpressao& filtros, std::size_t caixa,
                                        ui::MessageWindow& mensagens) {
    constexpr std::size_t kDataIni = 0, kDataFin = 1, kCodIni = 2, kCodFim = 3;
    // Returning a box number sends the focus back there; leaving the switch by break lets the
    // focus move on.
    switch (caixa) {
        case kDataIni:
            // An initial date that is blank or invalid leaves the final date as it was. A valid
            // one replaces it, even when the user had already typed another.
            if (const auto ultimo = ultimoDiaDoMes(filtros.DataIni)) {
                filtros.DataFin = *ultimo;
            }
            break;
        case kDataFin:
            // A blank final date is accepted without a warning, so the user can pass through the
            // box.
            if (filtros.DataFin.empty()) {
                break;
            }
            if (filtros.DataIni.empty()) {
                avisar(mensagens, "Data Inicial não informada!");
                return kDataIni;
            }
            if (ordenavel(filtros.DataIni) > ordenavel(filtros.DataFin)) {
                avisar(mensagens, "Data Inicial maior que Data Final!");
                return kDataIni;
            }
            break;
        case kCodIni:
            // Copied as it stands, so emptying the initial number empties the final one too.
            filtros.CodCTeFim = filtros.CodCTeIni;
            break;
        case kCodFim:
            if (trim(filtros.CodCTeFim).empty()) {
                break;
            }
            if (trim(filtros.CodCTeIni).empty()) {
                avisar(mensagens, "Código Inicial não informado!");
                return kCodIni;
            }
            // Compared as numbers: as text, "9" would count as greater than "10" and a good range
            // would be refused.
            if (numeroDoTexto(filtros.CodCTeIni) > numeroDoTexto(filtros.CodCTeFim)) {
                avisar(mensagens, "Código Inicial maior que o Código Final!");
                return kCodIni;
            }
            break;
        default:
            break;
    }
    return std::nullopt;
}

bool reimprimirLote(run::Execucao& execucao, const FiltrosReimpressao& filtros) {
    if (filtros.DataIni.empty() && filtros.DataFin.empty() && trim(filtros.CodCTeIni).empty() &&
        trim(filtros.CodCTeFim).empty()) {
        avisar(execucao.ui.mensagens, "É necessário informar pelo menos um dos filtros!");
        return false;
    }
    execucao.ui.espera.mostrar("Gerando DACTE em Lote...", "");
    const std::vector<ConhecimentoLote> conhecimentos = selecionar(*execucao.bancoDados, filtros);
    if (conhecimentos.empty()) {
        execucao.ui.mensagens.informacao("Nenhum Conhecimento encontrado com estes filtros!");
        execucao.ui.espera.fechar();
        return false;
    }
    escolherModeloContingencia(execucao, "DACTE_1_04-Contig.fr3",
                               conhecimentos.front().tipoEmissao);

    run::ComponenteExecucao& componente = *execucao.componente;
    cte::model::Conhecimentos& lista = componente.componente.Conhecimentos;
    lista.Clear();
    const std::string pasta = execucao.contexto.caminhoEmpresa("CTe/XML/");
    std::vector<std::string> semXML{
        "                         Reimpressão de DACTE em Lote ", " ",
        " Os seguintes Conhecimentos não possuem o arquivo XML no diretório: '" + pasta + "'",
        " Para recriar o XML, realize a Consulta de cada Conhecimento.", " "};
    for (std::size_t indice = 0; indice < conhecimentos.size(); ++indice) {
        const ConhecimentoLote& conhecimento = conhecimentos[indice];
        execucao.ui.espera.progresso(indice + 1, conhecimentos.size());
        const std::string identificacao = " - " + conhecimento.numero + " - " + conhecimento.serie;
        const std::optional<std::string> arquivo = arquivoXML(pasta, conhecimento.chave);
        if (!arquivo) {
            semXML.push_back(identificacao);
            continue;
        }
        try {
            carregarXMLArmazenado(lista, *arquivo);
        } catch (const std::exception& falha) {
            // One unreadable file must not stop the others from printing.
            semXML.push_back(identificacao + " (" + falha.what() + ")");
        }
    }
    if (semXML.size() > kCabecalhoSemXML) {
        std::string texto;
        for (const std::string& linha : semXML) {
            texto += (texto.empty() ? "" : "\r\n") + linha;
        }
        execucao.ui.mensagens.Mensagem(run::kTituloCTe, texto, ui::Botoes::Ok);
    }
    if (lista.Count() > 0) {
        ImpressaoDACTE(execucao).imprimirTodos();
    }
    execucao.ui.espera.fechar();
    return true;
}

void operacaoReimpressaoLote(run::Execucao& execucao, ui::JanelaReimpressaoLote& janela) {
    FiltrosReimpressao filtros;
    // Adapts sairDoFiltro to the window's callback, which lacks the message window. The callback
    // changes the boxes it receives, so a copied number or a computed date can appear while the
    // user is still typing.
    const auto sair = [&execucao](FiltrosReimpressao& caixas, std::size_t caixa) {
        return sairDoFiltro(caixas, caixa, execucao.ui.mensagens);
    };
    while (const auto pedido = janela.aguardar(filtros, sair)) {
        filtros = pedido->campos;
        if (pedido->acao != ui::AcaoReimpressao::Confirmar) {
            const auto escolha =
                pesquisarConhecimentos(*execucao.bancoDados, execucao.contexto.BancoDados,
                                       execucao.ui.selecao, records::FiltroPesquisa::Transmitidos);
            // Choosing the initial bill sets both numbers, a range of one; choosing the final bill
            // changes the final number alone. The date boxes are untouched.
            if (escolha && pedido->acao == ui::AcaoReimpressao::PesquisarInicial) {
                filtros.CodCTeIni = filtros.CodCTeFim = escolha->numero;
            } else if (escolha) {
                filtros.CodCTeFim = escolha->numero;
            }
            continue;
        }
        if (reimprimirLote(execucao, filtros)) {
            filtros = {};
        }
    }
    platform::EncerrarPrograma();
}

}  // namespace operations
