#pragma once

#include <functional>
#include <string>

#include "cte/builders/dados_empresa.h"
#include "cte/sefaz/componente_cte.h"
#include "platform/date_time.h"
#include "run/configuracao.h"
#include "run/contexto_execucao.h"
#include "ui/port/message_window.h"

namespace run {

// What the DACTE renderer of the run is given.
struct ConfiguracaoDACTE {
    std::string Modelo;  // template file; empty: the renderer's own
    std::string Logo;    // empty: no logo
    std::string PastaPDF;
    int NumCopias = 1;
    bool Retrato = false;
    std::string Usuario;  // user text
    std::string Sistema;  // system text: the program and its version
};

// The run's CT-e component and what the set-up keeps around it.
struct ComponenteExecucao {
    explicit ComponenteExecucao(cte::sefaz::RepositorioCertificados repositorio)
        : componente(std::move(repositorio)) {}

    cte::sefaz::ComponenteCTe componente;
    ConfiguracaoDACTE dacte;
    std::string TextoAmbiente;  // "Produção " or "Homologação ", for the waiting texts
    platform::TDateTime ValidadeCertificado = 0;
    bool avisoModeloContingencia = false;  // the missing contingency template was reported
    // The answers of the run's consultation (by receipt, by key), for the view button.
    cte::sefaz::ResultadoRecibo respostaRecibo;
    cte::sefaz::ResultadoConsulta respostaChave;
};

// What the set-up reads from the run.
struct EntradaConfComponente {
    const ContextoExecucao& contexto;
    const Configuracao& configuracao;
    const cte::builders::DadosEmpresa& empresa;
    std::function<int()> tipoEmissao;         // TIPO_EMIS of the bill, read only when needed
    std::function<std::string()> observacao;  // OBS of the bill
    ui::MessageWindow& mensagens;
};

inline constexpr const char* kTituloCTe = "Conhecimento de Transporte Eletrônico";

// The component's settings for the run: the DACTE template by the operation or the emission
// type (a missing mandatory template ends the process after its message), then every run
// value in order. Failures raise with the message the run shows.
void ConfComponenteCTe(ComponenteExecucao& destino, const EntradaConfComponente& entrada);

}  // namespace run
