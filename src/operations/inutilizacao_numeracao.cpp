#include "operations/inutilizacao_numeracao.h"

#include <fmt/format.h>

#include <charconv>
#include <vector>

#include "cte/xml/xml_text.h"
#include "db/tables.h"
#include "operations/carimbo_usuario.h"
#include "operations/chave_bancos.h"
#include "operations/componente_privado.h"
#include "platform/shutdown.h"
#include "platform/texto_utf8.h"

namespace operations {

namespace {

using cte::build::Banco;

void mensagem(ContextoInutilizacao& contexto, std::string_view texto) {
    contexto.ui.mensagens.Mensagem(kTituloInutilizacao, texto, ui::Botoes::Ok);
}

std::string aparado(std::string_view texto) {
    return std::string(cte::xml::Aparar(texto));
}

int inteiro(std::string_view texto) {
    const std::string_view limpo = cte::xml::Aparar(texto);
    int valor = 0;
    const auto [fim, erro] = std::from_chars(limpo.data(), limpo.data() + limpo.size(), valor);
    if (limpo.empty() || erro != std::errc() || fim != limpo.data() + limpo.size()) {
        throw std::invalid_argument("'" + std::string(limpo) + "' não é um número válido.");
    }
    return valor;
}

// SICTEINU keeps what fits its columns: a longer value would make the host's database refuse
// the whole row after the authority has already voided the range.
std::string cabeEm(std::string_view campo, std::string_view texto) {
    for (const db::CampoHost& coluna : db::tabelaHost("SICTEINU").campos) {
        if (coluna.nome == campo) {
            return platform::primeirosCaracteres(texto, static_cast<std::size_t>(coluna.largura));
        }
    }
    return std::string(texto);
}

db::Date dataDe(platform::TDateTime valor) {
    const platform::DateTimeParts partes = platform::decodeDateTime(valor);
    return {partes.year, partes.month, partes.day};
}

std::string textoDaData(const std::optional<db::Date>& data) {
    return data ? fmt::format("{:02}/{:02}/{:04}", data->day, data->month, data->year)
                : std::string();
}

std::string dataHora(platform::TDateTime valor) {
    return valor == 0 ? std::string() : platform::dateTimeToStr(valor);
}

// The row the host registered for the range, or the one of an earlier voiding.
std::unique_ptr<db::ResultSet> linhaInutilizacao(ContextoInutilizacao& contexto,
                                                 std::string_view colunas,
                                                 const std::string& inicial,
                                                 const std::string& serie) {
    return contexto.banco.select(fmt::format("SELECT {0} FROM SICTEINU WHERE CODCTE_INI = {1} AND "
                                             "SERIE_CTE = {1}",
                                             colunas, kTextoLivre),
                                 {inicial, serie});
}

CamposInutilizacao abrir(ContextoInutilizacao& contexto) {
    CamposInutilizacao campos;
    if (contexto.NumeroCTe != "00000-" && contexto.SerieCTe != "-") {
        campos.CodigoCTeIni = campos.CodigoCTeFim = contexto.NumeroCTe;
        campos.SerieIni = campos.SerieFim = contexto.SerieCTe;
        SairDasCaixas(campos);  // the host's series "1" is the table's "001"
    }
    auto anterior = linhaInutilizacao(contexto, "MOTIVO", campos.CodigoCTeIni, campos.SerieIni);
    if (anterior->next()) {
        campos.Justificativa = aparado(anterior->text("MOTIVO"));
    }
    return campos;
}

std::string serieConhecimentos(ContextoInutilizacao& contexto) {
    auto empresa = contexto.banco.select("SELECT SERIE_CRT FROM DADOSSIS");
    return empresa->next() ? aparado(empresa->text("SERIE_CRT")) : std::string();
}

// F8: the bills of lading that may still be voided, newest first.
void pesquisar(ContextoInutilizacao& contexto, CamposInutilizacao& campos, bool inicial) {
    std::unique_ptr<db::ResultSet> linhas;
    if (contexto.tipo == Banco::Dbf) {
        linhas = contexto.banco.select(
            fmt::format("SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC WHERE NOT EXISTS (SELECT 1 "
                        "FROM SICTEREG WHERE CODIGO_CTE = '000' || SICRTC.CODIGO_CRT AND "
                        "SERIE_CTE = SICRTC.SERIE_CRT) AND (SITUAC_CTE IS NULL OR SITUAC_CTE <> "
                        "'I') AND SERIE_CRT = {} ORDER BY CODIGO_CRT DESC, SERIE_CRT DESC",
                        kTextoLivre),
            {serieConhecimentos(contexto)});
    } else {
        linhas = contexto.banco.select(
            "SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC WHERE SITUAC_CTE IS NULL OR SITUAC_CTE = "
            "'' OR SITUAC_CTE = 'X' ORDER BY CODIGO_CRT DESC");
    }
    std::vector<std::pair<std::string, std::string>> conhecimentos;
    std::vector<std::string> opcoes;
    while (linhas->next()) {
        conhecimentos.emplace_back(aparado(linhas->text("CODIGO_CRT")),
                                   aparado(linhas->text("SERIE_CRT")));
        opcoes.push_back(conhecimentos.back().first + "-" + conhecimentos.back().second);
    }
    const std::optional<std::size_t> escolha =
        contexto.ui.selecao.escolher("Pesquisa de Conhecimentos", opcoes);
    if (!escolha) {
        return;
    }
    const auto& [numero, serie] = conhecimentos[*escolha];
    if (inicial) {
        campos.CodigoCTeIni = campos.CodigoCTeFim = numero;
        campos.SerieIni = campos.SerieFim = serie;
    } else {
        campos.CodigoCTeFim = numero;
        campos.SerieFim = serie;
    }
}

void mostrarRecusa(ContextoInutilizacao& contexto, const NumeracaoInutilizar& numeracao,
                   const cte::sefaz::RetInutCTe& retorno) {
    mensagem(contexto,
             fmt::format(" Inutilização de Numeração:\r\n \r\n Ano: {}\r\n Modelo: {}\r\n"
                         " Série: {}\r\n Código Inicial: {}\r\n Código Final: {}\r\n"
                         " Justificativa: {}\r\n Protocolo: {}\r\n Motivo: {}\r\n"
                         " Status: {}\r\n Data/Hora: {}",
                         numeracao.ano, numeracao.modelo, numeracao.serie, numeracao.numeroInicial,
                         numeracao.numeroFinal, numeracao.justificativa, retorno.nProt,
                         retorno.xMotivo, retorno.cStat, dataHora(retorno.dhRecbto)));
}

// The voided range in SICTEINU: a row the host registered beforehand (no protocol yet) takes
// the protocol; otherwise a new row. A row that already has a protocol is never overwritten.
void gravarSICTEINU(ContextoInutilizacao& contexto, const NumeracaoInutilizar& numeracao,
                    const cte::sefaz::RetInutCTe& retorno) {
    const std::string protocolo = cabeEm("PROTOCOLO", retorno.nProt);
    if (contexto.banco.execute(
            fmt::format("UPDATE SICTEINU SET PROTOCOLO = ? WHERE CODCTE_INI = {0} AND "
                        "SERIE_CTE = {0} AND (PROTOCOLO IS NULL OR PROTOCOLO = '')",
                        kTextoLivre),
            {protocolo, numeracao.numeroInicial, numeracao.serie}) > 0) {
        return;
    }
    const platform::TDateTime momento = retorno.dhRecbto != 0 ? retorno.dhRecbto : contexto.agora();
    std::vector<db::Value> valores{cabeEm("CODCTE_INI", numeracao.numeroInicial),
                                   cabeEm("CODCTE_FIM", numeracao.numeroFinal),
                                   cabeEm("SERIE_CTE", numeracao.serie),
                                   cabeEm("ANO", numeracao.ano),
                                   cabeEm("MOTIVO", numeracao.justificativa),
                                   dataDe(momento),
                                   platform::formatDateTime("hh:nn:ss", momento),
                                   cabeEm("MODELOCTE", numeracao.modelo),
                                   protocolo,
                                   cabeEm("VERSAO", retorno.verAplic),
                                   cabeEm("AMBIENTE", numeracao.ambiente)};
    std::string colunas =
        "CODCTE_INI, CODCTE_FIM, SERIE_CTE, ANO, MOTIVO, DT_INUT, HORA, MODELOCTE, PROTOCOLO, "
        "VERSAO, AMBIENTE";
    if (contexto.tipo == Banco::Firebird) {
        colunas += ", USUARIO";
        valores.emplace_back(
            cabeEm("USUARIO", CarimboUsuario(contexto.CodigoUsuario, contexto.agora())));
    }
    std::string marcadores = "?";
    for (std::size_t i = 1; i < valores.size(); ++i) {
        marcadores += ", ?";
    }
    contexto.banco.execute(
        fmt::format("INSERT INTO SICTEINU ({}) VALUES ({})", colunas, marcadores), valores);
}

// The bills of lading of the range are voided too. A reversed range marks nothing on DBF and
// the initial number on Firebird, as the host's earlier versions did.
void marcarConhecimentos(ContextoInutilizacao& contexto, const NumeracaoInutilizar& numeracao) {
    const std::string& inicial = numeracao.numeroInicial;
    const std::string& final = numeracao.numeroFinal;
    const std::string serie = ZerosEsquerda(numeracao.serie, 3);
    if (inicial <= final) {
        contexto.banco.execute(
            fmt::format("UPDATE SICRTC SET SITUAC_CTE = 'I' WHERE CODIGO_CRT BETWEEN {0} AND {0} "
                        "AND SERIE_CRT = {0}",
                        kTextoLivre),
            {inicial, final, serie});
    } else if (contexto.tipo == Banco::Firebird) {
        contexto.banco.execute(
            fmt::format("UPDATE SICRTC SET SITUAC_CTE = 'I' WHERE CODIGO_CRT = {0} AND "
                        "SERIE_CRT = {0}",
                        kTextoLivre),
            {inicial, serie});
    }
}

enum class Depois { Continuar, Limpar, Fechar };

Depois confirmar(ContextoInutilizacao& contexto, const CamposInutilizacao& campos) {
    const std::string inicial = aparado(campos.CodigoCTeIni);
    const std::string final = aparado(campos.CodigoCTeFim);
    const std::string serie = aparado(campos.SerieIni);
    if (inicial.empty() || serie.empty() || final.empty() || aparado(campos.SerieFim).empty()) {
        mensagem(contexto, "Todos os filtros devem ser preenchidos!");
        return Depois::Continuar;
    }
    auto inutilizado = contexto.banco.select(
        fmt::format("SELECT DT_INUT FROM SICTEINU WHERE CODCTE_INI = {0} AND CODCTE_FIM = {0} "
                    "AND SERIE_CTE = {0} AND PROTOCOLO IS NOT NULL AND PROTOCOLO <> ''",
                    kTextoLivre),
        {inicial, final, serie});
    if (inutilizado->next()) {
        mensagem(contexto, "CTe: '" + inicial + "' já foi inutilizado no dia " +
                               textoDaData(inutilizado->date("DT_INUT")) + "!");
        return Depois::Limpar;
    }
    auto contingencia = contexto.banco.select(
        fmt::format("SELECT CODIGO_CRT FROM SICRTC WHERE CODIGO_CRT BETWEEN {0} AND {0} AND "
                    "CTE_CONTIG = 'S'",
                    kTextoLivre),
        {inicial, final});
    if (contingencia->next()) {
        mensagem(contexto, "Não é permitido inutilizar CT-e em contingência!");
        return Depois::Limpar;
    }
    const std::string justificativa = aparado(campos.Justificativa);
    if (cte::xml::ContarCaracteres(justificativa) < 15) {
        mensagem(contexto, "Justificativa deve conter no mínimo 15 caracteres!");
        return Depois::Continuar;
    }
    NumeracaoInutilizar numeracao{.ano = {},
                                  .modelo = {},
                                  .serie = serie,
                                  .ambiente = {},
                                  .justificativa = justificativa,
                                  .numeroFinal = final,
                                  .numeroInicial = inicial};
    bool preCadastrada = false;
    std::optional<db::Date> data;
    auto conhecimento =
        contexto.banco.select("SELECT MOD_FRE, DATA_CRT, CTE_SAI FROM SICRTC" + ondeConhecimento(),
                              chaveConhecimento(contexto.tipo, inicial, serie));
    if (conhecimento->next()) {
        numeracao.modelo = aparado(conhecimento->text("MOD_FRE"));
        numeracao.ambiente = aparado(conhecimento->text("CTE_SAI"));
        data = conhecimento->date("DATA_CRT");
    } else {
        auto registrada =
            linhaInutilizacao(contexto, "MODELOCTE, DT_INUT, AMBIENTE", inicial, serie);
        if (!registrada->next()) {
            mensagem(contexto,
                     "Nenhum CT-e encontrado com os filtros informados!\r \rFavor cadastrar na "
                     "opção: Cadastro CT-e Inutilizados.");
            return Depois::Continuar;
        }
        preCadastrada = true;
        numeracao.modelo = aparado(registrada->text("MODELOCTE"));
        numeracao.ambiente = aparado(registrada->text("AMBIENTE"));
        data = registrada->date("DT_INUT");
    }
    if (numeracao.modelo != "57") {
        mensagem(contexto, "Permitido inutilizar somente CT-e modelo 57!");
        return Depois::Continuar;
    }
    if (!data) {
        // The year of the range comes from this date; without it the authority would be asked
        // about another year.
        mensagem(contexto, preCadastrada
                               ? "A inutilização cadastrada não tem data (SICTEINU, DT_INUT)."
                               : "O conhecimento não tem data de emissão (SICRTC, DATA_CRT).");
        return Depois::Continuar;
    }
    numeracao.ano = fmt::format("{:04}", data->year);
    if (!InutilizarNumeracao(contexto, numeracao)) {
        return Depois::Continuar;
    }
    mensagem(contexto, "Numeração Inutilizada com sucesso!");
    return preCadastrada ? Depois::Fechar : Depois::Limpar;
}

}  // namespace

void SairDasCaixas(CamposInutilizacao& campos) {
    for (auto [caixa, tamanho] :
         {std::pair{&campos.CodigoCTeIni, 6}, std::pair{&campos.SerieIni, 3},
          std::pair{&campos.CodigoCTeFim, 6}, std::pair{&campos.SerieFim, 3}}) {
        if (!cte::xml::Aparar(*caixa).empty()) {
            *caixa = ZerosEsquerda(*caixa, static_cast<std::size_t>(tamanho));
        }
    }
    if (cte::xml::Aparar(campos.CodigoCTeFim).empty()) {
        campos.CodigoCTeFim = campos.CodigoCTeIni;
        campos.SerieFim = campos.SerieIni;
    }
}

bool InutilizarNumeracao(ContextoInutilizacao& contexto, const NumeracaoInutilizar& numeracao) {
    const std::unique_ptr<cte::sefaz::ComponenteCTe> componente = contexto.novoComponente();
    cte::sefaz::ConfiguracoesCTe& conf = componente->Configuracoes;
    conf.WebServices.Ambiente = numeracao.ambiente == "P" ? cte::model::TipoAmbiente::taProducao
                                                          : cte::model::TipoAmbiente::taHomologacao;
    conf.WebServices.Visualizar = false;
    conf.Arquivos.PathSalvar = contexto.PastaInutilizadas;
    conf.Geral.ModeloDF =
        numeracao.modelo == "67" ? cte::sefaz::ModeloCTe::moCTeOS : cte::sefaz::ModeloCTe::moCTe;
    const cte::sefaz::RetInutCTe& retorno = componente->Inutilizacao.retorno;
    try {
        componente->Inutilizar(contexto.CNPJEmitente, numeracao.justificativa,
                               inteiro(numeracao.ano), inteiro(numeracao.serie),
                               inteiro(numeracao.numeroInicial), inteiro(numeracao.numeroFinal));
    } catch (const std::exception& falha) {
        if (retorno.cStat == 0) {
            mensagem(contexto, falha.what());
            return false;
        }
        if (retorno.cStat != cte::sefaz::kInutilizacaoHomologada) {
            mostrarRecusa(contexto, numeracao, retorno);
            return false;
        }
        // Voided at the authority, only its document could not be kept: still recorded.
        mensagem(contexto, falha.what());
    }
    try {
        gravarSICTEINU(contexto, numeracao, retorno);
        marcarConhecimentos(contexto, numeracao);
    } catch (const std::exception& falha) {
        mensagem(contexto, fmt::format("A numeração de {} a {} da série {} foi inutilizada na "
                                       "SEFAZ (protocolo {}), mas não foi possível gravá-la nas "
                                       "tabelas SICTEINU e SICRTC: {}",
                                       numeracao.numeroInicial, numeracao.numeroFinal,
                                       numeracao.serie, retorno.nProt, falha.what()));
        return false;
    }
    return true;
}

void FrmInutilizaCTe(ContextoInutilizacao& contexto) {
    CamposInutilizacao campos = abrir(contexto);
    while (const std::optional<PedidoJanelaInutilizacao> pedido =
               contexto.janela.aguardar(campos)) {
        campos = pedido->campos;
        if (pedido->acao != AcaoInutilizacao::Confirmar) {
            pesquisar(contexto, campos, pedido->acao == AcaoInutilizacao::PesquisarInicial);
            continue;
        }
        SairDasCaixas(campos);
        switch (confirmar(contexto, campos)) {
            case Depois::Continuar:
                break;
            case Depois::Limpar:
                campos = {};
                break;
            case Depois::Fechar:
                return;
        }
    }
}

void operacaoInutilizacao(app::Execucao& execucao, JanelaInutilizacao& janela) {
    const app::ContextoExecucao& ctx = execucao.contexto;
    ContextoInutilizacao contexto{
        .banco = *execucao.bancoDados,
        .tipo = cte::build::bancoDe(ctx.BancoDados),
        .ui = execucao.ui,
        .janela = janela,
        .novoComponente = [&execucao] { return ComponentePrivado(execucao); },
        .agora =
            [&execucao] {
                const platform::Clock* relogio = execucao.logEventos.relogio();
                return relogio != nullptr ? relogio->now() : platform::now();
            },
        .NumeroCTe = ctx.NumeroCTe,
        .SerieCTe = ctx.SerieCTe,
        .CodigoUsuario = ctx.CodigoUsuario,
        .CNPJEmitente = execucao.dadosEmpresa.CGC,
        .PastaInutilizadas = ctx.caminhoEmpresa("CTE/CTE_INUTILIZADO/")};
    FrmInutilizaCTe(contexto);
    platform::EncerrarPrograma();
}

}  // namespace operations
