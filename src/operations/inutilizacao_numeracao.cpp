// Voids a range of unused numbers at the authority, records it in SICTEINU, marks bills.
#include "operations/inutilizacao_numeracao.h"

#include <fmt/format.h>

#include <charconv>
#include <vector>

#include "cte/xml/xml_text.h"
#include "operations/componente_privado.h"
#include "operations/texto_campo.h"
#include "platform/shutdown.h"
#include "records/inutilizacao.h"

namespace operations {

namespace {

void mensagem(ContextoInutilizacao& contexto, std::string_view texto) {
    contexto.ui.mensagens.Mensagem(kTituloInutilizacao, texto, ui::Botoes::Ok);
}

std::string aparado(std::string_view texto) {
    return std::string(cte::xml::Aparar(texto));
}

// Strict conversion of a trimmed text: "000123" gives 123, while "12a" throws because parsing
// stops at the letter. InutilizarNumeracao calls it inside its try, so a bad number is handled
// like a failed sending.
int inteiro(std::string_view texto) {
    const std::string_view limpo = cte::xml::Aparar(texto);
    int valor = 0;
    const auto [fim, erro] = std::from_chars(limpo.data(), limpo.data() + limpo.size(), valor);
    // All three tests are needed: empty text, a failed or overflowing conversion, and characters
    // left over after the digits.
    if (limpo.empty() || erro != std::errc() || fim != limpo.data() + limpo.size()) {
        throw std::invalid_argument("'" + std::string(limpo) + "' não é um número válido.");
    }
    return valor;
}

// A missing date gives an empty text; 5 March 2024 gives "05/03/2024".
std::string textoDaData(const std::optional<db::Date>& data) {
    return data ? fmt::format("{:02}/{:02}/{:04}", data->day, data->month, data->year)
                : std::string();
}

// Zero means no date was received and is shown as nothing rather than formatted.
std::string dataHora(platform::TDateTime valor) {
    return valor == 0 ? std::string() : platform::dateTimeToStr(valor);
}

// Builds the window's first contents. With a number and a series from the host, the range starts
// as that single bill; otherwise the boxes stay empty and the reason is looked up with empty keys.
CamposInutilizacao abrir(ContextoInutilizacao& contexto) {
    CamposInutilizacao campos;
    // "00000-" and "-" are what the host sends for no number and no series; either one leaves all
    // the boxes empty.
    if (contexto.NumeroCTe != "00000-" && contexto.SerieCTe != "-") {
        campos.CodigoCTeIni = campos.CodigoCTeFim = contexto.NumeroCTe;
        campos.SerieIni = campos.SerieFim = contexto.SerieCTe;
        SairDasCaixas(campos);  // the host's series "1" is the table's "001"
    }
    if (const auto motivo =
            records::motivoInutilizacao(contexto.banco, campos.CodigoCTeIni, campos.SerieIni)) {
        campos.Justificativa = aparado(*motivo);
    }
    return campos;
}

// Takes the series from the first row of DADOSSIS, or an empty text when the table has no row.
// pesquisar asks for it only on the Dbf database.
std::string serieConhecimentos(ContextoInutilizacao& contexto) {
    auto empresa = contexto.banco.select("SELECT SERIE_CRT FROM DADOSSIS");
    return empresa->next() ? aparado(empresa->text("SERIE_CRT")) : std::string();
}

// F8: the bills of lading that may still be voided, newest first.
void pesquisar(ContextoInutilizacao& contexto, CamposInutilizacao& campos, bool inicial) {
    // The two lists grow together, so the index the user picks in `opcoes` finds the matching
    // number and series in `conhecimentos`.
    std::vector<std::pair<std::string, std::string>> conhecimentos;
    std::vector<std::string> opcoes;
    for (const records::ConhecimentoInutilizavel& conhecimento :
         records::conhecimentosInutilizaveis(
             contexto.banco, contexto.tipo,
             contexto.tipo == db::Banco::Dbf ? serieConhecimentos(contexto) : std::string())) {
        conhecimentos.emplace_back(aparado(conhecimento.numero), aparado(conhecimento.serie));
        opcoes.push_back(conhecimentos.back().first + "-" + conhecimentos.back().second);
    }
    const std::optional<std::size_t> escolha =
        contexto.ui.selecao.escolher("Pesquisa de Conhecimentos", opcoes);
    // Leaving the search without a choice keeps the boxes as they were.
    if (!escolha) {
        return;
    }
    const auto& [numero, serie] = conhecimentos[*escolha];
    // A search from the initial number resets both ends to the chosen bill, a range of one. A
    // search from the final number moves just the end, so the start already entered is kept.
    if (inicial) {
        campos.CodigoCTeIni = campos.CodigoCTeFim = numero;
        campos.SerieIni = campos.SerieFim = serie;
    } else {
        campos.CodigoCTeFim = numero;
        campos.SerieFim = serie;
    }
}

// Shows the range as it was sent beside the protocol, reason, status and time of the authority's
// answer.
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

// What FrmInutilizaCTe does after a confirmation: keep the boxes for another try, empty them, or
// end the window.
enum class Depois { Continuar, Limpar, Fechar };

// Runs the local checks from the cheapest to the last lookup, then sends. Each refusal shows its
// own message and returns before anything is sent. The boxes must already have passed through
// SairDasCaixas, because their texts go to the table lookups as they stand.
Depois confirmar(ContextoInutilizacao& contexto, const CamposInutilizacao& campos) {
    const std::string inicial = aparado(campos.CodigoCTeIni);
    const std::string final = aparado(campos.CodigoCTeFim);
    const std::string serie = aparado(campos.SerieIni);
    if (inicial.empty() || serie.empty() || final.empty() || aparado(campos.SerieFim).empty()) {
        mensagem(contexto, "Todos os filtros devem ser preenchidos!");
        return Depois::Continuar;
    }
    // This check, the contingency check and the one for authorised numbers empty the boxes, as the
    // range itself cannot be voided. A missing box or a short reason keeps them, so the user can
    // complete the entry.
    if (const auto inutilizado =
            records::inutilizacaoFeita(contexto.banco, inicial, final, serie)) {
        mensagem(contexto, "CTe: '" + inicial + "' já foi inutilizado no dia " +
                               textoDaData(inutilizado->data) + "!");
        return Depois::Limpar;
    }
    if (records::contingenciaNaFaixa(contexto.banco, inicial, final)) {
        mensagem(contexto, "Não é permitido inutilizar CT-e em contingência!");
        return Depois::Limpar;
    }
    // A number the authority authorised is not unused: voiding it is refused.
    if (records::usadoNaFaixa(contexto.banco, contexto.tipo, inicial, final, serie)) {
        mensagem(contexto, "Não é permitido inutilizar CT-e autorizado ou registrado! A faixa " +
                               inicial + " a " + final + " da série " + serie +
                               " contém um CT-e já autorizado.");
        return Depois::Limpar;
    }
    const std::string justificativa = aparado(campos.Justificativa);
    // The length is taken after trimming, so ten letters followed by five blanks count as ten and
    // are refused.
    if (cte::xml::ContarCaracteres(justificativa) < 15) {
        mensagem(contexto, "Justificativa deve conter no mínimo 15 caracteres!");
        return Depois::Continuar;
    }
    // Year, model and environment are not typed by the user; they stay empty here until the
    // range's origin is found below.
    NumeracaoInutilizar numeracao{.ano = {},
                                  .modelo = {},
                                  .serie = serie,
                                  .ambiente = {},
                                  .justificativa = justificativa,
                                  .numeroFinal = final,
                                  .numeroInicial = inicial};
    bool preCadastrada = false;
    std::optional<db::Date> data;
    // The origin is looked up by the initial number and series alone, so the model, environment
    // and date of the first number stand for the whole range. A bill of lading is preferred; the
    // registration made beforehand is the fallback.
    std::optional<records::OrigemInutilizacao> origem =
        records::conhecimentoInutilizado(contexto.banco, contexto.tipo, inicial, serie);
    if (!origem) {
        origem = records::inutilizacaoCadastrada(contexto.banco, inicial, serie);
        if (!origem) {
            mensagem(contexto,
                     "Nenhum CT-e encontrado com os filtros informados!\r \rFavor cadastrar na "
                     "opção: Cadastro CT-e Inutilizados.");
            return Depois::Continuar;
        }
        // Remembered for two later choices: which table the missing-date message names, and
        // whether success closes the window.
        preCadastrada = true;
    }
    numeracao.modelo = aparado(origem->modelo);
    numeracao.ambiente = aparado(origem->ambiente);
    data = origem->data;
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
    // InutilizarNumeracao has already told the user why it failed, so no message is added and the
    // boxes are kept.
    if (!InutilizarNumeracao(contexto, numeracao)) {
        return Depois::Continuar;
    }
    mensagem(contexto, "Numeração Inutilizada com sucesso!");
    // A range registered beforehand ends the window once voided; one that came from a bill empties
    // the boxes for the next range.
    return preCadastrada ? Depois::Fechar : Depois::Limpar;
}

}  // namespace

// Number 123 of series 1 with an empty end becomes 000123 and 001 at both ends. Running it again
// on filled boxes of full length should change nothing, so each confirmation can call it.
void SairDasCaixas(CamposInutilizacao& campos) {
    // Each pair carries a pointer to its box, so the loop's copies still write into `campos`.
    for (auto [caixa, tamanho] :
         {std::pair{&campos.CodigoCTeIni, 6}, std::pair{&campos.SerieIni, 3},
          std::pair{&campos.CodigoCTeFim, 6}, std::pair{&campos.SerieFim, 3}}) {
        if (!cte::xml::Aparar(*caixa).empty()) {
            *caixa = ZerosEsquerda(*caixa, static_cast<std::size_t>(tamanho));
        }
    }
    // Done after the zero-filling, so the end receives the filled texts. The number decides alone:
    // when it is empty, a final series already typed is replaced too.
    if (cte::xml::Aparar(campos.CodigoCTeFim).empty()) {
        campos.CodigoCTeFim = campos.CodigoCTeIni;
        campos.SerieFim = campos.SerieIni;
    }
}

// Works in two stages with separate error handling. First the authority is asked, and the
// exception path sorts out whether the range was voided all the same; then the result is written
// to the tables. The second stage is reached only with a voided range or a call that returned
// normally.
bool InutilizarNumeracao(ContextoInutilizacao& contexto, const NumeracaoInutilizar& numeracao) {
    // A component made for this one call, so the settings changed below do not reach the component
    // the run uses.
    const std::unique_ptr<cte::sefaz::ComponenteCTe> componente = contexto.novoComponente();
    cte::sefaz::ConfiguracoesCTe& conf = componente->Configuracoes;
    // Only the exact text "P" selects production; an empty or different value goes to
    // homologation.
    conf.WebServices.Ambiente = numeracao.ambiente == "P" ? cte::model::TipoAmbiente::taProducao
                                                          : cte::model::TipoAmbiente::taHomologacao;
    conf.WebServices.Visualizar = false;
    conf.Arquivos.PathSalvar = contexto.PastaInutilizadas;
    conf.Geral.ModeloDF =
        numeracao.modelo == "67" ? cte::sefaz::ModeloCTe::moCTeOS : cte::sefaz::ModeloCTe::moCTe;
    cte::sefaz::RetInutCTe retorno;
    try {
        // The four texts are converted while the arguments are built, so "2024", "001", "000010"
        // and "000012" are sent as 2024, 1, 10 and 12. The tables later receive the zero-filled
        // texts instead.
        retorno = componente
                      ->Inutilizar(contexto.CNPJEmitente, numeracao.justificativa,
                                   inteiro(numeracao.ano), inteiro(numeracao.serie),
                                   inteiro(numeracao.numeroInicial), inteiro(numeracao.numeroFinal))
                      .retorno;
    } catch (const std::exception& falha) {
        // The exception is turned back into an answer so its status can be read. Status 0 means
        // there is no answer to show, only the exception's text; a status other than the accepted
        // one is a refusal, shown in full.
        retorno = cte::sefaz::ResultadoDaFalha<cte::sefaz::ResultadoInutilizacao>(falha).retorno;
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
    // Kept apart from the sending because the voiding already stands at the authority. A failure
    // here must not read as a refusal, so its message carries the range and the protocol number.
    try {
        // Number, series, year and the rest are stored as the caller gave them; protocol,
        // application version and time of receipt come from the answer. The current time comes
        // from the context's clock.
        records::registrarInutilizacao(contexto.banco, contexto.tipo,
                                       {.numeroInicial = numeracao.numeroInicial,
                                        .numeroFinal = numeracao.numeroFinal,
                                        .serie = numeracao.serie,
                                        .ano = numeracao.ano,
                                        .modelo = numeracao.modelo,
                                        .ambiente = numeracao.ambiente,
                                        .justificativa = numeracao.justificativa,
                                        .protocolo = retorno.nProt,
                                        .versao = retorno.verAplic,
                                        .recebimento = retorno.dhRecbto,
                                        .codigoUsuario = contexto.CodigoUsuario,
                                        .agora = contexto.agora()});
    } catch (const std::exception& falha) {
        mensagem(contexto, fmt::format("A numeração de {} a {} da série {} foi inutilizada na "
                                       "SEFAZ (protocolo {}), mas não foi possível gravá-la nas "
                                       "tabelas SICTEINU e SICRTC: {}",
                                       numeracao.numeroInicial, numeracao.numeroFinal,
                                       numeracao.serie, retorno.nProt, falha.what()));
        // False keeps confirmar from announcing success, and the boxes stay filled.
        return false;
    }
    return true;
}

// Each pass hands the current boxes to the window and waits for a request. A search changes the
// boxes and returns to the window; a confirmation fills them out, checks and sends. No request
// means the window was closed, which ends the loop.
void FrmInutilizaCTe(ContextoInutilizacao& contexto) {
    CamposInutilizacao campos = abrir(contexto);
    while (const std::optional<PedidoJanelaInutilizacao> pedido =
               contexto.janela.aguardar(campos)) {
        // The user's edits are taken over first, so a search for the final number keeps an initial
        // number just typed.
        campos = pedido->campos;
        if (pedido->acao != AcaoInutilizacao::Confirmar) {
            pesquisar(contexto, campos, pedido->acao == AcaoInutilizacao::PesquisarInicial);
            continue;
        }
        // Must come before confirmar: the table keeps series "001", so a typed "1" would not match
        // it.
        SairDasCaixas(campos);
        switch (confirmar(contexto, campos)) {
            case Depois::Continuar:
                break;
            case Depois::Limpar:
                // All the boxes are emptied, the reason included, so the next range needs its own.
                campos = {};
                break;
            case Depois::Fechar:
                return;
        }
    }
}

void operacaoInutilizacao(run::Execucao& execucao, JanelaInutilizacao& janela) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    // This branch returns to the caller with the refusal kept as the run's result; the path with
    // the window ends the program instead.
    if (execucao.configuracao.leiaute.versao400()) {
        // The 4.00 services have no voiding: the window is not even opened.
        execucao.guardarMensagemResultado(" ", kSemInutilizacao400);
        execucao.ui.principal.adicionarMemo(ctx.UltimaMensagem);
        return;
    }
    // The context borrows the database and the window, and its two functions hold a reference to
    // the run, so it must not outlive this call.
    ContextoInutilizacao contexto{
        .banco = *execucao.bancoDados,
        .tipo = ctx.BancoDados,
        .ui = execucao.ui,
        .janela = janela,
        .novoComponente = [&execucao] { return ComponentePrivado(execucao); },
        .agora =
            [&execucao] {
                // The run's clock is used when the event log has one; otherwise the platform's
                // current time.
                const platform::Clock* relogio = execucao.logEventos.relogio();
                return relogio != nullptr ? relogio->now() : platform::now();
            },
        .NumeroCTe = ctx.NumeroCTe,
        .SerieCTe = ctx.SerieCTe,
        .CodigoUsuario = ctx.CodigoUsuario,
        .CNPJEmitente = execucao.dadosEmpresa.CGC,
        .PastaInutilizadas = ctx.caminhoEmpresa("CTE/CTE_INUTILIZADO/")};
    FrmInutilizaCTe(contexto);
    // Reached once the window has closed, whether or not a range was voided.
    platform::EncerrarPrograma();
}

}  // namespace operations
