// Builds a number range of bills into one lot, sends it and records each authorised CT-e.
#include "operations/envio_lote.h"

#include <algorithm>
#include <chrono>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "cte/builders/gerar_cte.h"
#include "cte/sefaz/arquivos_cte.h"
#include "cte/xml/digits.h"
#include "cte/xml/gerar_xml_conhecimento.h"
#include "cte/xml/numeric_code.h"
#include "operations/autoridades_servidor.h"
#include "operations/chama_dedida.h"
#include "operations/codigos_status.h"
#include "operations/construcao_execucao.h"
#include "operations/destinatarios.h"
#include "operations/documento_assinado.h"
#include "operations/duplicidade_autorizada.h"
#include "operations/falha_envio.h"
#include "operations/fila_email.h"
#include "operations/finalizacao_contingencia.h"
#include "operations/impressao_apos_registro.h"
#include "operations/impressao_dacte.h"
#include "operations/modelo_contingencia.h"
#include "operations/numero_texto.h"
#include "operations/pesquisa_conhecimentos.h"
#include "operations/texto_campo.h"
#include "platform/shutdown.h"
#include "records/codigo_numerico.h"
#include "records/proximo_lote.h"
#include "records/registro_autorizacao.h"
#include "records/retorno_autoridade.h"
#include "records/situacao_conhecimento.h"
#include "run/bloqueio_conhecimento.h"
#include "run/conf_componente_cte.h"
#include "run/contexto_execucao.h"
#include "run/inicio_componente.h"

namespace operations {

namespace {

using db::Banco;

constexpr int kTipoFSDA = 5;
constexpr const char* kTituloResumo = "Conhecimento de Transporte Eletrônico - CT-e";
constexpr const char* kModeloContingencia = "DACTE_2_00-Contig.fr3";
constexpr const char* kConfirmadoPelaConsulta =
    " (o envio ficou sem resposta e a consulta pela chave confirmou a autorização)";

// What the range query says of one bill before anything is built.
struct ConhecimentoDaFaixa {
    std::string numero;
    std::string serie;
    // Compared as text with the first bill's value in construir; one difference stops the whole
    // lot.
    std::string tipoEmissao;
    // "A" makes construir skip the bill with a summary line instead of building it again.
    std::string situacao;
};

// How an authorised CT-e of the lot is recorded.
struct Autorizacao {
    std::string recibo;           // the receipt its SICTEREG row and SICRTC keep
    platform::TDateTime momento;  // the date and time of its SICTEREG row
    std::string linhaSeGravado;   // the summary's line once recorded; empty: already told
};

// A bill whose CT-e went into the lot: same index as its document in the component's list.
struct ConhecimentoNoLote {
    std::string numero;  // zero-filled to 6
    std::string serie;   // zero-filled to 3
    std::string destinatarios;
};

void avisar(run::Execucao& execucao, std::string_view texto) {
    execucao.ui.mensagens.Mensagem(run::kTituloCTe, texto, ui::Botoes::Ok);
}

// Number "42" of series "1" gives " - 000042 - 001", the prefix that ties a summary line to its
// bill.
std::string identificacao(std::string_view numero, std::string_view serie) {
    return " - " + ZerosEsquerda(numero, 6) + " - " + ZerosEsquerda(serie, 3);
}

// A message of several lines (title, CR LF ...) as one summary line.
std::string emUmaLinha(std::string_view texto) {
    std::string linha;
    for (const char c : texto) {
        if (c == '\r' || c == '\n') {
            // A run of breaks leaves one space, because the second break already finds a space at
            // the end, and breaks at the start leave none: "Erro\r\n\r\nfalha" becomes "Erro
            // falha".
            if (!linha.empty() && linha.back() != ' ') {
                linha += ' ';
            }
        } else {
            linha += c;
        }
    }
    return trim(linha);
}

// The range's bills in the back-end's order; the first row's CTE_SAI sets the environment.
// None when the query failed (the user has been told).
std::vector<ConhecimentoDaFaixa> consultarFaixa(run::Execucao& execucao,
                                                const FiltrosEnvioLote& filtros) {
    std::vector<ConhecimentoDaFaixa> conhecimentos;
    try {
        // The typed bounds are zero-filled to six digits, the same form construirConhecimento
        // gives NumeroCTe, so "7" is asked for as "000007".
        auto linhas = records::consultaSQLPrincipalFaixa(
            *execucao.bancoDados, ZerosEsquerda(filtros.CodCTeIni, 6),
            ZerosEsquerda(filtros.CodCteFim, 6), trim(filtros.SerieCTe));
        while (linhas->next()) {
            // The list is empty only while the first row is being read, so later rows cannot
            // change the environment. Anything other than P or p, a blank included, selects
            // homologation.
            if (conhecimentos.empty()) {
                const std::string saida = trim(linhas->text("CTE_SAI"));
                execucao.componente->componente.Configuracoes.WebServices.Ambiente =
                    saida == "P" || saida == "p" ? cte::model::TipoAmbiente::taProducao
                                                 : cte::model::TipoAmbiente::taHomologacao;
            }
            conhecimentos.push_back(
                {trim(linhas->text("CODIGO_CRT")), trim(linhas->text("SERIE_CRT")),
                 trim(linhas->text("TIPO_EMIS")), trim(linhas->text("SITUACAO"))});
        }
    } catch (const std::exception& falha) {
        execucao.guardarMensagemResultado(
            "                                 E R R O ",
            std::string("\r\nOcorreu erro ao realizar a consulta SQL do Envio em Lote.\r\n") +
                falha.what());
        execucao.ui.mensagens.erro(execucao.contexto.UltimaMensagem);
        // Rows read before the failure are dropped too, so a lot is never built from part of a
        // range.
        return {};
    }
    return conhecimentos;
}

// One lot: the builds, the submission and what each answer leaves.
class EnvioLote {
  public:
    // Keeps references into the run, its context and its component, so the run must outlive this
    // object. The component's document list is therefore shared with the rest of the run;
    // construir empties it before use.
    EnvioLote(run::Execucao& execucao, bool visualizarDACTE)
        : execucao_(execucao),
          ctx_(execucao.contexto),
          componente_(execucao.componente->componente),
          visualizarDACTE_(visualizarDACTE),
          tipo_(ctx_.BancoDados) {}

    // False when the lot stopped before its submission (mixed emission types).
    bool construir(const std::vector<ConhecimentoDaFaixa>& conhecimentos);
    void transmitir();
    void registrarRespostas();
    const std::vector<std::string>& resumo() const { return resumo_; }

  private:
    void configurarComponente();
    void retirarInvalidos();
    void transmitirUmAUm();
    void enviarSozinho(std::size_t indice);
    void sozinhoNoComponente(std::size_t indice, const std::function<void()>& acao);
    void consultarPelaChave();
    bool autorizadoPelaConsulta(std::size_t indice);
    void registrarResposta(std::size_t indice);
    // The status the bill keeps: the lot's (104) for a 3.00 lot, the CT-e's own when each goes
    // alone.
    int statusRegistrado(std::size_t indice) {
        return umAUm_ ? documento(indice).cStat() : envio_.retRecepcao.retorno.cStat;
    }
    void construirConhecimento(const ConhecimentoDaFaixa& conhecimento, const std::string& lote);
    void autorizado(std::size_t indice, const Autorizacao& autorizacao);
    void jaAutorizado(std::size_t indice);
    void contingencia(std::size_t indice);
    void enfileirarEmail(std::size_t indice);
    void exportarPDFsAutorizados();
    void imprimirRegistrado(std::string_view numero, const std::function<void()>& imprimir);
    cte::model::Conhecimento& documento(std::size_t indice) {
        return componente_.Conhecimentos[indice];
    }
    std::string chave(std::size_t indice) {
        return cte::xml::CaracteresDaChave(documento(indice).CTe.infCTe.Id);
    }

    run::Execucao& execucao_;
    run::ContextoExecucao& ctx_;
    cte::sefaz::ComponenteCTe& componente_;
    bool visualizarDACTE_;           // each authorised DACTE is printed
    bool emailEnfileirado_ = false;  // the mailer is started once the lot is done
    // Layout 4.00 has no lot: each CT-e is sent alone and recorded at once.
    bool umAUm_ = execucao_.configuracao.leiaute.versao400();
    Banco tipo_;
    std::string tipoEmissaoLote_;
    std::string lote_;
    std::vector<ConhecimentoNoLote> noLote_;
    std::vector<run::BloqueioConhecimento> bloqueios_;
    std::map<std::size_t, std::string> falhas_;  // the failure of a CT-e sent alone, in one line
    cte::sefaz::ResultadoEnvio envio_;           // what the authority answered, as far as it got
    std::vector<std::string> resumo_{
        "          Envio de Conhecimento de Transporte Eletrônico em Lote ", " "};
};

bool EnvioLote::construir(const std::vector<ConhecimentoDaFaixa>& conhecimentos) {
    componente_.Conhecimentos.Clear();
    tipoEmissaoLote_ = conhecimentos.front().tipoEmissao;
    // SICTEREG does not change while the lot is built: one number for all.
    lote_ = std::to_string(records::proximoLoteDoEnvio(*execucao_.bancoDados));
    for (std::size_t indice = 0; indice < conhecimentos.size(); ++indice) {
        const ConhecimentoDaFaixa& conhecimento = conhecimentos[indice];
        execucao_.ui.espera.progresso(indice + 1, conhecimentos.size());
        if (conhecimento.tipoEmissao != tipoEmissaoLote_) {
            componente_.Conhecimentos.Clear();
            avisar(execucao_, "Neste intervalo há Conhecimentos com o Tipo de Emissão diferentes!");
            return false;
        }
        if (conhecimento.situacao == "A") {
            resumo_.push_back(identificacao(conhecimento.numero, conhecimento.serie) +
                              " : Já autorizado anteriormente");
            continue;
        }
        // Each bill held until the run ends, as a run on that bill alone holds it.
        try {
            bloqueios_.push_back(run::BloqueioConhecimento::adquirir(
                ctx_.CaminhoEmpresa, conhecimento.numero, conhecimento.serie,
                std::chrono::milliseconds::zero()));
        } catch (const run::BloqueioOcupado&) {
            resumo_.push_back(identificacao(conhecimento.numero, conhecimento.serie) +
                              " : Em processamento por outra execução do programa");
            continue;
        }
        construirConhecimento(conhecimento, lote_);
    }
    return true;
}

// The bill's CT-e appended to the list. A bill whose build fails leaves the lot with its reason
// in the summary: its half-built document would make the authority refuse the whole lot.
void EnvioLote::construirConhecimento(const ConhecimentoDaFaixa& conhecimento,
                                      const std::string& lote) {
    ctx_.NumeroCTe = ZerosEsquerda(conhecimento.numero, 6);
    ctx_.SerieCTe = conhecimento.serie;
    // Emptied for each bill, so that text found here after the build belongs to this bill and not
    // to the one before.
    ctx_.UltimaMensagem.clear();
    const std::optional<std::string> codigo = records::codigoNumerico(
        *execucao_.bancoDados, tipo_, ctx_.NumeroCTe, ctx_.SerieCTe, conhecimento.tipoEmissao,
        [] { return cte::xml::GeraNumeroAleatorio(); });
    escolherModeloContingencia(execucao_, kModeloContingencia,
                               numeroDoTexto(conhecimento.tipoEmissao));
    execucao_.conhecimento =
        records::consultaSQLPrincipal(*execucao_.bancoDados, ctx_.NumeroCTe, ctx_.SerieCTe);

    // A failed build may or may not have appended its document; comparing with this count tells
    // whether there is one to take back.
    const std::size_t antes = componente_.Conhecimentos.Count();
    std::vector<std::string> memo;
    if (execucao_.conhecimento.encontrado) {
        memo =
            construirDocumento(execucao_, codigo.value_or(""), lote, true, cte::builders::GerarCTe2)
                .memo;
    } else {
        // This line alone makes `problema` non-empty, so a bill that was not found takes the
        // failure path below and its row is never dereferenced.
        memo.emplace_back("Conhecimento Transporte não encontrado na base de dados.");
    }

    std::string problema = emUmaLinha(ctx_.UltimaMensagem);
    for (const std::string& linha : memo) {
        // The context's message and the memo lines are joined with spaces. Texts that are blank
        // once flattened leave `problema` empty, so they do not count as a failure.
        problema += (problema.empty() ? "" : " ") + emUmaLinha(linha);
    }
    if (!problema.empty()) {
        if (componente_.Conhecimentos.Count() > antes) {
            componente_.Conhecimentos.Delete(componente_.Conhecimentos.Count() - 1);
        }
        resumo_.push_back(identificacao(conhecimento.numero, conhecimento.serie) +
                          " : CT-e não gerado: " + problema);
        // The reason is already in the summary; left here, it could be appended a second time when
        // enviarLote adds UltimaMensagem to the text.
        ctx_.UltimaMensagem.clear();
        return;
    }
    // The last document is the one just built; its XML is generated only once the build is known
    // to have left no message.
    cte::xml::GerarXML(componente_.Conhecimentos[componente_.Conhecimentos.Count() - 1],
                       componente_.Configuracoes.Geracao());
    // The recipients are taken now because execucao_.conhecimento holds one bill at a time and the
    // next build overwrites it. The number is already zero-filled in the context, the series is
    // not.
    noLote_.push_back(
        {ctx_.NumeroCTe, ZerosEsquerda(ctx_.SerieCTe, 3),
         listaDestinatarios(*execucao_.conhecimento.linha, execucao_.configuracao.emailBackUP,
                            execucao_.dadosEmpresa.EMAIL, PartesEmail::DestinatarioERemetente)});
}

void EnvioLote::configurarComponente() {
    run::configurarComponente(execucao_);
    confiarAutoridadesDaInstalacao(componente_.Configuracoes, ctx_.PastaPrograma);
}

void EnvioLote::transmitir() {
    run::ComponenteExecucao& executor = *execucao_.componente;
    if (numeroDoTexto(tipoEmissaoLote_) != kTipoFSDA && umAUm_) {
        transmitirUmAUm();
        return;
    }
    umAUm_ = false;  // FS-DA: nothing is sent, the lot is recorded as a whole
    if (numeroDoTexto(tipoEmissaoLote_) != kTipoFSDA) {
        execucao_.ui.espera.mostrar("Enviando Lote",
                                    executor.dacte.Sistema + " - " + executor.TextoAmbiente);
        try {
            configurarComponente();
            retirarInvalidos();
            envio_ = componente_.Enviar(lote_, false);
        } catch (const std::exception& falha) {
            envio_ = cte::sefaz::ResultadoDaFalha<cte::sefaz::ResultadoEnvio>(falha);
            ctx_.UltimaMensagem = falha.what();
        }
        execucao_.ui.espera.fechar();
        return;
    }
    // FS-DA: kept for operation 9. A document that cannot be signed or saved leaves every bill
    // of the lot as it was, with the reason in the summary.
    try {
        // The certificate comes with the set-up; the contingency template chosen per bill stays.
        const std::string modelo = executor.dacte.Modelo;
        configurarComponente();
        executor.dacte.Modelo = modelo;
        for (std::size_t i = 0; i < componente_.Conhecimentos.Count(); ++i) {
            assinarEValidar(execucao_, documento(i));
        }
        for (std::size_t i = 0; i < componente_.Conhecimentos.Count(); ++i) {
            salvarAssinado(execucao_, documento(i), "CTe/CTE_CONTIG/");
        }
    } catch (const std::exception& falha) {
        ctx_.UltimaMensagem = falha.what();
        noLote_.clear();
        componente_.Conhecimentos.Clear();
    }
    execucao_.ui.espera.fechar();
}

// Each CT-e sent alone, as a single send sends it, and recorded before the next one goes: a
// rejection or a failure of one is its line of the summary and the others still go.
void EnvioLote::transmitirUmAUm() {
    run::ComponenteExecucao& executor = *execucao_.componente;
    execucao_.ui.espera.mostrar("Enviando Lote",
                                executor.dacte.Sistema + " - " + executor.TextoAmbiente);
    try {
        configurarComponente();
        retirarInvalidos();
    } catch (const std::exception& falha) {
        // Nothing went: every bill keeps its line with no answer.
        ctx_.UltimaMensagem = falha.what();
        execucao_.ui.espera.fechar();
        return;
    }
    for (std::size_t i = 0; i < noLote_.size() && i < componente_.Conhecimentos.Count(); ++i) {
        execucao_.ui.espera.mostrar("Enviando CT-e " + noLote_[i].numero,
                                    executor.dacte.Sistema + " - " + executor.TextoAmbiente);
        execucao_.ui.espera.progresso(i + 1, noLote_.size());
        enviarSozinho(i);
        registrarResposta(i);
    }
    execucao_.ui.espera.fechar();
}

// The component acts on the one CT-e it holds: the lot's list is set aside meanwhile and the
// CT-e goes back to its place with whatever the authority answered.
void EnvioLote::sozinhoNoComponente(std::size_t indice, const std::function<void()>& acao) {
    cte::model::Conhecimentos lote = std::move(componente_.Conhecimentos);
    componente_.Conhecimentos.Clear();
    componente_.Conhecimentos.Add() = lote[indice];
    acao();
    lote[indice] = componente_.Conhecimentos[0];
    componente_.Conhecimentos = std::move(lote);
}

void EnvioLote::enviarSozinho(std::size_t indice) {
    sozinhoNoComponente(indice, [&] {
        try {
            envio_ = componente_.Enviar(lote_, false);
        } catch (const std::exception& falha) {
            envio_ = cte::sefaz::ResultadoDaFalha<cte::sefaz::ResultadoEnvio>(falha);
            // A time-out or a network failure is told as the single send tells it.
            falhas_[indice] = emUmaLinha(
                causaFalhaEnvio(falha.what()) == CausaFalhaEnvio::Outra
                    ? std::string(falha.what())
                    : mensagemFalhaTransmissao(noLote_[indice].numero, falha.what(), 0, {}));
        }
        // A duplicate is settled by key when its answer is recorded, as in a lot.
        if (componente_.Conhecimentos[0].cStat() == 0) {
            consultarPelaChave();
        }
    });
}

// Without an answer (a time-out, an unreadable body) the CT-e may have been authorised, and a
// duplicate was authorised before: there is no receipt to ask, so its key settles it. A failure
// of the consultation leaves the send's own outcome.
void EnvioLote::consultarPelaChave() {
    try {
        componente_.Consultar();
    } catch (const std::exception& falha) {
        execucao_.logEventos.GravaLogCTe(std::string("Erro ao consultar o CT-e pela chave: ") +
                                         falha.what());
    }
}

// A CT-e answered as a duplicate (204, or 539 for its number) may be one an earlier send got
// authorised and whose answer was lost: consulted by key alone, it counts as
// authorised only with status 100 and its protocol number. Otherwise it keeps the lot's answer.
bool EnvioLote::autorizadoPelaConsulta(std::size_t indice) {
    const cte::model::Conhecimento respondido = documento(indice);
    sozinhoNoComponente(indice, [&] { consultarPelaChave(); });
    const cte::model::Conhecimento& consultado = documento(indice);
    if (consultado.cStat() == kAutorizado && !consultado.CTe.procCTe.nProt.empty()) {
        return true;
    }
    documento(indice) = respondido;
    return false;
}

// The authority refuses a whole lot for one document it cannot read: a CT-e that cannot be
// signed or does not match the schemas leaves the lot with the reason in the summary.
void EnvioLote::retirarInvalidos() {
    std::size_t indice = 0;
    while (indice < componente_.Conhecimentos.Count()) {
        try {
            assinarEValidar(execucao_, documento(indice));
            // The index advances only on success. After a removal the next document slides into
            // the same position: with A, B, C and B failing at 1, C is then checked at 1.
            ++indice;
        } catch (const std::exception& falha) {
            // The bill's number and series must be read before its entry is erased on the next
            // line.
            resumo_.push_back(identificacao(noLote_[indice].numero, noLote_[indice].serie) +
                              " : CT-e não enviado: " + emUmaLinha(falha.what()));
            noLote_.erase(noLote_.begin() + static_cast<std::ptrdiff_t>(indice));
            componente_.Conhecimentos.Delete(indice);
        }
    }
}

void EnvioLote::registrarResposta(std::size_t indice) {
    const std::string linha = identificacao(noLote_[indice].numero, noLote_[indice].serie);
    if (numeroDoTexto(tipoEmissaoLote_) == kTipoFSDA) {
        contingencia(indice);
        return;
    }
    const int status = documento(indice).cStat();
    if ((status == kDuplicidade || status == kDuplicidadeChaveDiferente) &&
        autorizadoPelaConsulta(indice)) {
        jaAutorizado(indice);
        return;
    }
    switch (status) {
        case kAutorizado:
            // Without an answer, the consultation by key is what authorised it.
            resumo_.push_back(linha + " : " + documento(indice).Msg() +
                              (falhas_.contains(indice) ? kConfirmadoPelaConsulta : ""));
            autorizado(indice, {.recibo = umAUm_ ? std::string() : envio_.retRecepcao.Recibo,
                                .momento = documento(indice).CTe.ide.dhEmi,
                                .linhaSeGravado = {}});
            break;
        case kDuplicidade:
            execucao_.ui.espera.mostrar(
                " Conhecimento de Transporte Eletrônico já transmitido anteriormente", "");
            execucao_.ui.espera.fechar();
            resumo_.push_back(linha + ": Conhecimento não autorizado! Envie-o separadamente!");
            enfileirarEmail(indice);
            break;
        case 0:
            // No answer for this CT-e: the send's failure, when it went alone, says why.
            resumo_.push_back(
                linha + " : " +
                (falhas_.contains(indice) ? falhas_[indice] : documento(indice).Msg()));
            break;
        default:
            resumo_.push_back(linha + " : " + documento(indice).Msg());
            break;
    }
}

void EnvioLote::registrarRespostas() {
    const bool contingencia = numeroDoTexto(tipoEmissaoLote_) == kTipoFSDA;
    // Sent one by one, each was recorded as it went.
    for (std::size_t i = 0; !umAUm_ && i < noLote_.size() && i < componente_.Conhecimentos.Count();
         ++i) {
        registrarResposta(i);
    }
    // A lot left with no authorisation fails as a whole, naming its duplicates: once their
    // consultations settled every CT-e of it, that failure says nothing true any more.
    if (!umAUm_ && !contingencia && componente_.Conhecimentos.Count() > 0 &&
        std::all_of(componente_.Conhecimentos.begin(), componente_.Conhecimentos.end(),
                    [](const cte::model::Conhecimento& documento) {
                        return documento.cStat() == kAutorizado;
                    })) {
        ctx_.UltimaMensagem.clear();
    }
    if (!contingencia) {
        exportarPDFsAutorizados();
    }
    // Once the PDFs the mails attach exist.
    if (emailEnfileirado_) {
        chamaDEDIDA(execucao_.contexto, execucao_.ui.mensagens);
    }
    resumo_.push_back(" ");
}

// One export writes the PDF of every document of the list; a refused CT-e has no DACTE to keep,
// so the list is left with the authorised ones first (the lot is done with it).
void EnvioLote::exportarPDFsAutorizados() {
    cte::model::Conhecimentos autorizados;
    for (const cte::model::Conhecimento& documento : componente_.Conhecimentos) {
        if (documento.cStat() == kAutorizado) {
            autorizados.Add() = documento;
        }
    }
    if (autorizados.Count() == 0) {
        return;
    }
    componente_.Conhecimentos = std::move(autorizados);
    try {
        ImpressaoDACTE(execucao_).exportarPDF();
    } catch (const std::exception& falha) {
        execucao_.ui.espera.fechar();
        resumo_.push_back(
            emUmaLinha("Os CT-e autorizados foram gravados, mas o PDF do DACTE não foi gerado: " +
                       std::string(falha.what())));
    }
}

// The lot's CT-e are recorded before their DACTE: a print that fails is a line of the summary.
void EnvioLote::imprimirRegistrado(std::string_view numero, const std::function<void()>& imprimir) {
    try {
        imprimir();
    } catch (const std::exception& falha) {
        execucao_.ui.espera.fechar();
        resumo_.push_back(emUmaLinha(textoFalhaImpressao(numero, falha.what())));
    }
}

// Authorised by an earlier lot: recorded with the receipt of that lot when the bill kept it and
// the protocol's date, as a single send settles it; the summary says so instead of the duplicate.
void EnvioLote::jaAutorizado(std::size_t indice) {
    const ConhecimentoNoLote& conhecimento = noLote_[indice];
    const cte::model::Conhecimento& consultado = documento(indice);
    // Sent alone there is no receipt to keep.
    std::string recibo;
    if (!umAUm_) {
        const auto anterior = records::lerUltimoRetorno(*execucao_.bancoDados, tipo_,
                                                        conhecimento.numero, conhecimento.serie);
        recibo = reciboQueAutorizou(
            componente_, chave(indice), anterior ? trim(anterior->recibo) : "",
            envio_.retRecepcao.Recibo,
            [this](std::string_view falha) { execucao_.logEventos.GravaLogCTe(falha); });
    }
    autorizado(indice,
               {.recibo = recibo,
                .momento = consultado.CTe.procCTe.dhRecbto,
                .linhaSeGravado = identificacao(conhecimento.numero, conhecimento.serie) + " : " +
                                  emUmaLinha(textoAutorizadoConsultado(
                                      conhecimento.numero, kJaAutorizado, chave(indice),
                                      consultado.CTe.procCTe.nProt))});
}

// The XML with its protocol, the SICTEREG row, the answer on the bill and the mail queue, then
// the print.
void EnvioLote::autorizado(std::size_t indice, const Autorizacao& autorizacao) {
    cte::model::Conhecimento& autorizado = documento(indice);
    const ConhecimentoNoLote& conhecimento = noLote_[indice];
    cte::sefaz::GravarArquivo(ctx_.caminhoEmpresa("CTe/XML/") + chave(indice) + "-cte.xml",
                              autorizado.XMLOriginal, {});
    const records::DadosAutorizacao dados =
        records::dadosAutorizacao({.chave = chave(indice),
                                   .protocolo = autorizado.CTe.procCTe.nProt,
                                   .mensagem = autorizado.Msg(),
                                   .assinatura = autorizado.CTe.signature.DigestValue,
                                   .momento = autorizacao.momento},
                                  {.numero = conhecimento.numero,
                                   .serie = conhecimento.serie,
                                   .recibo = records::reciboRegistrado(autorizacao.recibo),
                                   .codigoUsuario = ctx_.CodigoUsuario,
                                   .agora = execucao_.logEventos.relogio()->now()});
    try {
        records::registrarAutorizacao(*execucao_.bancoDados, tipo_, dados);
        records::gravarRetornoAutoridade(*execucao_.bancoDados, tipo_, conhecimento.numero,
                                         conhecimento.serie, autorizacao.recibo,
                                         statusRegistrado(indice));
        if (!autorizacao.linhaSeGravado.empty()) {
            resumo_.push_back(autorizacao.linhaSeGravado);
        }
    } catch (const std::exception& falha) {
        // The authority holds the CT-e: the user must know this bill was not recorded.
        resumo_.push_back(identificacao(conhecimento.numero, conhecimento.serie) +
                          " : Erro ao Gravar os Dados da Autorização: " + falha.what());
    }
    enfileirarEmail(indice);
    if (visualizarDACTE_) {
        imprimirRegistrado(conhecimento.numero,
                           [&] { ImpressaoDACTE(execucao_).imprimir(autorizado.CTe); });
    }
}

void EnvioLote::enfileirarEmail(std::size_t indice) {
    const ConhecimentoNoLote& conhecimento = noLote_[indice];
    GravarEmail(*execucao_.bancoDados, tipo_, conhecimento.numero, conhecimento.serie,
                conhecimento.destinatarios, chave(indice), execucao_.ui.mensagens);
    emailEnfileirado_ = true;
}

// Nothing has been sent at this point: the bill is only marked "X", and the DACTE is printed,
// after the notice about the security form, when the user asked to see it.
void EnvioLote::contingencia(std::size_t indice) {
    const ConhecimentoNoLote& conhecimento = noLote_[indice];
    if (visualizarDACTE_) {
        execucao_.ui.mensagens.Mensagem(kTituloContingencia, kTextoFormularioSeguranca,
                                        ui::Botoes::Ok);
        ImpressaoDACTE(execucao_).imprimir(documento(indice).CTe);
    }
    resumo_.push_back(identificacao(conhecimento.numero, conhecimento.serie) +
                      " : Em Contingência FSDA.");
    records::marcarSituacao(*execucao_.bancoDados, tipo_, conhecimento.numero, conhecimento.serie,
                            "X");
}

}  // namespace

// False keeps what the user typed, for input that can be corrected: a blank field, an inverted
// range or mixed emission types. The other endings return true, including an empty range and a
// failed build.
bool enviarLote(run::Execucao& execucao, const FiltrosEnvioLote& filtros, bool visualizarDACTE) {
    if (trim(filtros.CodCTeIni).empty() || trim(filtros.CodCteFim).empty() ||
        trim(filtros.SerieCTe).empty()) {
        avisar(execucao, "Todos os campos devem ser preenchidos!");
        return false;
    }
    // Compared as numbers, because as text "9" would come after "10". Equal bounds pass and give a
    // range of one number.
    if (numeroDoTexto(filtros.CodCTeIni) > numeroDoTexto(filtros.CodCteFim)) {
        avisar(execucao, "Código do CT-e Inicial maior que o Código do CT-e Final!");
        return false;
    }
    run::ContextoExecucao& ctx = execucao.contexto;
    ctx.UltimaMensagem.clear();
    const std::vector<ConhecimentoDaFaixa> conhecimentos = consultarFaixa(execucao, filtros);
    if (conhecimentos.empty()) {
        avisar(execucao, "Nenhum Conhecimento de Transporte encontrado!");
        return true;
    }
    EnvioLote lote(execucao, visualizarDACTE);
    try {
        if (!lote.construir(conhecimentos)) {
            return false;
        }
    } catch (const std::exception& falha) {
        // The database failed under a build: nothing of the lot has been sent.
        execucao.componente->componente.Conhecimentos.Clear();
        execucao.ui.espera.fechar();
        // construirConhecimento sets NumeroCTe before its first query, so a failure during a build
        // is reported with the bill it happened on.
        execucao.ui.mensagens.erro("Erro ao gerar o lote do CT-e " + ctx.NumeroCTe + ": " +
                                   falha.what());
        return true;
    }
    lote.transmitir();
    lote.registrarRespostas();
    std::string texto;
    for (const std::string& linha : lote.resumo()) {
        texto += linha + "\r\n";
    }
    if (!trim(ctx.UltimaMensagem).empty()) {
        texto += ctx.UltimaMensagem;
    }
    execucao.ui.mensagens.Mensagem(kTituloResumo, texto, ui::Botoes::Ok);
    return true;
}

void operacaoEnvioLote(run::Execucao& execucao, ui::JanelaEnvioLote& janela) {
    // The company's series keeps the DBF search to its bills.
    auto empresa = execucao.bancoDados->select("SELECT SERIE_CRT FROM DADOSSIS");
    const std::string seriePadrao = empresa->next() ? trim(empresa->text("SERIE_CRT")) : "";
    FiltrosEnvioLote filtros;
    using ui::AcaoEnvioLote;
    // The fields go back to the window on each turn, so searched or rejected values stay visible;
    // an empty answer from the window ends the loop.
    while (const auto pedido = janela.aguardar(filtros)) {
        filtros = pedido->campos;
        if (pedido->acao == AcaoEnvioLote::PesquisarInicial ||
            pedido->acao == AcaoEnvioLote::PesquisarFinal) {
            const auto escolha = pesquisarConhecimentos(
                *execucao.bancoDados, execucao.contexto.BancoDados, execucao.ui.selecao,
                records::FiltroPesquisa::ParaEnvioEmLote, nullptr, seriePadrao);
            if (escolha && pedido->acao == AcaoEnvioLote::PesquisarInicial) {
                // Choosing the initial bill sets both ends, so picking 000015 alone already gives
                // a valid range of one. Choosing the final bill moves only the end and leaves the
                // series; cancelling the search changes nothing.
                filtros.CodCTeIni = filtros.CodCteFim = escolha->numero;
                filtros.SerieCTe = escolha->serie;
            } else if (escolha) {
                filtros.CodCteFim = escolha->numero;
            }
            continue;
        }
        if (enviarLote(execucao, filtros, pedido->acao == AcaoEnvioLote::ConfirmarVisualizando)) {
            filtros = {};
        }
    }
    platform::EncerrarPrograma();
}

}  // namespace operations
