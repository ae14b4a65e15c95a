#pragma once

#include "cte/builders/contexto_construcao.h"
#include "run/execucao.h"

namespace operations {

inline constexpr const char* kTituloContingencia = "CT-e em Contingência";
inline constexpr const char* kTextoFormularioSeguranca =
    "Posicione o formulário de segurança para a impressão do CT-e em contingência! (3 Cópias) "
    "\r\r"
    "Este CT-e deverá ser lavrado no livro Registro de Documentos Fiscais e Termos de "
    "Ocorrência.\r";
inline constexpr const char* kAvisoContingenciaFSDA =
    " Conhecimento de Transporte Eletrônico em CONTINGÊNCIA FS-DA.";

// The local finishing of a CT-e issued on security paper (FS-DA), the last step of its build:
// the first document of the list is signed, validated and kept in the company's
// "CTe/CTE_CONTIG/" folder for operation 9 to transmit; operations 1 and 17 print it on the
// form; outside a lot the run is told (which also keeps it from transmitting); and the bill is
// marked "X" with its access key and contingency key. A failure raises before the bill is
// marked.
void FinalizarContingenciaFSDA(run::Execucao& execucao,
                               cte::builders::ContextoConstrucao& construcao);

}  // namespace operations
