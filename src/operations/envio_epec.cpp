// Sends the EPEC of a CT-e issued while its authoriser is out of reach.
#include "operations/envio_epec.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cte/builders/gerar_cte.h"
#include "cte/model/enum_codes.h"
#include "cte/sefaz/arquivos_cte.h"
#include "cte/sefaz/gerador_evento_cte.h"
#include "cte/xml/digits.h"
#include "cte/xml/gerar_xml_conhecimento.h"
#include "cte/xml/numeric_code.h"
#include "operations/construcao_execucao.h"
#include "operations/documento_assinado.h"
#include "platform/texto_campo.h"
#include "records/codigo_numerico.h"
#include "records/proximo_lote.h"
#include "run/conf_componente_cte.h"

namespace operations {

namespace {

using cte::model::CSTIcms;
using cte::model::Tomador;
using platform::trim;

cte::model::Currency valorICMS(const cte::model::ICMS& icms) {
    switch (icms.SituTrib) {
        case CSTIcms::cst00:
            return icms.ICMS00.vICMS;
        case CSTIcms::cst20:
            return icms.ICMS20.vICMS;
        case CSTIcms::cst60:
            return icms.ICMS60.vICMSSTRet;
        case CSTIcms::cst90:
            return icms.ICMS90.vICMS;
        case CSTIcms::cstICMSOutraUF:
            return icms.ICMSOutraUF.vICMSOutraUF;
        default:
            return {};  // exempt, not taxed or simples nacional: no ICMS of its own
    }
}

// The taker as the CT-e names it: the other taker when it has a name (as the writer decides),
// otherwise the party of its role.
void preencherTomador(const cte::model::CTe& cte, cte::sefaz::DetEvento& detalhe) {
    const auto parte = [&detalhe](const auto& tomador, const cte::model::Endereco& endereco) {
        detalhe.UF = endereco.UF;
        detalhe.CNPJCPF = tomador.CNPJCPF;
        detalhe.IE = tomador.IE;
    };
    const cte::model::Toma4& outro = cte.ide.toma4;
    if (!trim(outro.xNome).empty()) {
        detalhe.toma = std::string(cte::model::enumToCode(outro.toma));
        parte(outro, outro.enderToma);
        return;
    }
    const Tomador papel = cte.ide.toma03.Toma;
    detalhe.toma = std::string(cte::model::enumToCode(papel));
    switch (papel) {
        case Tomador::tmRemetente:
            parte(cte.rem, cte.rem.enderReme);
            break;
        case Tomador::tmExpedidor:
            parte(cte.exped, cte.exped.enderExped);
            break;
        case Tomador::tmRecebedor:
            parte(cte.receb, cte.receb.enderReceb);
            break;
        case Tomador::tmDestinatario:
        case Tomador::tmOutros:
            parte(cte.dest, cte.dest.enderDest);
            break;
    }
}

// Steps 1 to 5 of the operation: the bill's CT-e built, signed, validated and saved. False
// when the build failed; its reasons are then in the memo.
bool construirConhecimento(run::Execucao& execucao) {
    run::ContextoExecucao& ctx = execucao.contexto;
    cte::sefaz::ComponenteCTe& componente = execucao.componente->componente;
    cte::sefaz::ConfiguracoesCTe& conf = componente.Configuracoes;
    const db::Banco tipo = ctx.BancoDados;
    // The key the EPEC declares is the one the bill keeps for its later transmission: a code
    // drawn now is kept with the form it is declared in (EPEC).
    const std::string tipoEmissao(cte::model::enumToCode(cte::model::TipoEmissao::teDPEC));
    ctx.CodigoNumerico =
        records::codigoNumerico(*execucao.bancoDados, tipo, ctx.NumeroCTe, ctx.SerieCTe,
                                tipoEmissao, [] { return cte::xml::GeraNumeroAleatorio(); })
            .value_or(std::string());
    cte::builders::ComponenteCTe valores{.ambiente = conf.WebServices.Ambiente,
                                         .formaEmissao = conf.Geral.FormaEmissao,
                                         .numeroLote = {}};
    std::vector<std::string> falhas;
    cte::builders::ContextoConstrucao construcao = contextoConstrucao(execucao, valores, falhas);
    construcao.CodigoNumerico = ctx.CodigoNumerico;
    construcao.NumeroLote = records::proximoLote(*execucao.bancoDados, tipo);
    cte::builders::GerarCTe2(construcao);
    // The CT-e an EPEC declares is issued in EPEC: its tpEmis, and so its key, say 4; the
    // authority refuses an EPEC for a key of any other form.
    conf.Geral.FormaEmissao = cte::model::TipoEmissao::teDPEC;
    if (componente.Conhecimentos.Count() > 0) {
        componente.Conhecimentos[0].CTe.ide.tpEmis = cte::model::TipoEmissao::teDPEC;
    }
    for (const std::string& linha : falhas) {
        execucao.ui.principal.adicionarMemo(linha);
    }
    if (!falhas.empty() || componente.Conhecimentos.Count() == 0) {
        return false;
    }
    cte::model::Conhecimento& documento = componente.Conhecimentos[0];
    cte::xml::GerarXML(documento, conf.Geracao());
    assinarEValidar(execucao, documento);
    salvarAssinado(execucao, documento, "CTe/XML/");
    return true;
}

// Steps 6 to 9: the event kept beside the CT-e, sent, and its registration reported.
void enviarEvento(run::Execucao& execucao, std::int64_t lote) {
    cte::sefaz::ComponenteCTe& componente = execucao.componente->componente;
    const cte::sefaz::ConfiguracoesCTe& conf = componente.Configuracoes;
    cte::sefaz::InfEvento copia = componente.Eventos.Evento[0].infEvento;
    copia.tpAmb = conf.WebServices.Ambiente;
    const std::string versao =
        fmt::format("{:.2f}", cte::sefaz::NumeroVersaoDF(conf.Geral.VersaoDF));
    const cte::sefaz::EventoEscrito escrito = cte::sefaz::GerarEventoCTe(
        copia, versao, conf.Geral.VersaoDF != cte::sefaz::VersaoCTe::ve200);
    cte::sefaz::GravarArquivo(
        execucao.contexto.caminhoEmpresa("CTe/XML/") +
            cte::sefaz::ObterNomeArquivoEvento(componente.Eventos, cte::sefaz::TipoEvento::teEPEC),
        escrito.XML, {});
    execucao.ui.principal.mostrarConteudo(ui::PaginaXml::XmlEnviado, escrito.XML);

    const cte::sefaz::ResultadoEvento resposta = componente.EnviarEvento(lote);
    const cte::sefaz::RetInfEvento& resultado = resposta.EventoRetorno.retEvento.at(0);
    if (resultado.cStat != kEPECRegistrado) {
        throw std::runtime_error(
            fmt::format("Ocorreu o seguinte erro ao enviar o EPEC:\r\nCódigo:{}\r\nMotivo: {}",
                        resultado.cStat, resultado.xMotivo));
    }
    ui::MainWindow& janela = execucao.ui.principal;
    janela.adicionarMemo(" EPEC Enviado com Sucesso!");
    janela.adicionarMemo(" ");
    janela.adicionarMemo(" Data e hora do evento: " +
                         platform::dateTimeToStr(resultado.dhRegEvento));
    janela.adicionarMemo(" Protocolo: " + resultado.nProt);
    janela.adicionarMemo(" Códito Status: " + std::to_string(resultado.cStat));
    janela.adicionarMemo(" Motivo: " + resultado.xMotivo);
    janela.mostrarConteudo(ui::PaginaXml::RetornoWs, resposta.EventoRetorno.XML);
}

}  // namespace

std::int64_t LoteEPEC(platform::TDateTime agora) {
    return std::stoll(platform::formatDateTime("yymmddhhnn", agora));
}

cte::sefaz::InfEvento EventoEPEC(const cte::model::CTe& cte, platform::TDateTime agora) {
    cte::sefaz::InfEvento evento;
    evento.tpEvento = cte::sefaz::TipoEvento::teEPEC;
    evento.tpAmb = cte.ide.tpAmb;
    evento.CNPJ = cte.emit.CNPJ;
    evento.chCTe = cte::xml::CaracteresDaChave(cte.infCTe.Id);
    evento.dhEvento = agora;
    evento.nSeqEvento = 1;
    cte::sefaz::DetEvento& detalhe = evento.detEvento;
    detalhe.descEvento = std::string(cte::sefaz::DescricaoEvento(evento.tpEvento));
    detalhe.xJust = kJustificativaEPEC;
    detalhe.vICMS = valorICMS(cte.imp.ICMS);
    detalhe.vTPrest = cte.vPrest.vTPrest;
    detalhe.vCarga = cte.infCTeNorm.infCarga.vCarga;
    preencherTomador(cte, detalhe);
    detalhe.modal = std::string(cte::model::enumToCode(cte.ide.modal));
    detalhe.UFIni = cte.ide.UFIni;
    detalhe.UFFim = cte.ide.UFFim;
    detalhe.dhEmi = cte.ide.dhEmi;
    return evento;
}

void EnviarEPEC_CTe(run::Execucao& execucao) {
    run::ContextoExecucao& ctx = execucao.contexto;
    ui::MainWindow& janela = execucao.ui.principal;
    if (execucao.componente == nullptr || !execucao.bancoDados) {
        return;  // start-up did not reach the component or the database
    }
    if (!execucao.conhecimento.encontrado) {
        execucao.guardarMensagemResultado(
            " ", "Conhecimento Transporte não encontrado na base de dados. ");
        janela.adicionarMemo(ctx.UltimaMensagem);
        return;
    }
    const platform::TDateTime agora = execucao.logEventos.relogio()->now();
    const std::int64_t lote = LoteEPEC(agora);
    if (!construirConhecimento(execucao)) {
        return;
    }
    cte::sefaz::ComponenteCTe& componente = execucao.componente->componente;
    componente.Eventos = {};
    componente.Eventos.Evento.push_back(
        {.infEvento = EventoEPEC(componente.Conhecimentos[0].CTe, agora),
         .signature = {},
         .RetInfEvento = {}});
    try {
        enviarEvento(execucao, lote);
    } catch (const std::exception& falha) {
        janela.adicionarMemo("Erro ao gerar o XML do evento EPEC!");
        janela.adicionarMemo(" ");
        janela.adicionarMemo(std::string("Erro: ") + falha.what());
    }
}

}  // namespace operations
