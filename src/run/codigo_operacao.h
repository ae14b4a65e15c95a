#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace run {

// The operation codes the host passes as the second parameter. A run may carry a number that
// is none of these: the dispatch tells the user it is not valid.
enum class CodigoOperacao : int {
    CriaEnvia = 1,
    ConsultaRecibo = 2,
    ConsultaChave = 3,
    Configuracao = 4,
    DACTe = 5,
    Cancelamento = 6,
    CancelamentoPelaChave = 7,
    ReenvioEmail = 8,
    EnvioContingencia = 9,
    StatusServico = 10,
    VisualizaStatus = 11,
    EnvioEPEC = 12,
    Inutilizacao = 13,
    RegeracaoEnvio = 14,
    ConsultaProtocolo = 15,
    ConsultaCarregandoXML = 16,
    Reenvio = 17,
    EnvioLote = 18,
    ReimpressaoLote = 19,
    RelatorioViagem = 20,
    CartaCorrecao = 21,
    ProvaCTe = 22,
    ConsultaReciboRegistro = 23,
    ProvaCTeOS = 24,
    Parametros = 99,
};

// The code a text names once trimmed; nothing when it is not a whole number.
std::optional<CodigoOperacao> lerCodigoOperacao(std::string_view texto);

// The code's number as text ("6").
std::string textoCodigo(CodigoOperacao codigo);

}  // namespace run
