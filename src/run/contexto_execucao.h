#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/banco.h"
#include "platform/zeros_esquerda.h"
#include "run/codigo_operacao.h"

namespace run {

// Process-wide values of one run, set at start-up and read by every operation.
struct ContextoExecucao {
    std::string Unidade;            // installation volume root, prefixed to every company path
    std::string PastaPrograma;      // folder of the executable, with a trailing '/'
    std::string PastaEmpresa;       // parameter 1 as the host passed it
    std::string RaizSistema;        // PastaEmpresa up to and including the separator before "FIRMA"
    std::string CaminhoEmpresa;     // Unidade + PastaEmpresa, normalised, with a trailing '/'
    std::string OperacaoInformada;  // parameter 2 as the host passed it
    std::optional<CodigoOperacao> Operacao;  // the code it names; none when it is not a number
    std::string NumeroCTe;                   // zero-filled to 6
    std::string SerieCTe;                    // trimmed, not padded
    std::string CodigoUsuario;
    std::string NomeBaseFDB;
    db::Banco BancoDados = db::Banco::Dbf;
    std::string UltimaMensagem;
    std::string ModeloCTe;
    std::string CodigoNumerico;
    std::optional<std::string> VersaoLayout;  // from the emitter's data, once loaded

    // Unidade + PastaEmpresa + suffix, normalised ("CTe/XML/" -> ".../FIRMA01/CTe/XML/").
    std::string caminhoEmpresa(std::string_view sufixo) const;
    // Unidade + RaizSistema + name: the host ERP's root folder.
    std::string caminhoRaiz(std::string_view nome) const;
};

using platform::ZerosEsquerda;

// PastaEmpresa up to and including the separator of the first "\FIRMA" (any case, either
// separator); empty when there is none.
std::string raizSistemaDe(std::string_view pastaEmpresa);

// The run context from the six positional parameters (missing ones are empty).
ContextoExecucao derivarContexto(const std::vector<std::string>& parametros, std::string unidade,
                                 std::string pastaPrograma);

}  // namespace run
