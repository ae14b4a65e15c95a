// Asks whether the authority of the company's state is working and reports it.
#include "operations/status_servico.h"

#include "cte/xml/xml_text.h"
#include "operations/componente_privado.h"
#include "platform/shutdown.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

// Stands in for a failure whose own text is blank; StatusWS then stores it in UltimaMensagem,
// replacing what that held.
constexpr const char* kSemMensagemDeFalha =
    " \r\nCaso o sistema operacional seja Windows Server tente execultar o hotfix\r\n\r\n";

// An empty setting falls to homologation, since production needs exactly "P" once trimmed.
cte::model::TipoAmbiente ambienteDe(std::string_view cfgCTe) {
    return cte::xml::Aparar(cfgCTe) == "P" ? cte::model::TipoAmbiente::taProducao
                                           : cte::model::TipoAmbiente::taHomologacao;
}

// An absent date-time is shown empty rather than as the zero date.
std::string dataHora(platform::TDateTime valor) {
    return valor == 0 ? std::string() : platform::dateTimeToStr(valor);
}

// RelatorioStatus marks its blank line with an empty entry, which reaches the memo as "\r\n"
// rather than as an empty text.
void adicionarLinhas(ui::MainWindow& janela, const std::vector<std::string>& linhas) {
    for (const std::string& linha : linhas) {
        janela.adicionarMemo(linha.empty() ? std::string_view("\r\n") : std::string_view(linha));
    }
}

}  // namespace

// One filled field is enough: an answer with only a status code counts as read. StatusWS tells the
// user there is no connection when all three are blank.
bool RespostaLida(const cte::sefaz::RetConsStatServ& retorno) {
    return !retorno.versao.empty() || retorno.cStat != 0 || !retorno.xMotivo.empty();
}

// Only an empty xMotivo gives kSemServico, which is the value StatusWS compares against to decide
// whether the service is in operation.
std::string LerRetornoXML(const cte::sefaz::RetConsStatServ& retorno) {
    if (retorno.xMotivo.empty()) {
        return std::string(kSemServico);
    }
    // The match is exact and unaccented; a reason spelled any other way falls through and is
    // returned unchanged.
    if (retorno.xMotivo == "Servico em Operacao") {
        return std::string(kServicoEmOperacao);
    }
    return retorno.xMotivo;
}

// Gives nine lines, or ten when emOperacao adds the title, with a blank entry before the fields in
// both cases.
std::vector<std::string> RelatorioStatus(const cte::sefaz::RetConsStatServ& retorno,
                                         bool emOperacao) {
    std::vector<std::string> linhas;
    if (emOperacao) {
        linhas.emplace_back("            STATUS SERVIÇO CTE");
    }
    linhas.emplace_back();
    linhas.push_back("Ambiente            : " + std::string(cte::model::enumToCode(retorno.tpAmb)) +
                     (emOperacao ? "-" : ""));
    linhas.push_back("Status Servidor    : " + std::to_string(retorno.cStat));
    linhas.push_back("Motivo                : " + retorno.xMotivo);
    linhas.push_back("UF                      : " + std::to_string(retorno.cUF));
    linhas.push_back("Data Recebimento: " + dataHora(retorno.dhRecbto));
    // The closing quote mark is the sign for seconds, so a tMed of 1 reads 1".
    linhas.push_back("Tempo Médio       : " + std::to_string(retorno.tMed) + "\"");
    linhas.push_back("Data Retorno       : " + dataHora(retorno.dhRetorno));
    linhas.push_back("Observação          : " + retorno.xObs);
    return linhas;
}

// Both return paths close the waiting window. The boolean follows the reason text, not the numeric
// status.
bool StatusWS(ContextoStatus& contexto) {
    cte::sefaz::WebServicesConf& web = contexto.componente.Configuracoes.WebServices;
    // ConsultarStatusServico takes no arguments, so environment and state must be set on the
    // component before the call; the window's text also reads the state back.
    web.Ambiente = ambienteDe(contexto.CFG_CTE);
    web.setUF(cte::xml::Aparar(contexto.UFEmitente));
    ui::MainWindow& janela = contexto.ui.principal;
    contexto.ui.espera.mostrar("Verificando Web Service - " + web.UF(),
                               " - " + contexto.TextoAmbiente);
    cte::sefaz::RetConsStatServ retorno;
    try {
        retorno = contexto.componente.ConsultarStatusServico().retorno;
    } catch (const cte::sefaz::FalhaServico<cte::sefaz::ResultadoStatusServico>& falha) {
        contexto.ui.espera.fechar();
        // Nothing came back: the user is told about the connection before the cause.
        if (!RespostaLida(falha.resultado().retorno)) {
            // The memo line that follows reads UltimaMensagem, so it relies on this callback
            // having put the message there.
            contexto.guardarMensagemResultado(" ", kSemConexaoWebService);
            janela.adicionarMemo(contexto.UltimaMensagem);
        }
        // The cause is written whether or not part of an answer was read, so a lost connection
        // leaves two memo entries.
        const std::string mensagem = falha.what();
        if (cte::xml::Aparar(mensagem).empty()) {
            contexto.UltimaMensagem = kSemMensagemDeFalha;
            janela.adicionarMemo(contexto.UltimaMensagem);
        } else {
            janela.adicionarMemo(mensagem);
        }
        return false;
    }
    bool emOperacao = false;
    if (RespostaLida(retorno)) {
        // An answer with a status code but no reason is still reported, without the title, and the
        // result is false.
        emOperacao = LerRetornoXML(retorno) != kSemServico;
        adicionarLinhas(janela, RelatorioStatus(retorno, emOperacao));
    } else {
        // The call can also end without an exception and leave nothing readable; that is told as a
        // lost connection, and emOperacao stays false.
        contexto.guardarMensagemResultado(" ", kSemConexaoWebService);
        janela.adicionarMemo(contexto.UltimaMensagem);
    }
    contexto.ui.espera.fechar();
    return emOperacao;
}

// The component is created inside the try block, so a failure to create it reaches the memo like a
// failed query, and it is destroyed before the run is ended.
void VisualisaStatusWS_CTe(const ContextoVisualizaStatus& contexto) {
    try {
        const std::unique_ptr<cte::sefaz::ComponenteCTe> componente = contexto.novoComponente();
        cte::sefaz::WebServicesConf& web = componente->Configuracoes.WebServices;
        web.Ambiente = ambienteDe(contexto.CFG_CTE);
        web.Visualizar = true;
        const cte::sefaz::ResultadoStatusServico resultado = componente->ConsultarStatusServico();
        contexto.ui.mensagens.Mensagem(run::kTituloCTe, cte::sefaz::ResumoStatus(resultado.retorno),
                                       ui::Botoes::Ok);
    } catch (const std::exception& falha) {
        contexto.ui.principal.adicionarMemo(falha.what());
        return;
    }
    // Kept outside the try block, so that nothing raised while ending the run is taken for a
    // failed query.
    platform::EncerrarPrograma();
}

// UltimaMensagem is bound by reference and the lambda refers to the same run, so what StatusWS
// stores there stays in the run after this local context is gone.
void operacaoStatusServico(run::Execucao& execucao) {
    run::ComponenteExecucao& componente = *execucao.componente;
    ContextoStatus contexto{.componente = componente.componente,
                            .ui = execucao.ui,
                            .UltimaMensagem = execucao.contexto.UltimaMensagem,
                            .guardarMensagemResultado =
                                [&execucao](std::string_view titulo, std::string_view texto) {
                                    execucao.guardarMensagemResultado(titulo, texto);
                                },
                            .UFEmitente = execucao.dadosEmpresa.UF,
                            .CFG_CTE = execucao.dadosEmpresa.CFG_CTE,
                            .TextoAmbiente = componente.TextoAmbiente};
    StatusWS(contexto);
}

// A factory is passed instead of a component, which leaves the creation, and its failures, to
// VisualisaStatusWS_CTe.
void operacaoVisualizaStatus(run::Execucao& execucao) {
    VisualisaStatusWS_CTe({.novoComponente = [&execucao] { return ComponentePrivado(execucao); },
                           .ui = execucao.ui,
                           .UFEmitente = execucao.dadosEmpresa.UF,
                           .CFG_CTE = execucao.dadosEmpresa.CFG_CTE});
}

}  // namespace operations
