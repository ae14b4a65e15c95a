// The message a failed transmission leaves for the user, chosen by its cause.
#include "operations/falha_envio.h"

#include <fmt/format.h>

#include "platform/texto_campo.h"
#include "run/contexto_execucao.h"

namespace operations {

namespace {

// Works out why a transmission failed from the text of the failure and words the message for the
// user accordingly. causaFalhaEnvio sorts the text into a cause by testing known phrases in a
// fixed order, and both message functions rely on it. The status code and reason from the
// authority are used only when no known cause matches.
constexpr std::string_view kCausaRede =
    "Falha de conexão com o Web Service ou problema de Conexão/Rede.\r\n\r\n"
    "Causa provável: Não houve retorno ou resposta do Web Service.\r\n";

bool contem(std::string_view texto, std::string_view parte) {
    return texto.find(parte) != std::string_view::npos;
}

constexpr std::string_view kNomeNaoResolvido =
    "O nome ou o endereço do servidor não pôde ser resolvido";

// The system's text sits from the third character on (after the line break the component puts
// in front), possibly followed by more; compared on characters, not bytes.
bool nomeNaoResolvido(std::string_view falha) {
    // Takes the untrimmed text: trimming first would remove the line break, and substr(2) would
    // then cut the start of the phrase itself. "\r\nO nome ou..." matches, the same text without
    // the break does not. The size test also keeps substr from throwing on a shorter text.
    return falha.size() > 2 && platform::trim(falha.substr(2)).starts_with(kNomeNaoResolvido);
}

}  // namespace

CausaFalhaEnvio causaFalhaEnvio(std::string_view falha) {
    const std::string texto = platform::trim(falha);
    if (texto.starts_with("O tempo") || contem(texto, "Tempo limite de") ||
        contem(texto, "Timeout - Não foi possível obter a resposta")) {
        return CausaFalhaEnvio::TempoEsgotado;
    }
    // Needs the whole trimmed text to be equal; the same words inside a longer message fall
    // through to the tests below.
    if (texto == "Lote em processamento") {
        return CausaFalhaEnvio::LoteEmProcessamento;
    }
    if (nomeNaoResolvido(falha) || contem(texto, "Servidor não encontrado")) {
        return CausaFalhaEnvio::NomeNaoResolvido;
    }
    return CausaFalhaEnvio::Outra;
}

std::string mensagemFalhaTransmissao(std::string_view numero, std::string_view falha,
                                     int codigoStatus, std::string_view motivo) {
    const std::string texto = platform::trim(falha);
    const std::string inicio = fmt::format("Erro ao enviar CTe nº {}.\r\n\r\n", numero);
    switch (causaFalhaEnvio(falha)) {
        case CausaFalhaEnvio::TempoEsgotado:
            return inicio + std::string(kCausaRede);
        case CausaFalhaEnvio::LoteEmProcessamento:
            return inicio +
                   "Código de retorno: 105 - Lote em processamento, aguarde alguns instantes e "
                   "reenvie o CTe.\r\n \r\nVerifique se o CTe foi autorizado, no botão + Opções "
                   "> Consultar CTe pela Chave.";
        case CausaFalhaEnvio::NomeNaoResolvido:
            return inicio +
                   "Falha de conexão com o Web Service ou Problema de Conexão/Rede.\r\n \r\n"
                   "Causa provável: Não houve retorno ou resposta do Web Service.";
        case CausaFalhaEnvio::Outra:
            break;
    }
    // Without a positive status code there is no answer to quote, so the trimmed failure text is
    // shown instead.
    if (codigoStatus <= 0) {
        return fmt::format("Erro ao enviar o CTe nº {}.\r\n\r\n{}", numero, texto);
    }
    constexpr std::string_view kRejeicao = "Rejeicao: ";
    // "Rejeicao: CNPJ invalido" becomes "CNPJ invalido."; a reason without that prefix is kept as
    // it is, with no full stop added.
    const std::string razao = motivo.starts_with(kRejeicao)
                                  ? std::string(motivo.substr(kRejeicao.size())) + "."
                                  : std::string(motivo);
    return fmt::format("\r\nErro ao enviar CTe nº {}.\r\n\r\nCódigo de Retorno: {} - {}", numero,
                       codigoStatus, razao);
}

// Only a timeout gets its own wording here; the other causes show the failure text as received,
// untrimmed.
std::string mensagemFalhaCriacao(std::string_view numero, std::string_view falha) {
    if (causaFalhaEnvio(falha) == CausaFalhaEnvio::TempoEsgotado) {
        return fmt::format("Erro ao enviar CTe nº {}.\r\n{}", numero, kCausaRede);
    }
    return fmt::format("Erro ao enviar CTe nº {}.\r\n\r\n{}", numero, falha);
}

}  // namespace operations
