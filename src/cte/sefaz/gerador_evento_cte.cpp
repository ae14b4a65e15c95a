// Writes the eventoCTe request: cancellation, correction letter, EPEC and other events.
#include "cte/sefaz/gerador_evento_cte.h"

#include <fmt/format.h>

#include "cte/sefaz/servico_comum.h"
#include "cte/xml/access_key.h"
#include "cte/xml/digits.h"
#include "cte/xml/document_validators.h"
#include "cte/xml/fuso_horario.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_text.h"

namespace cte::sefaz {

using xml::TipoCampo;

namespace {

// Layout 3.00 carries the UTC offset of the process-wide time-zone setting, for the state
// given; layout 2.00 the local date-time alone.
std::string dataHoraEvento(platform::TDateTime data, int codigoUF, bool layout300) {
    if (layout300) {
        return xml::DataHoraComFuso(data, codigoUF, xml::ConfiguracaoFusoHorario());
    }
    return platform::formatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", data);
}

void gerarUF(xml::Gerador& gerador, std::string_view tag, std::string_view uf) {
    gerador.wCampo(TipoCampo::tcStr, "", tag, 2, 2, 1, uf);
    if (!xml::UFValida(uf)) {
        gerador.wAlerta("", tag, xml::kMsgConteudoInvalido, tag);
    }
}

void gerarCancelamento(xml::Gerador& gerador, const DetEvento& det) {
    gerador.wGrupo("evCancCTe");
    gerador.wCampo(TipoCampo::tcStr, "", "descEvento", 12, 12, 1, "Cancelamento");
    gerador.wCampo(TipoCampo::tcStr, "", "nProt", 15, 15, 1, det.nProt);
    gerador.wCampo(TipoCampo::tcStr, "", "xJust", 15, 255, 1, det.xJust);
    gerador.wGrupo("/evCancCTe");
}

void gerarCartaCorrecao(xml::Gerador& gerador, const DetEvento& det) {
    gerador.wGrupo("evCCeCTe");
    gerador.wCampo(TipoCampo::tcStr, "", "descEvento", 17, 17, 1, "Carta de Correcao");
    for (const InfCorrecao& correcao : det.infCorrecao) {
        gerador.wGrupo("infCorrecao");
        gerador.wCampo(TipoCampo::tcStr, "", "grupoAlterado", 1, 20, 1, correcao.grupoAlterado);
        gerador.wCampo(TipoCampo::tcStr, "", "campoAlterado", 1, 20, 1, correcao.campoAlterado);
        gerador.wCampo(TipoCampo::tcStr, "", "valorAlterado", 1, 500, 1, correcao.valorAlterado);
        gerador.wCampo(TipoCampo::tcInt, "", "nroItemAlterado", 2, 2, 0, correcao.nroItemAlterado);
        gerador.wGrupo("/infCorrecao");
    }
    gerador.wCampo(TipoCampo::tcStr, "", "xCondUso", 1, 5000, 1, kXCondUso);
    gerador.wGrupo("/evCCeCTe");
}

void gerarEPEC(xml::Gerador& gerador, const DetEvento& det, bool layout300) {
    gerador.wGrupo("evEPECCTe");
    gerador.wCampo(TipoCampo::tcStr, "", "descEvento", 4, 4, 1, "EPEC");
    gerador.wCampo(TipoCampo::tcStr, "", "xJust", 15, 255, 1, det.xJust);
    gerador.wCampo(TipoCampo::tcDe2, "", "vICMS", 1, 15, 1, det.vICMS);
    gerador.wCampo(TipoCampo::tcDe2, "", "vTPrest", 1, 15, 1, det.vTPrest);
    gerador.wCampo(TipoCampo::tcDe2, "", "vCarga", 1, 15, 1, det.vCarga);
    const std::string_view grupoTomador = layout300 ? "toma4" : "toma04";
    gerador.wGrupo(grupoTomador);
    gerador.wCampo(TipoCampo::tcStr, "", "toma", 1, 1, 1, det.toma);
    gerarUF(gerador, "UF", det.UF);
    gerador.wCampoCNPJCPF("EP11", "EP12", det.CNPJCPF);
    if (!xml::Aparar(det.IE).empty()) {
        const std::string ie =
            xml::Aparar(det.IE) == "ISENTO" ? std::string("ISENTO") : xml::SomenteDigitos(det.IE);
        gerador.wCampo(TipoCampo::tcStr, "", "IE", 0, 14, 0, ie);
    }
    gerador.wGrupo(fmt::format("/{}", grupoTomador));
    gerador.wCampo(TipoCampo::tcStr, "", "modal", 2, 2, 1, det.modal);
    gerarUF(gerador, "UFIni", det.UFIni);
    gerarUF(gerador, "UFFim", det.UFFim);
    if (layout300) {
        gerador.wCampo(TipoCampo::tcStr, "", "tpCTe", 1, 1, 1, "0");
        gerador.wCampo(TipoCampo::tcStr, "", "dhEmi", 25, 25, 1,
                       dataHoraEvento(det.dhEmi, xml::UFparaCodigo(det.UF), true));
    }
    gerador.wGrupo("/evEPECCTe");
}

}  // namespace

EventoEscrito GerarEventoCTe(const InfEvento& evento, std::string_view versaoDados, bool layout300,
                             const xml::GeradorOpcoes& opcoes) {
    xml::Gerador gerador;
    gerador.Opcoes = opcoes;
    EventoEscrito escrito;
    const bool leiaute400 = versaoDados.starts_with("4.");
    const int digitosSequencia = leiaute400 ? 3 : 2;
    escrito.Id = IdDoEvento(evento, digitosSequencia);
    const int orgao = OrgaoDoEvento(evento);
    gerador.wGrupo(fmt::format("eventoCTe xmlns=\"{}\" versao=\"{}\"", kNamespaceCTe, versaoDados));
    gerador.wGrupo(fmt::format("infEvento Id=\"{}\"", escrito.Id));
    if (escrito.Id.size() < static_cast<std::size_t>(52 + digitosSequencia)) {
        gerador.wAlerta("EP04", "Id", "ID de Evento inválido", "Id");
    }
    gerador.wCampo(TipoCampo::tcInt, "EP05", "cOrgao", 1, 2, 1, orgao);
    gerador.wCampo(TipoCampo::tcStr, "EP06", "tpAmb", 1, 1, 1, CodigoAmbiente(evento.tpAmb));
    const std::string documento = xml::DocumentoCNPJCPF(evento.CNPJ);
    if (documento.size() == 11) {
        gerador.wCampo(TipoCampo::tcStr, "EP07", "CPF", 11, 11, 1, documento);
        if (!xml::ValidarCPF(documento)) {
            gerador.wAlerta("HP11", "CPF", xml::kMsgConteudoInvalido, "CPF");
        }
    } else if (documento.size() == 14) {
        gerador.wCampo(TipoCampo::tcStr, "EP07", "CNPJ", 14, 14, 1, documento);
        if (!xml::ValidarCNPJ(documento)) {
            gerador.wAlerta("HP10", "CNPJ", xml::kMsgConteudoInvalido, "CNPJ");
        }
    }
    gerador.wCampo(TipoCampo::tcStr, "EP08", "chCTe", 44, 44, 1, evento.chCTe);
    if (!xml::ConferirChaveAcesso(evento.chCTe)) {
        gerador.wAlerta("EP08", "chCTe", "Chave de CTe inválida", "chCTe");
    }
    // The event's moment is read from this server's clock, which may not run in the state's zone.
    const platform::TDateTime momento =
        layout300 ? xml::HoraDoDocumento(evento.dhEvento, orgao, xml::ConfiguracaoFusoHorario())
                  : evento.dhEvento;
    gerador.wCampo(TipoCampo::tcStr, "EP09", "dhEvento", 1, 27, 1,
                   dataHoraEvento(momento, orgao, layout300));
    gerador.wCampo(TipoCampo::tcInt, "EP10", "tpEvento", 6, 6, 1,
                   CodigoTipoEvento(evento.tpEvento));
    gerador.wCampo(TipoCampo::tcInt, "EP11", "nSeqEvento", 1, digitosSequencia, 1,
                   evento.nSeqEvento);
    gerador.wGrupo(fmt::format("detEvento versaoEvento=\"{}\"", versaoDados));
    switch (evento.tpEvento) {
        case TipoEvento::teCancelamento:
            gerarCancelamento(gerador, evento.detEvento);
            break;
        case TipoEvento::teCCe:
            gerarCartaCorrecao(gerador, evento.detEvento);
            break;
        case TipoEvento::teEPEC:
            gerarEPEC(gerador, evento.detEvento, layout300);
            break;
        default:
            break;  // the types this system never sends have no writer
    }
    gerador.wGrupo("/detEvento");
    gerador.wGrupo("/infEvento");
    gerador.wGrupo("/eventoCTe");
    escrito.XML = gerador.ArquivoFormatoXML;
    escrito.alertas = gerador.ListaDeAlertas;
    return escrito;
}

}  // namespace cte::sefaz
