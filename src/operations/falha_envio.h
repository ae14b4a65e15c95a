#pragma once

#include <string>
#include <string_view>

// The texts a failed transmission leaves for the user, chosen by the failure's cause.
namespace operations {

enum class CausaFalhaEnvio {
    TempoEsgotado,        // the authority did not answer in time
    LoteEmProcessamento,  // the receipt was still 105 after every query
    NomeNaoResolvido,     // the server's name did not resolve
    Outra,
};

// The cause read from the failure's message. Besides the system texts the host knew ("O
// tempo ...", the name-resolution text at its third character), our transport's own texts for
// the same causes are recognised, so a time-out is told as one whatever layer raised it.
CausaFalhaEnvio causaFalhaEnvio(std::string_view falha);

// UltimaMensagem after the transmission of CT-e `numero` failed with `falha`; `codigoStatus`
// and `motivo` are the answer's status and reason (0 and empty when nothing was answered).
std::string mensagemFalhaTransmissao(std::string_view numero, std::string_view falha,
                                     int codigoStatus, std::string_view motivo);

// UltimaMensagem after a failure elsewhere in create-and-send.
std::string mensagemFalhaCriacao(std::string_view numero, std::string_view falha);

}  // namespace operations
