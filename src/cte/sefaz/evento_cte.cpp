// The CT-e event types with their codes and descriptions, and the event request's data.
#include "cte/sefaz/evento_cte.h"

#include <fmt/format.h>

#include <array>

#include "cte/xml/access_key.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"

namespace cte::sefaz {
namespace {

struct DadosTipo {
    TipoEvento tipo;
    int codigo;
    std::string_view descricao;
};

constexpr std::array<DadosTipo, 6> kTipos = {{
    {TipoEvento::teCCe, 110110, "Carta de Correcao"},
    {TipoEvento::teCancelamento, 110111, "Cancelamento"},
    {TipoEvento::teEPEC, 110113, "EPEC"},
    {TipoEvento::teMultiModal, 110160, "Registro Multimodal"},
    {TipoEvento::teGTV, 110170, "Informacoes da GTV"},
    {TipoEvento::tePrestDesacordo, 610110, "Prestacao do Servico em Desacordo"},
}};

const DadosTipo& dados(TipoEvento tipo) {
    for (const DadosTipo& item : kTipos) {
        if (item.tipo == tipo) {
            return item;
        }
    }
    throw std::out_of_range("Tipo de evento desconhecido.");
}

}  // namespace

const std::string_view kXCondUso =
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida "
    "a utilizacao de carta de correcao, para regularizacao de erro ocorrido na emissao de "
    "documentos fiscais relativos a prestacao de servico de transporte, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base "
    "de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a correcao de "
    "dados cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;"
    "III - a data de emissao ou de saida.";

int CodigoTipoEvento(TipoEvento tipo) {
    return dados(tipo).codigo;
}

bool TipoEventoDoCodigo(int codigo, TipoEvento& tipo) {
    for (const DadosTipo& item : kTipos) {
        if (item.codigo == codigo) {
            tipo = item.tipo;
            return true;
        }
    }
    return false;
}

std::string_view DescricaoEvento(TipoEvento tipo) {
    return dados(tipo).descricao;
}

int OrgaoDoEvento(const InfEvento& evento) {
    const int uf = xml::ChaveExtrairUF(evento.chCTe);
    if (evento.tpEvento == TipoEvento::teEPEC) {
        switch (uf) {
            case 26:
            case 35:
            case 50:
            case 51:
                return 43;
            case 0:
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
            case 16:
            case 17:
            case 21:
            case 22:
            case 23:
            case 24:
            case 25:
            case 27:
            case 28:
            case 29:
            case 31:
            case 32:
            case 33:
            case 41:
            case 42:
            case 43:
            case 52:
            case 53:
                return 35;
            default:
                return 0;
        }
    }
    return evento.cOrgao != 0 ? evento.cOrgao : uf;
}

std::string IdDoEvento(const InfEvento& evento, int digitosSequencia) {
    return fmt::format("ID{}{}{:0{}d}", CodigoTipoEvento(evento.tpEvento),
                       xml::CaracteresDaChave(evento.chCTe), evento.nSeqEvento, digitosSequencia);
}

std::string ObterNomeArquivoEvento(const EventoCTe& eventos, TipoEvento tipo) {
    const std::string chave = eventos.Evento.empty()
                                  ? std::string()
                                  : xml::CaracteresDaChave(eventos.Evento[0].infEvento.chCTe);
    switch (tipo) {
        case TipoEvento::teCCe:
            return eventos.idLote + "-cce.xml";
        case TipoEvento::teCancelamento:
            return chave + "-can-eve.xml";
        case TipoEvento::teEPEC:
            return chave + "-ped-epec.xml";
        default:
            throw xml::DFeException("Obter nome do arquivo de Evento não Implementado!");
    }
}

}  // namespace cte::sefaz
