// Mails the pending rows of the CT-e and correction-letter queues and marks the ones sent.
#include "mail/envio_fila_email.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "cte/builders/verificacao_email.h"
#include "mail/anexos_conhecimento.h"
#include "platform/paths.h"
#include "platform/texto_campo.h"
#include "records/consultas_conhecimento.h"
#include "records/fila_carta_correcao.h"
#include "records/fila_email.h"

namespace mail {

// Turns pending queue rows into Items and sends them through the injected enviar_, so that CT-e
// rows from the database and correction letters from a queue file share one sending path. passar
// handles the CT-e queue first and the letters second; their readers build the Items and hand them
// to enviarItem, which filters the addresses, sends, and only then calls marcar. Failures live in
// falharam_, a map keyed by marca that both queues share and that delays the next try. It exists
// in memory only, so a new object starts with no delays.
struct EnvioFilaEmail::Item {
    std::string identificacao;  // for the log: "CT-e 000000101/001 (chave ...)"
    std::string marca;          // what tells this row from the others across passes
    std::string destinatarios;
    std::string assunto;
    std::string texto;
    std::vector<Attachment> anexos;
    // Runs after the message went out. A throw from it means "sent but not recorded", which
    // enviarItem treats differently from a failed send.
    std::function<void()> marcar;
};

namespace {

// "000000101" gives "101". An empty or all-zero number has no first non-zero digit to cut from and
// gives "0".
std::string semZeros(const std::string& numero) {
    const std::size_t primeiro = numero.find_first_not_of('0');
    return primeiro == std::string::npos ? "0" : numero.substr(primeiro);
}

Attachment anexo(const std::string& caminho, const char* tipo) {
    const std::filesystem::path arquivo = platform::resolvePath(caminho);
    return Attachment{arquivo, arquivo.filename().string(), tipo};
}

// A CT-e with no matching record counts as not cancelled; encontrado is tested first so that linha
// is dereferenced only for a record that was found.
bool cancelado(db::Backend& banco, const records::EmailPendente& email) {
    const records::LinhaConsulta registro =
        records::registroDoCTe(banco, email.codigoCTe, email.serie);
    return registro.encontrado && platform::trim(registro.linha->text("CANCELADA")) == "S";
}

// The addresses of a ";"-separated list the CT-e check accepts; the others are logged.
std::vector<std::string> enderecosValidos(const std::string& lista, const std::string& quem,
                                          const LogDEDida& log) {
    std::vector<std::string> validos;
    std::size_t inicio = 0;
    // The bound includes lista.size() so that the piece after the last ";" is read too. For "a;b"
    // the pieces start at 0 and 2, then inicio becomes 4 and the loop ends; an empty list gives
    // one empty piece, which is skipped.
    while (inicio <= lista.size()) {
        const std::size_t fim = std::min(lista.find(';', inicio), lista.size());
        const std::string endereco = platform::trim(lista.substr(inicio, fim - inicio));
        inicio = fim + 1;
        if (endereco.empty())
            continue;
        if (cte::builders::verificarEmail(endereco).aceito) {
            validos.push_back(endereco);
        } else {
            log.escrever(quem + ": endereço de e-mail inválido ignorado: " + endereco);
        }
    }
    return validos;
}

}  // namespace

// banco and log are kept by reference, so both must outlive this object.
EnvioFilaEmail::EnvioFilaEmail(db::Backend& banco, std::string caminhoEmpresa,
                               std::string remetente, Enviar enviar, const LogDEDida& log,
                               std::chrono::milliseconds novaTentativa)
    : banco_(banco),
      caminhoEmpresa_(std::move(caminhoEmpresa)),
      remetente_(std::move(remetente)),
      enviar_(std::move(enviar)),
      log_(log),
      novaTentativa_(novaTentativa) {}

// A marca with no recorded failure never waits. With a delay of 5 minutes, a row that failed 2
// minutes ago is held back and one that failed exactly 5 minutes ago is tried. The steady clock
// keeps changes to the system time from stretching or cutting the delay.
bool EnvioFilaEmail::aguardaNovaTentativa(const std::string& marca) const {
    const auto falha = falharam_.find(marca);
    return falha != falharam_.end() &&
           std::chrono::steady_clock::now() - falha->second < novaTentativa_;
}

void EnvioFilaEmail::falhou(const Item& item, const std::string& motivo,
                            ResultadoPassagem& resultado) {
    // Must come before the assignment below, which would make every row look already known. A row
    // that keeps failing thus adds to falhas at each try but to novos only once.
    if (!falharam_.contains(item.marca))
        ++resultado.novos;
    falharam_[item.marca] = std::chrono::steady_clock::now();
    ++resultado.falhas;
    log_.escrever(item.identificacao +
                  ": não enviado, fica na fila para nova tentativa. Motivo: " + motivo);
}

void EnvioFilaEmail::erroDeLeitura(const std::string& texto) {
    if (texto != ultimoErroLeitura_)
        log_.escrever(texto);
    ultimoErroLeitura_ = texto;
}

// Both steps add to the same counters. An unreadable CT-e queue is handled inside the first step,
// so the letters still get their turn.
ResultadoPassagem EnvioFilaEmail::passar() {
    ResultadoPassagem resultado;
    passarConhecimentos(resultado);
    passarCartas(resultado);
    return resultado;
}

void EnvioFilaEmail::enviarItem(const Item& item, ResultadoPassagem& resultado) {
    // A row that is still waiting leaves the counters and the log untouched.
    if (aguardaNovaTentativa(item.marca))
        return;
    std::string para;
    try {
        // Invalid addresses are dropped and logged without holding back the valid ones; the row
        // fails only when none is left.
        MailMessage mensagem{.fromAddress = remetente_,
                             .fromName = "CT-e",
                             .replyTo = remetente_,
                             .to = enderecosValidos(item.destinatarios, item.identificacao, log_),
                             .subject = item.assunto,
                             .body = item.texto,
                             .bodyCharset = "utf-8",
                             .attachments = item.anexos};
        if (mensagem.to.empty()) {
            throw std::runtime_error("nenhum endereço de e-mail válido na lista \"" +
                                     item.destinatarios + "\"");
        }
        for (const std::string& endereco : mensagem.to) {
            para += (para.empty() ? "" : "; ") + endereco;
        }
        // A throw here goes to falhou and returns before marcar, so the row stays pending and is
        // tried again after the delay.
        enviar_(mensagem);
    } catch (const std::exception& falha) {
        falhou(item, falha.what(), resultado);
        return;
    }
    // Read before marcar because the handler below writes the marca into falharam_ before it needs
    // to know whether the row was new.
    const bool novo = !falharam_.contains(item.marca);
    try {
        item.marcar();
    } catch (const std::exception& falha) {
        // Sent but not marked: tried again, it would reach the recipients twice. It stays
        // pending for the next mailer run, which support can stop by marking it by hand.
        falharam_[item.marca] = std::chrono::steady_clock::time_point::max() - novaTentativa_;
        ++resultado.falhas;
        if (novo)
            ++resultado.novos;
        log_.escrever(item.identificacao + ": enviado para " + para +
                      ", mas não foi possível marcar o envio na fila: " + falha.what());
        return;
    }
    // Forgets earlier failures, so a row that succeeds on a retry leaves no delay behind.
    falharam_.erase(item.marca);
    ++resultado.enviados;
    log_.escrever(item.identificacao + ": enviado para " + para);
}

void EnvioFilaEmail::passarConhecimentos(ResultadoPassagem& resultado) {
    std::vector<records::EmailPendente> pendentes;
    try {
        pendentes = records::emailsPendentes(banco_);
    } catch (const std::exception& falha) {
        erroDeLeitura(std::string("Não foi possível ler a fila CTEENV: ") + falha.what());
        return;
    }
    for (const records::EmailPendente& email : pendentes) {
        const std::string numero = semZeros(email.codigoCTe);
        // The queue name at the start of marca keeps these rows apart from the letters, whose
        // marcas begin with "CCEENV", in the shared falharam_ map.
        Item item{.identificacao = fmt::format("CT-e {}/{} (chave {})", email.codigoCTe,
                                               email.serie, email.chave),
                  .marca = fmt::format("CTEENV {} {}", email.codigo, email.chave),
                  .destinatarios = email.destinatarios,
                  .assunto = {},
                  .texto = {},
                  .anexos = {},
                  .marcar = [this, email] { records::marcarEmailEnviado(banco_, email); }};
        // enviarItem repeats this test, but testing here spares a waiting row the cancellation
        // lookup and the gathering of attachments.
        if (aguardaNovaTentativa(item.marca))
            continue;
        try {
            const bool foiCancelado = cancelado(banco_, email);
            // The cancellation state chooses the attachments as well as the subject and text
            // below, so it is looked up once and all three agree.
            item.anexos = anexosDoConhecimento(caminhoEmpresa_, email.chave, foiCancelado);
            if (foiCancelado) {
                item.assunto = fmt::format("CTe Cancelado - CT-e {} série {}", numero, email.serie);
                item.texto = fmt::format(
                    "O CT-e {} série {}, chave de acesso {}, foi cancelado.\r\n"
                    "Seguem em anexo o XML do CT-e e o comprovante de cancelamento.",
                    numero, email.serie, email.chave);
            } else {
                item.assunto = fmt::format("CT-e {} série {}", numero, email.serie);
                item.texto = fmt::format(
                    "Seguem em anexo o XML e o DACTE (PDF) do CT-e {} série {}, chave de "
                    "acesso {}.",
                    numero, email.serie, email.chave);
            }
        } catch (const std::exception& falha) {
            // Trouble in preparing one row counts as a failure of that row alone; the loop goes on
            // with the next.
            falhou(item, falha.what(), resultado);
            continue;
        }
        enviarItem(item, resultado);
    }
}

void EnvioFilaEmail::passarCartas(ResultadoPassagem& resultado) {
    const std::string pasta = caminhoEmpresa_ + "CTe/XML/CCe/";
    std::filesystem::path arquivo;
    try {
        const std::filesystem::path fila =
            platform::resolvePath(pasta + records::kArquivoFilaCartas);
        // No queue file means there are no letters to send, which is not worth a log line.
        if (!std::filesystem::exists(fila))
            return;
        arquivo = fila;
    } catch (const std::exception&) {
        return;
    }
    std::vector<records::CartaNaFila> pendentes;
    try {
        pendentes = records::cartasPendentes(arquivo);
    } catch (const std::exception& falha) {
        erroDeLeitura(std::string("Não foi possível ler a fila CCEENV: ") + falha.what());
        return;
    }
    for (const records::CartaNaFila& carta : pendentes) {
        // Common stem of the letter's two files: code 000000101, series 001 and correction 1 give
        // "000000101_001_1" in the CCe folder, to which ".XML" and ".pdf" are added.
        const std::string base =
            fmt::format("{}{}_{}_{}", pasta, carta.codigo, carta.serie, carta.nroCor);
        Item item{
            .identificacao = fmt::format("Carta de correção {} do CT-e {}/{} (chave {})",
                                         carta.nroCor, carta.codigo, carta.serie, carta.chave),
            .marca = fmt::format("CCEENV {} {}", carta.chave, carta.nroCor),
            .destinatarios = carta.destinatarios,
            .assunto = fmt::format("Carta de Correção {} do CT-e {} série {}", carta.nroCor,
                                   semZeros(carta.codigo), carta.serie),
            .texto = fmt::format("Seguem em anexo o XML e o PDF da carta de correção {} do "
                                 "CT-e {} série {}, chave de acesso {}.",
                                 carta.nroCor, semZeros(carta.codigo), carta.serie, carta.chave),
            .anexos = {anexo(base + ".XML", "application/xml"),
                       anexo(base + ".pdf", "application/pdf")},
            .marcar = [arquivo, carta] { records::marcarCartaEnviada(arquivo, carta); }};
        enviarItem(item, resultado);
    }
}

}  // namespace mail
