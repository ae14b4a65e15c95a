// Composes, sends, records, prints and queues the correction letter (CC-e) of a CT-e.
#include "operations/carta_correcao.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "cte/sefaz/componente_cte.h"
#include "cte/xml/digits.h"
#include "operations/arquivo_texto.h"
#include "operations/catalogo_carta_correcao.h"
#include "operations/chama_dedida.h"
#include "operations/cidades_clientes.h"
#include "operations/destinatarios.h"
#include "operations/fila_carta_correcao.h"
#include "operations/impressao_carta_correcao.h"
#include "operations/texto_campo.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "records/cartas_correcao.h"
#include "records/consultas_conhecimento.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

using db::Banco;

// Compared with "greater than" in prazoExpirado, so the thirtieth day is still accepted.
constexpr int kDiasParaCorrigir = 30;
constexpr std::string_view kSemItens = "Favor inserir o registro da CCe do CTe!";
constexpr std::string_view kJaAutorizada = "Carta de correção autorizada anteriormente!";
constexpr std::string_view kErroGravacao = "Erro ao gravar os dados! Erro: ";

platform::TDateTime agora(const run::Execucao& execucao) {
    return execucao.logEventos.relogio()->now();
}

// Keeps the calendar day only; where the time of day is needed, concluir formats it separately.
db::Date dataDoBanco(platform::TDateTime valor) {
    const platform::DateTimeParts partes = platform::decodeDateTime(valor);
    return {partes.year, partes.month, partes.day};
}

EstadoCartaCorrecao abrir(run::Execucao& execucao) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    db::Backend& banco = *execucao.bancoDados;
    EstadoCartaCorrecao estado;
    // This form of the number is for the screen and the file names. The tables are written with
    // the number as the context holds it, see paraGravar.
    estado.codigo_crt = ZerosEsquerda(ctx.NumeroCTe, 9);
    estado.serie_crt = ctx.SerieCTe;
    estado.cnpjEmissor = trim(execucao.dadosEmpresa.CGC);
    // Without an authorisation row, key, environment mark and authorisation date keep their
    // initial values, and the form still opens.
    if (const auto autorizacao =
            records::lerAutorizacaoDaCarta(banco, ctx.NumeroCTe, ctx.SerieCTe)) {
        estado.chave = autorizacao->chave;
        estado.cteSai = autorizacao->cteSai;
        estado.dataAutorizacaoCTe = records::dataDoRegistro(autorizacao->dataAutorizacao);
    }
    // Has to follow the block above: the next letter number and the registered items are both
    // looked up by the key read there.
    estado.numeroSequencial = records::proximaCorrecao(banco, estado.chave);
    estado.proxRegCCE = records::ultimoRegistroCarta(banco);
    estado.registradas = records::itensRegistrados(banco, estado.chave);
    estado.cidades = cidadesDosClientes(banco);
    return estado;
}

int orgaoDoEmitente(std::string_view codigoMunicipio) {
    // Only the first two characters matter: "3550308" gives 35. Both must be digits, so "3A" gives
    // 0, as does an empty code, because from_chars has to succeed and consume the whole prefix.
    const std::string_view uf = codigoMunicipio.substr(0, 2);
    int orgao = 0;
    const auto [fim, erro] = std::from_chars(uf.data(), uf.data() + uf.size(), orgao);
    return erro == std::errc() && fim == uf.data() + uf.size() ? orgao : 0;
}

cte::sefaz::EventoItem eventoCarta(const run::Execucao& execucao, const EstadoCartaCorrecao& estado,
                                   int nroCor, const std::vector<ItemCorrecao>& itens) {
    cte::sefaz::EventoItem evento;
    cte::sefaz::InfEvento& inf = evento.infEvento;
    // The letter goes to the environment the CT-e was authorised in, not to the one currently
    // configured. Only "P" means production; any other value, an empty one included, means the
    // test environment.
    inf.tpAmb = estado.cteSai == "P" ? cte::model::TipoAmbiente::taProducao
                                     : cte::model::TipoAmbiente::taHomologacao;
    inf.cOrgao = orgaoDoEmitente(execucao.dadosEmpresa.CodigoMunicipioEmitente);
    inf.chCTe = estado.chave;
    inf.CNPJ = cte::xml::DocumentoCNPJCPF(estado.cnpjEmissor);
    inf.tpEvento = cte::sefaz::TipoEvento::teCCe;
    // The event's sequence is the letter's own number, so a resent letter goes out with the number
    // it already had.
    inf.nSeqEvento = nroCor;
    inf.dhEvento = agora(execucao);
    inf.detEvento.descEvento = "Carta de Correcao";
    // One correction entry per item, in the order of the list, all inside a single event.
    for (const ItemCorrecao& item : itens) {
        inf.detEvento.infCorrecao.push_back({item.grupo, item.campo, item.valor, item.nroItem});
    }
    return evento;
}

// The processed event as the component kept it on disk, character entities still encoded;
// the decoded copy in memory is not well-formed XML once a value holds "&" or "<".
std::string eventoProcessado(const cte::sefaz::RetInfEvento& resultado) {
    if (!resultado.NomeArquivo.empty()) {
        std::ifstream arquivo(platform::resolvePath(resultado.NomeArquivo), std::ios::binary);
        std::ostringstream texto;
        // Inserting a stream buffer that yields no characters sets the failure state, so an empty
        // file is treated like one that cannot be opened and the copy in memory is returned.
        if (arquivo && texto << arquivo.rdbuf()) {
            return texto.str();
        }
    }
    return resultado.XML;
}

// What is sent under one number. A new letter takes all pending items; a resent one takes its
// stored items and leaves `nova` false, so they are not stored a second time.
struct CartaEnviada {
    int nroCor = 0;
    std::vector<ItemCorrecao> itens;
    bool nova = false;  // its items are not in SICRTCCE yet
};

// Sends one letter and carries out what follows from the answer. The run and the state are held by
// reference and must outlive the object, while the letter is its own copy; FrmCadCartaCorrecao
// therefore uses it as a temporary and returns right after.
class EnvioCarta {
  public:
    EnvioCarta(run::Execucao& execucao, const EstadoCartaCorrecao& estado, CartaEnviada carta)
        : execucao_(execucao), estado_(estado), carta_(std::move(carta)) {}

    void executar() {
        ui::UserInterface& ui = execucao_.ui;
        run::ComponenteExecucao& componente = *execucao_.componente;
        ui.espera.mostrar("Enviando CCe do CTe...",
                          componente.dacte.Sistema + " - " + componente.TextoAmbiente);
        cte::sefaz::ComponenteCTe& cte = componente.componente;
        // EnviarEvento works from this list, so it must hold this letter and no earlier event.
        cte.Eventos.Evento.clear();
        cte.Eventos.Evento.push_back(eventoCarta(execucao_, estado_, carta_.nroCor, carta_.itens));
        std::string falhaEnvio;
        bool enviado = false;
        cte::sefaz::ResultadoEvento resposta;
        try {
            resposta = cte.EnviarEvento(carta_.nroCor);
            enviado = true;
        } catch (const cte::sefaz::FalhaServico<cte::sefaz::ResultadoEvento>& falha) {
            // The text is only kept for now: the letter has to be stored first, and the message is
            // shown once the wait window is closed. Unlike in CancelarCTe, the result inside the
            // failure is not used, so a failed sending does not reach concluir.
            falhaEnvio = falha.what();
        }
        // Kept whatever the answer, so that a letter the authority did not take can be resent.
        if (carta_.nova) {
            // Written before the answer is evaluated, so the items are on record by the time
            // concluir marks the letter as authorised. A failed write is reported and the
            // evaluation goes on.
            gravarOuAvisar([&] {
                records::guardarCartaPendente(*execucao_.bancoDados, execucao_.contexto.BancoDados,
                                              paraGravar());
            });
        }
        const auto& resultados = resposta.EventoRetorno.retEvento;
        if (enviado && !resultados.empty() && registrada(resultados.front().cStat)) {
            concluir(cte, resultados.front());
        }
        // On success concluir has already closed the window before printing; for a refusal or a
        // failed sending this is the call that closes it.
        ui.espera.fechar();
        if (!falhaEnvio.empty()) {
            ui.mensagens.erro(falhaEnvio);
        }
    }

  private:
    // Wider than the cancellation, which accepts 135 alone: a letter also counts as registered
    // with 128 or 136.
    static bool registrada(int cStat) { return cStat == 128 || cStat == 135 || cStat == 136; }

    records::CartaParaGravar paraGravar() const {
        // Used for both the pending and the authorised write, so the two address the same letter
        // with the same values.
        return {execucao_.contexto.NumeroCTe, estado_.serie_crt, estado_.chave, carta_.nroCor,
                carta_.itens};
    }

    template <typename Gravar>
    void gravarOuAvisar(Gravar gravar) {
        // A failed write becomes a message instead of an exception, because the sending cannot be
        // taken back and the remaining steps are still needed.
        try {
            gravar();
        } catch (const std::exception& falha) {
            execucao_.ui.mensagens.erro(std::string(kErroGravacao) + falha.what());
        }
    }

    std::string pasta() const { return execucao_.contexto.caminhoEmpresa("CTe/XML/CCe/"); }
    // The XML and the PDF differ in extension only. Code "000000123", series "1" and letter 2 give
    // "000000123_1_2.pdf" for the extension ".pdf".
    std::string arquivo(std::string_view extensao) const {
        return pasta() + nomeArquivoCarta(estado_.codigo_crt, estado_.serie_crt, carta_.nroCor) +
               std::string(extensao);
    }

    // Records, XML, printing and queue follow in this order. The first three handle their own
    // exceptions, so a letter whose PDF failed, for example, is still queued and the mailer still
    // started.
    void concluir(cte::sefaz::ComponenteCTe& cte, const cte::sefaz::RetInfEvento& resultado) {
        const records::AutorizacaoCarta autorizacao{
            resultado.nProt, dataDoBanco(resultado.dhRegEvento),
            platform::formatDateTime("hh:nn:ss", resultado.dhRegEvento), resultado.cStat};
        gravarOuAvisar([&] {
            records::registrarCartaAutorizada(*execucao_.bancoDados, execucao_.contexto.BancoDados,
                                              paraGravar(), autorizacao,
                                              execucao_.contexto.CodigoUsuario);
        });
        ui::MessageWindow& mensagens = execucao_.ui.mensagens;
        try {
            // The text must be taken before the list is cleared, since it comes from the list's
            // first event. `resultado` is not affected: it belongs to the answer held by executar.
            const std::string xml = eventoProcessado(cte.Eventos.Evento.front().RetInfEvento);
            GravarArquivoTexto(xml, arquivo(".XML"));
            cte.Eventos.Evento.clear();
            // Reloads the event from the text just saved, so the component's list matches the
            // file.
            cte.LerEventoDeTexto(xml);
        } catch (const std::exception& falha) {
            mensagens.erro(falha.what());
        }
        try {
            execucao_.ui.espera.fechar();
            imprimirCartaCorrecao(execucao_, estado_.chave, carta_.nroCor, arquivo(".pdf"));
        } catch (const std::exception& falha) {
            mensagens.erro(std::string("Erro ao imprimir a carta de correção: ") + falha.what());
        }
        // Without the bill's row the recipient list is empty, and the letter is queued all the
        // same.
        const std::string destinatarios =
            execucao_.conhecimento.linha
                ? listaDestinatarios(*execucao_.conhecimento.linha,
                                     execucao_.configuracao.emailBackUP, {})
                : std::string();
        GravarCCe(
            pasta(),
            {estado_.codigo_crt, estado_.serie_crt, estado_.chave, destinatarios, carta_.nroCor},
            mensagens);
        // Started last, when the XML, the PDF and the queue entry have all been attempted.
        chamaDEDIDA(execucao_.contexto, mensagens);
    }

    run::Execucao& execucao_;
    const EstadoCartaCorrecao& estado_;
    CartaEnviada carta_;
};

void inserirItem(run::Execucao& execucao, EstadoCartaCorrecao& estado,
                 ui::JanelaCartaCorrecao& janela) {
    // Checked before the item panel opens, so the user does not fill in a correction that cannot
    // be accepted.
    if (prazoExpirado(estado.dataAutorizacaoCTe, agora(execucao))) {
        execucao.ui.mensagens.informacao(kPrazoExpirado);
        return;
    }
    // A refused item shows its reason as a hint and opens the panel again; closing the panel
    // leaves without adding anything. One accepted item ends the loop, so each insert request adds
    // at most one.
    while (const std::optional<ui::ItemDigitado> digitado =
               janela.painelItem(telaCarta(estado), gruposCorrecao())) {
        if (const std::optional<std::string> recusa = recusaDoItem(estado, *digitado)) {
            janela.dica(*recusa);
            continue;
        }
        // Reached only after recusaDoItem has accepted the entry, so its group and field are known
        // to exist in the catalogue.
        estado.pendentes.push_back(itemCorrecao(*digitado));
        return;
    }
}

// A letter the authority did not take is resent whole: every item of its number.
std::optional<CartaEnviada> cartaParaReenviar(run::Execucao& execucao,
                                              const EstadoCartaCorrecao& estado,
                                              std::size_t linha) {
    // The row index comes from the window, so it is checked against the list; an empty list
    // refuses every index.
    if (linha >= estado.registradas.size()) {
        return std::nullopt;
    }
    const ItemRegistrado& escolhido = estado.registradas[linha];
    // The presence of an authorisation date is what marks a row as accepted by the authority; such
    // a letter is not sent again.
    if (escolhido.dataAutorizacao) {
        execucao.ui.mensagens.informacao(kJaAutorizada);
        return std::nullopt;
    }
    CartaEnviada carta{.nroCor = escolhido.nroCor, .itens = {}, .nova = false};
    // With rows for letter 1 (authorised), letter 2 and letter 2 (both without date), choosing
    // either of the last two gives a letter numbered 2 with two items, whichever row was picked.
    for (const ItemRegistrado& registrado : estado.registradas) {
        if (registrado.nroCor == escolhido.nroCor && !registrado.dataAutorizacao) {
            carta.itens.push_back(registrado.item);
        }
    }
    return carta;
}

void imprimirRegistrada(run::Execucao& execucao, const EstadoCartaCorrecao& estado,
                        std::size_t linha) {
    if (linha >= estado.registradas.size()) {
        return;
    }
    // Rows are items, not letters: any row of a letter leads to the same number and so to the same
    // PDF name.
    const int nroCor = estado.registradas[linha].nroCor;
    try {
        imprimirCartaCorrecao(execucao, estado.chave, nroCor,
                              execucao.contexto.caminhoEmpresa("CTe/XML/CCe/") +
                                  nomeArquivoCarta(estado.codigo_crt, estado.serie_crt, nroCor) +
                                  ".pdf");
    } catch (const std::exception& falha) {
        execucao.ui.mensagens.erro(falha.what());
    }
}

}  // namespace

ui::TelaCartaCorrecao telaCarta(const EstadoCartaCorrecao& estado) {
    // Item number 0 stands for "none" and is shown as an empty cell, for pending and registered
    // rows alike.
    const auto linha = [](const ItemCorrecao& item) {
        return ui::LinhaCorrecao{item.grupo, item.campo, item.valor,
                                 item.nroItem > 0 ? std::to_string(item.nroItem) : std::string()};
    };
    ui::TelaCartaCorrecao tela{.codigo_crt = estado.codigo_crt,
                               .serie_crt = estado.serie_crt,
                               .cnpjEmissor = estado.cnpjEmissor,
                               .chave = estado.chave,
                               .ambiente = estado.ambiente(),
                               .numeroSequencial = estado.numeroSequencial,
                               .pendentes = {},
                               .registradas = {},
                               .cidades = estado.cidades};
    for (const ItemCorrecao& item : estado.pendentes) {
        tela.pendentes.push_back(linha(item));
    }
    for (const ItemRegistrado& registrada : estado.registradas) {
        const std::optional<db::Date>& data = registrada.dataAutorizacao;
        // A letter not yet authorised has no date and gets an empty text there, which tells it
        // apart on the screen.
        tela.registradas.push_back(
            {std::to_string(registrada.noReg), std::to_string(registrada.nroCor),
             registrada.protocolo,
             data ? fmt::format("{:02}/{:02}/{:04}", data->day, data->month, data->year) : "",
             linha(registrada.item)});
    }
    return tela;
}

bool prazoExpirado(platform::TDateTime autorizacaoCTe, platform::TDateTime hoje) {
    // The fractions are cut so that whole days are compared and the hour has no effect: 45000.9
    // against 45030.1 gives 30, still in time, and any moment of day 45031 gives 31, expired.
    return std::floor(hoje) - std::floor(autorizacaoCTe) > kDiasParaCorrigir;
}

std::optional<std::string> recusaDoItem(const EstadoCartaCorrecao& estado,
                                        const ui::ItemDigitado& digitado) {
    // The order of the checks matters: the field is looked up inside the group, so the group must
    // be known to exist before it is dereferenced.
    const ui::GrupoCorrecao* grupo = ui::grupoCorrecao(gruposCorrecao(), digitado.grupo);
    if (grupo == nullptr) {
        return "Grupo inválido.";
    }
    if (ui::campoCorrecao(*grupo, digitado.campo) == nullptr) {
        return "Campo inválido.";
    }
    // Compares group and field with the pending items only and ignores the item number, so the
    // same field cannot be corrected twice in one letter, even for two different items.
    const bool repetido =
        std::any_of(estado.pendentes.begin(), estado.pendentes.end(), [&](const ItemCorrecao& i) {
            return i.grupo == digitado.grupo && i.campo == digitado.campo;
        });
    if (repetido) {
        return "Registro já incluido.";
    }
    // Works on a copy, for this test alone: a value of "(" and spaces counts as empty, while "(11)
    // 5" passes and is kept with its parenthesis.
    std::string valor = digitado.valor;
    valor.erase(std::remove(valor.begin(), valor.end(), '('), valor.end());
    if (trim(valor).empty()) {
        return "Valor alterado inválido.";
    }
    return std::nullopt;
}

ItemCorrecao itemCorrecao(const ui::ItemDigitado& digitado) {
    const ui::GrupoCorrecao* grupo = ui::grupoCorrecao(gruposCorrecao(), digitado.grupo);
    // An unknown group or field leaves this null, and the value is then stored as typed instead of
    // being adapted to the field.
    const ui::CampoCorrecao* campo =
        grupo != nullptr ? ui::campoCorrecao(*grupo, digitado.campo) : nullptr;
    int numero = 0;
    const std::string nroItem = trim(digitado.nroItem);
    // The result is not checked because the number is optional: empty text, letters or a value too
    // large leave the 0 set above. Parsing stops at the first character that is not a digit, so
    // "12a" gives 12.
    std::from_chars(nroItem.data(), nroItem.data() + nroItem.size(), numero);
    return {digitado.grupo, digitado.campo,
            campo != nullptr ? valorParaGravar(*campo, digitado.valor) : digitado.valor, numero};
}

std::string nomeArquivoCarta(std::string_view codigo_crt, std::string_view serie_crt, int nroCor) {
    return std::string(codigo_crt) + "_" + std::string(serie_crt) + "_" + std::to_string(nroCor);
}

void FrmCadCartaCorrecao(run::Execucao& execucao, ui::JanelaCartaCorrecao& janela) {
    EstadoCartaCorrecao estado = abrir(execucao);
    // The screen is rebuilt from the state on every turn, so a handler only has to change
    // `estado`. No request means the window was closed, which ends the form.
    while (const std::optional<ui::PedidoCarta> pedido = janela.aguardar(telaCarta(estado))) {
        switch (pedido->acao) {
            case ui::AcaoCarta::Inserir:
                inserirItem(execucao, estado, janela);
                break;
            case ui::AcaoCarta::Excluir:
                // Removing a pending item takes effect with the Dbf kind only, and an index beyond
                // the list is ignored.
                if (execucao.contexto.BancoDados == Banco::Dbf &&
                    pedido->indice < estado.pendentes.size()) {
                    estado.pendentes.erase(estado.pendentes.begin() +
                                           static_cast<std::ptrdiff_t>(pedido->indice));
                }
                break;
            case ui::AcaoCarta::Enviar:
                if (estado.pendentes.empty()) {
                    execucao.ui.mensagens.informacao(kSemItens);
                    break;
                }
                // A new letter takes a copy of every pending item under the next number. Sending
                // ends the form whatever the answer, so the state is not reread afterwards.
                EnvioCarta(
                    execucao, estado,
                    {.nroCor = estado.numeroSequencial, .itens = estado.pendentes, .nova = true})
                    .executar();
                return;
            case ui::AcaoCarta::Reenviar:
                // No letter comes back for an invalid row or one already authorised; the form then
                // stays open for another request.
                if (std::optional<CartaEnviada> carta =
                        cartaParaReenviar(execucao, estado, pedido->indice)) {
                    estado.numeroSequencial = carta->nroCor;
                    EnvioCarta(execucao, estado, std::move(*carta)).executar();
                    return;
                }
                break;
            case ui::AcaoCarta::Imprimir:
                imprimirRegistrada(execucao, estado, pedido->indice);
                break;
        }
    }
}

void operacaoCartaCorrecao(run::Execucao& execucao, ui::JanelaCartaCorrecao& janela) {
    // When start-up did not provide the component or the database, the form is skipped and the run
    // just ends.
    if (execucao.componente != nullptr && execucao.bancoDados) {
        try {
            FrmCadCartaCorrecao(execucao, janela);
        } catch (const std::exception& falha) {
            // The exception may have come while the wait window was up, so it is closed before the
            // message is shown.
            execucao.ui.espera.fechar();
            execucao.ui.mensagens.erro(falha.what());
        }
    }
    // Outside the condition and after the catch, so the run ends after a sent letter, a closed
    // window and a failure alike.
    platform::EncerrarPrograma();
}

}  // namespace operations
