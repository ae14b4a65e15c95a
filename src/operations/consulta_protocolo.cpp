// Takes in an authorised XML saved from the national portal for a CT-e never recorded.
#include "operations/consulta_protocolo.h"

#include <exception>

#include "cte/sefaz/arquivos_cte.h"
#include "cte/xml/access_key.h"
#include "cte/xml/state_codes.h"
#include "operations/impressao_apos_registro.h"
#include "operations/impressao_dacte.h"
#include "operations/modelo_contingencia.h"
#include "operations/numero_texto.h"
#include "operations/pesquisa_conhecimentos.h"
#include "operations/texto_campo.h"
#include "operations/xml_armazenado.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "records/autorizacao_protocolo.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

constexpr const char* kInformeCodigo = "Favor informar código e série do CT-e!";
constexpr const char* kNaoEncontrado = "CT-e não encontrado na base de dados!";

// The state of one window session. The number and series outlive each request:
// operacaoConsultaProtocolo fills them from the window before an action, `pesquisar` may change
// them, and the next wait shows them again.
struct Consulta {
    run::Execucao& execucao;
    ui::JanelaConsultaProtocolo& janela;
    std::string numero;
    std::string serie;

    db::Backend& banco() { return *execucao.bancoDados; }
    db::Banco tipo() const { return execucao.contexto.BancoDados; }
    void informar(std::string_view texto) { execucao.ui.mensagens.informacao(texto); }
    std::string pastaXML() const { return execucao.contexto.caminhoEmpresa("CTe/XML/"); }

    std::string chave(const records::ConhecimentoProtocolo& conhecimento) const {
        return chaveDoProtocolo(execucao.dadosEmpresa.UF, execucao.dadosEmpresa.CGC, numero, serie,
                                conhecimento);
    }

    // Blanks count as empty, but the trimming serves the test alone: the number and series go on
    // as typed.
    bool preenchida() {
        if (trim(numero).empty() || trim(serie).empty()) {
            informar(kInformeCodigo);
            return false;
        }
        return true;
    }

    void pesquisar() {
        bool vazia = false;
        // There are three outcomes: a choice fills both fields, a search that reports itself empty
        // clears them, and otherwise the fields keep what they had.
        const auto escolha = pesquisarConhecimentos(
            banco(), tipo(), execucao.ui.selecao, records::FiltroPesquisa::NaoTransmitidos, &vazia);
        if (escolha) {
            numero = escolha->numero;
            serie = escolha->serie;
        } else if (vazia) {
            numero.clear();
            serie.clear();
        }
    }

    // "Confirmar": the portal's consultation page, with the key the user types into it.
    void consultar() {
        if (!preenchida()) {
            return;
        }
        // The bill is read again at each request, because the user may have changed the number or
        // series since the last one.
        const auto conhecimento = records::lerConhecimentoProtocolo(banco(), tipo(), numero, serie);
        if (!conhecimento) {
            informar(kNaoEncontrado);
            return;
        }
        // The window gets the same rebuilt key and the same folder from which `imprimir` later
        // reads, so the two steps agree on the bill and the place.
        janela.abrirPortal(kPortalConsultaCTe, chave(*conhecimento), pastaXML());
    }

    // "DACTe": the XML saved from the portal, printed and recorded.
    void imprimir() {
        if (!preenchida()) {
            return;
        }
        const auto conhecimento = records::lerConhecimentoProtocolo(banco(), tipo(), numero, serie);
        if (!conhecimento) {
            informar("Chave do CT-e não encontrado na base de dados!");
            return;
        }
        // Printing stops without a stored key. `consultar` has no such stop: there an empty one
        // leads chaveDoProtocolo to use -2 as the numeric code.
        if (conhecimento->chaveCte.empty()) {
            informar(kNaoEncontrado);
            return;
        }
        const std::string chaveCTe = chave(*conhecimento);
        // The bill's real emission type is used here, whereas the key computed above was built
        // with type 1.
        escolherModeloContingencia(execucao, "DACTE_2_00-Contig.fr3",
                                   numeroDoTexto(conhecimento->tipoEmissao));
        // The file is looked up under the rebuilt key followed by ".xml"; a document saved under
        // another name is reported as not found.
        const std::string arquivo = pastaXML() + chaveCTe + ".xml";
        if (!platform::fileExists(arquivo)) {
            informar("XML não encontrado na pasta: " + pastaXML() + "!");
            return;
        }
        LerXML(arquivo, chaveCTe);
    }

    // Checks the document before anything is written: it must load, carry a protocol number,
    // identify this bill and be confirmed. Then it is saved, recorded and printed, in that order,
    // and each step up to the recording returns on failure.
    void LerXML(const std::string& arquivo, const std::string& chaveCTe) {
        run::ComponenteExecucao& componente = *execucao.componente;
        cte::model::Conhecimentos& lista = componente.componente.Conhecimentos;
        lista.Clear();
        try {
            carregarXMLArmazenado(lista, arquivo);
        } catch (const std::exception& falha) {
            informar(falha.what());
            return;
        }
        // The count is tested first because lista[0] may be read only when something was loaded. A
        // CT-e without its protocol number stops here.
        if (lista.Count() == 0 || trim(lista[0].CTe.procCTe.nProt).empty()) {
            informar("DACTe não impresso, XML sem dados da autorização!");
            return;
        }
        // This refers into lista[0], so the list must not be cleared or reloaded until the
        // recording below is done.
        const cte::model::ProcCTe& protocolo = lista[0].CTe.procCTe;
        // Another CT-e's file, or a denial, must not make this bill authorised. The state,
        // month, emitter, model, series and number identify the bill; the emission type of a
        // contingency may differ from the one the key was computed with.
        constexpr std::size_t kIdentificacao = 34;
        // The widths add up as 2 state + 4 year and month + 14 CNPJ + 2 model + 3 series + 9
        // number = 34. The last ten of the 44 digits, which are emission type, numeric code and
        // check digit, may differ. Comparing the lengths first rejects a truncated key.
        if (protocolo.chCTe.size() != chaveCTe.size() ||
            protocolo.chCTe.compare(0, kIdentificacao, chaveCTe, 0, kIdentificacao) != 0) {
            informar("DACTe não impresso, o XML " + arquivo + " é do CT-e de chave " +
                     protocolo.chCTe + ", não da chave " + chaveCTe + "!");
            return;
        }
        if (!lista[0].Confirmado()) {
            informar("DACTe não impresso, o XML não traz a autorização de uso do CT-e: " +
                     std::to_string(protocolo.cStat) + " - " + protocolo.xMotivo + "!");
            return;
        }
        try {
            // The copy is named after the protocol's key, not the rebuilt one, so that the file
            // matches the key recorded next even when their last ten digits differ.
            cte::sefaz::GravarArquivo(pastaXML() + protocolo.chCTe + "-cte.xml",
                                      lista[0].XMLOriginal, {});
        } catch (const std::exception& falha) {
            // Leaving here keeps the bill from being recorded as authorised when its document
            // could not be stored.
            execucao.ui.mensagens.erro(falha.what());
            return;
        }
        // Recorded before the DACTE: a print that fails must not leave it unrecorded.
        const records::RegistroProtocolo registro =
            records::registrarProtocoloSalvo(banco(), tipo(), numero, serie,
                                             {.chave = protocolo.chCTe,
                                              .protocolo = protocolo.nProt,
                                              .motivo = protocolo.xMotivo,
                                              .assinatura = protocolo.digVal,
                                              .recebimento = protocolo.dhRecbto});
        // A failed recording comes back as a text in `erro`, so it has to be tested before
        // printing.
        if (!registro.gravado) {
            execucao.ui.mensagens.erro(registro.erro);
            return;
        }
        // A PDF folder that is already set is kept; the company's folder is just the fallback.
        if (componente.dacte.PastaPDF.empty()) {
            componente.dacte.PastaPDF = execucao.contexto.caminhoEmpresa("CTe/PDF/");
        }
        try {
            ImpressaoDACTE impressao(execucao);
            impressao.exportarPDF();
            impressao.imprimirTodos();
        } catch (const std::exception& falha) {
            // The failure may come while the waiting window is open, so it is closed before the
            // error is shown. The method then goes on, because the authorisation is already
            // recorded.
            execucao.ui.espera.fechar();
            execucao.ui.mensagens.erro(textoFalhaImpressao(numero, falha.what()));
        }
        if (registro.registroNovo && tipo() == db::Banco::Dbf) {
            informar("CT-e atualizado com sucesso!");
        }
        // Shown after a failed print as well: it speaks of the recording, not of the DACTE.
        informar("CT-e autorizado com sucesso!");
    }
};

}  // namespace

std::string chaveDoProtocolo(std::string_view uf, std::string_view cnpj, std::string_view numero,
                             std::string_view serie,
                             const records::ConhecimentoProtocolo& conhecimento) {
    const std::string& chaveCte = conhecimento.chaveCte;
    // The first character is skipped and the next eight are taken: "500012345" gives "00012345".
    // The size test matters for an empty text, on which substr(1, 8) would throw.
    const int codigo = numeroDoTexto(chaveCte.size() > 1 ? chaveCte.substr(1, 8) : std::string());
    platform::TDateTime emissao = 0;
    // A bill without a date, or with year 0, is not encoded, and the emission moment stays 0.
    if (conhecimento.data && conhecimento.data->year != 0) {
        emissao = platform::encodeDateTime({.year = conhecimento.data->year,
                                            .month = conhecimento.data->month,
                                            .day = conhecimento.data->day});
    }
    // The emission type is fixed at 1, so for a bill issued in contingency the result can differ
    // from the authorised key. LerXML allows for this by comparing just the first 34 digits.
    return cte::xml::MontarChaveAcesso({.cUF = cte::xml::UFparaCodigo(uf),
                                        .dhEmi = emissao,
                                        .CNPJ = std::string(cnpj),
                                        .modelo = 57,
                                        .serie = numeroDoTexto(serie),
                                        .nCT = numeroDoTexto(numero),
                                        .tpEmis = 1,
                                        // 0 would draw a new code: -2 keeps the zeros.
                                        .cCT = codigo == 0 ? -2 : codigo});
}

void operacaoConsultaProtocolo(run::Execucao& execucao, ui::JanelaConsultaProtocolo& janela) {
    Consulta consulta{execucao, janela, {}, {}};
    janela.abrir(consulta.pastaXML());
    // Each wait shows the current fields and returns the action with the fields as typed. They are
    // copied back before the action runs, so the action works on what the user sees. An empty
    // answer ends the loop.
    while (const auto pedido = janela.aguardar({consulta.numero, consulta.serie})) {
        consulta.numero = pedido->campos.numero;
        consulta.serie = pedido->campos.serie;
        switch (pedido->acao) {
            case ui::AcaoConsultaProtocolo::Pesquisar:
                consulta.pesquisar();
                break;
            case ui::AcaoConsultaProtocolo::Confirmar:
                consulta.consultar();
                break;
            case ui::AcaoConsultaProtocolo::DACTe:
                consulta.imprimir();
                break;
        }
    }
    // Reached once the window has given its last request; the run has nothing else to do after
    // this operation.
    platform::EncerrarPrograma();
}

}  // namespace operations
