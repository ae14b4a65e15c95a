#include "operations/regeracao_envio.h"

#include <fmt/format.h>

#include <exception>
#include <vector>

#include "operations/chave_bancos.h"
#include "operations/fila_email.h"
#include "operations/numero_texto.h"
#include "operations/pesquisa_conhecimentos.h"
#include "platform/shutdown.h"

namespace operations {

namespace {

struct ConhecimentoRegerar {
    std::string numero;          // CODIGO_CRT
    std::string serie;           // SERIE_CRT
    std::string codigoRegistro;  // CODIGO_CTE
    std::string serieRegistro;   // SERIE_CTE
    std::string chave;
    std::string email;
    std::string email2;
};

std::vector<ConhecimentoRegerar> autorizados(db::Backend& banco, const CamposRegeracao& campos) {
    auto linhas = banco.select(
        fmt::format("SELECT C.CODIGO_CRT, C.SERIE_CRT, G.CODIGO_CTE, G.SERIE_CTE, G.CHAVE, "
                    "L.EMAIL, L.EMAIL2 FROM SICRTC C "
                    "INNER JOIN SICTEREG G ON G.CODIGO_CTE = '000' || C.CODIGO_CRT AND "
                    "G.SERIE_CTE = C.SERIE_CRT "
                    "INNER JOIN CLIENTES L ON L.CODIGO_CLI = C.DESTINATA "
                    "WHERE C.CODIGO_CRT BETWEEN {0} AND {0} AND C.SERIE_CRT = {0} "
                    "ORDER BY C.CODIGO_CRT",
                    kTextoLivre),
        {ZerosEsquerda(campos.CodigoCTeIni, 6), semBrancos(campos.CodigoCTeFim),
         ZerosEsquerda(campos.SerieIni, 3)});
    std::vector<ConhecimentoRegerar> conhecimentos;
    while (linhas->next()) {
        conhecimentos.push_back(
            {semBrancos(linhas->text("CODIGO_CRT")), semBrancos(linhas->text("SERIE_CRT")),
             semBrancos(linhas->text("CODIGO_CTE")), semBrancos(linhas->text("SERIE_CTE")),
             semBrancos(linhas->text("CHAVE")), semBrancos(linhas->text("EMAIL")),
             semBrancos(linhas->text("EMAIL2"))});
    }
    return conhecimentos;
}

bool naFila(db::Backend& banco, const ConhecimentoRegerar& conhecimento) {
    auto linha = banco.select(
        fmt::format("SELECT CODIGO FROM CTEENV WHERE CODIGO_CTE = {0} AND SERIE_CTE = {0}",
                    kTextoLivre),
        {conhecimento.codigoRegistro, conhecimento.serieRegistro});
    return linha->next();
}

std::string linhaConhecimento(const ConhecimentoRegerar& conhecimento) {
    return " - Código: " + conhecimento.numero + "     Série: " + conhecimento.serie;
}

void mensagem(app::Execucao& execucao, std::string_view texto) {
    execucao.ui.mensagens.Mensagem(kTituloRegeracao, texto, ui::Botoes::Ok);
}

}  // namespace

std::string destinatariosRegeracao(std::string_view email, std::string_view email2,
                                   std::string_view backup) {
    std::string lista = semBrancos(email);
    if (!semBrancos(email2).empty()) {
        lista += ";" + semBrancos(email2);
    }
    if (!semBrancos(backup).empty()) {
        lista += (lista.empty() ? "" : ";") + semBrancos(backup);
    }
    return lista;
}

CamposRegeracao camposIniciais(std::string_view numero, std::string_view serie) {
    const std::string codigo =
        numero.find('-') == std::string_view::npos ? semBrancos(numero) : std::string();
    const std::string serieInicial = semBrancos(serie) == "-" ? std::string() : semBrancos(serie);
    return {codigo, serieInicial, codigo, serieInicial};
}

bool RegerarArquivoEnvioCTe(app::Execucao& execucao, const CamposRegeracao& campos) {
    for (const std::string* caixa :
         {&campos.CodigoCTeIni, &campos.SerieIni, &campos.CodigoCTeFim, &campos.SerieFim}) {
        if (semBrancos(*caixa).empty()) {
            mensagem(execucao, "É necessário preecher todos os campos!");
            return false;
        }
    }
    if (numeroDoTexto(campos.CodigoCTeFim) < numeroDoTexto(campos.CodigoCTeIni)) {
        mensagem(execucao, "O Código Inicial deve ser menor que o Código Final!");
        return false;
    }
    db::Backend& banco = *execucao.bancoDados;
    const cte::build::Banco tipo = cte::build::bancoDe(execucao.contexto.BancoDados);
    const std::vector<ConhecimentoRegerar> conhecimentos = autorizados(banco, campos);
    if (conhecimentos.empty()) {
        mensagem(execucao,
                 "Não foi encontrado nenhum CT-e autorizado para regerar o arquivo de envio!");
        return true;
    }
    std::string pergunta = "Confirma regerar os arquivos para os seguintes Conhecimentos?\r\n";
    for (const ConhecimentoRegerar& conhecimento : conhecimentos) {
        pergunta += "\r\n" + linhaConhecimento(conhecimento);
    }
    if (!execucao.ui.mensagens.Mensagem(kTituloRegeracao, pergunta, ui::Botoes::SimNao)) {
        return false;
    }
    std::string semEmail;
    try {
        for (const ConhecimentoRegerar& conhecimento : conhecimentos) {
            if (naFila(banco, conhecimento)) {
                continue;
            }
            const std::string lista = destinatariosRegeracao(
                conhecimento.email, conhecimento.email2, execucao.configuracao.emailBackUP);
            if (lista.empty()) {
                semEmail += "\r\n" + linhaConhecimento(conhecimento);
            } else if (!GravarEmail(banco, tipo, conhecimento.numero, conhecimento.serie, lista,
                                    conhecimento.chave, execucao.ui.mensagens)) {
                // The queue refused the row and said why; the rows queued before it stay.
                return false;
            }
        }
    } catch (const std::exception& falha) {
        mensagem(execucao,
                 std::string("Ocorreu um erro ao regerar os arguivos! \r\rErro: ") + falha.what());
        if (tipo == cte::build::Banco::Dbf) {
            platform::EncerrarPrograma();
        }
        return false;
    }
    mensagem(execucao,
             semEmail.empty()
                 ? "Arquivos gerados com sucesso!!"
                 : "Os seguintes Conhecimentos abaixo não possuem e-mail: \r\n" + semEmail);
    return true;
}

void operacaoRegeracaoEnvio(app::Execucao& execucao, ui::JanelaRegeracao& janela) {
    const app::ContextoExecucao& ctx = execucao.contexto;
    CamposRegeracao campos = camposIniciais(ctx.NumeroCTe, ctx.SerieCTe);
    while (const auto pedido = janela.aguardar(campos)) {
        campos = pedido->campos;
        if (pedido->acao != ui::AcaoRegeracao::Confirmar) {
            const auto escolha =
                pesquisarConhecimentos(*execucao.bancoDados, cte::build::bancoDe(ctx.BancoDados),
                                       execucao.ui.selecao, FiltroPesquisa::Transmitidos);
            if (escolha && pedido->acao == ui::AcaoRegeracao::PesquisarInicial) {
                campos = {escolha->numero, escolha->serie, escolha->numero, escolha->serie};
            } else if (escolha) {
                campos.CodigoCTeFim = escolha->numero;
            }
            continue;
        }
        if (RegerarArquivoEnvioCTe(execucao, campos)) {
            campos = {};
        }
    }
    platform::EncerrarPrograma();
}

}  // namespace operations
