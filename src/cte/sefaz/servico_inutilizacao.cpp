// Writes the number-voiding request and reads the authority's answer to it.
#include "cte/sefaz/servico_inutilizacao.h"

#include <fmt/format.h>

#include <exception>

#include "cte/sefaz/servico_comum.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "cte/xml/document_validators.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_documents.h"
#include "cte/xml/xml_reader.h"
#include "cte/xml/xml_text.h"

namespace cte::sefaz {

using xml::TipoCampo;

std::string IdInutilizacao(const PedidoInutilizacao& pedido) {
    return fmt::format("ID{:02d}{}{:02d}{:03d}{:09d}{:09d}", pedido.cUF,
                       xml::SomenteDigitos(pedido.CNPJ), pedido.modelo, pedido.serie, pedido.nCTIni,
                       pedido.nCTFin);
}

InutilizacaoEscrita GerarInutCTe(const PedidoInutilizacao& pedido, std::string_view versaoDados,
                                 const xml::GeradorOpcoes& opcoes) {
    xml::Gerador gerador;
    gerador.Opcoes = opcoes;
    InutilizacaoEscrita escrita;
    escrita.Id = IdInutilizacao(pedido);
    const std::string cnpj = xml::SomenteDigitos(pedido.CNPJ);
    gerador.wGrupo(fmt::format("inutCTe xmlns=\"{}\" versao=\"{}\"", kNamespaceCTe, versaoDados));
    gerador.wGrupo(fmt::format("infInut Id=\"{}\"", escrita.Id));
    if (escrita.Id.size() < 39) {
        gerador.wAlerta("DP04", "Id", "ID de inutilização inválido", "Id");
    }
    gerador.wCampo(TipoCampo::tcStr, "DP05", "tpAmb", 1, 1, 1, CodigoAmbiente(pedido.tpAmb));
    gerador.wCampo(TipoCampo::tcStr, "DP06", "xServ", 10, 10, 1, "INUTILIZAR");
    gerador.wCampo(TipoCampo::tcInt, "DP07", "cUF", 2, 2, 1, pedido.cUF);
    if (!xml::CodigoUFValido(pedido.cUF)) {
        gerador.wAlerta("DP07", "cUF", xml::kMsgConteudoInvalido, "cUF");
    }
    gerador.wCampo(TipoCampo::tcInt, "DP08", "ano", 2, 2, 1,
                   pedido.ano > 2000 ? pedido.ano - 2000 : pedido.ano);
    gerador.wCampo(TipoCampo::tcStr, "DP09", "CNPJ", 14, 14, 1, cnpj);
    if (!xml::ValidarCNPJ(cnpj)) {
        gerador.wAlerta("DP09", "CNPJ", xml::kMsgConteudoInvalido, "CNPJ");
    }
    gerador.wCampo(TipoCampo::tcInt, "DP10", "mod", 2, 2, 1, pedido.modelo);
    gerador.wCampo(TipoCampo::tcInt, "DP11", "serie", 1, 3, 1, pedido.serie);
    gerador.wCampo(TipoCampo::tcInt, "DP12", "nCTIni", 1, 9, 1, pedido.nCTIni);
    gerador.wCampo(TipoCampo::tcInt, "DP13", "nCTFin", 1, 9, 1, pedido.nCTFin);
    if (pedido.nCTFin < pedido.nCTIni) {
        gerador.wAlerta("DP13", "nCTFin", "O numero final não pode ser menor que o inicial",
                        "nCTFin");
    }
    gerador.wCampo(TipoCampo::tcStr, "CP14", "xJust", 15, 255, 1, pedido.xJust);
    gerador.wGrupo("/infInut");
    gerador.wGrupo("/inutCTe");
    escrita.XML = gerador.ArquivoFormatoXML;
    escrita.alertas = gerador.ListaDeAlertas;
    return escrita;
}

std::string JustificativaInutilizacao(std::string_view texto) {
    const std::string justificativa(xml::Aparar(texto));
    if (justificativa.empty()) {
        throw xml::DFeException(
            "Informar uma Justificativa para Inutilização de numeração do Conhecimento "
            "Eletronico");
    }
    if (xml::ContarCaracteres(justificativa) < 15) {
        throw xml::DFeException(
            "A Justificativa para Inutilização de numeração do Conhecimento Eletronico deve ter "
            "no minimo 15 caracteres");
    }
    return justificativa;
}

std::string CNPJInutilizacao(std::string_view cnpj) {
    std::string digitos = xml::SomenteDigitos(cnpj);
    if (!xml::ValidarCNPJ(digitos)) {
        throw xml::CTeException(fmt::format("CNPJ: {}, inválido.", digitos));
    }
    return digitos;
}

void ConferirModeloInutilizacao(int modelo) {
    if (modelo != 57 && modelo != 67) {
        throw xml::CTeException(fmt::format("Modelo Inválido: {}", modelo));
    }
}

bool LerRetInutCTe(std::string_view xml, RetInutCTe& retorno) {
    try {
        retorno = {};
        xml::Leitor leitor;
        leitor.setArquivo(std::string(xml));
        retorno.XML = TrechoElemento(xml, "retInutCTe");
        if (leitor.rExtrai(1, "retInutCTe").empty() && leitor.rExtrai(1, "infInut").empty()) {
            return false;
        }
        LerCabecalhoRetorno(leitor, retorno);
        if (retorno.cStat == kInutilizacaoHomologada) {
            retorno.ano = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "ano").inteiro);
            retorno.CNPJ = leitor.rCampo(TipoCampo::tcStr, "CNPJ").texto;
            retorno.mod = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "mod").inteiro);
            retorno.serie = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "serie").inteiro);
            retorno.nCTIni = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "nCTIni").inteiro);
            retorno.nCTFin = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "nCTFin").inteiro);
            retorno.dhRecbto = leitor.rCampo(TipoCampo::tcDatHor, "dhRecbto").dataHora;
            retorno.nProt = leitor.rCampo(TipoCampo::tcStr, "nProt").texto;
        }
        retorno.xJust = leitor.rCampo(TipoCampo::tcStr, "xJust").texto;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string MontarProcInutCTe(std::string_view pedidoAssinado, std::string_view retInutCTe,
                              std::string_view versaoDados) {
    return fmt::format("{}<ProcInutCTe versao=\"{}\" xmlns=\"{}\">{}{}</ProcInutCTe>",
                       xml::kDeclaracaoUtf8, versaoDados, kNamespaceCTe,
                       TrechoElemento(pedidoAssinado, "inutCTe"), retInutCTe);
}

std::string ResumoInutilizacao(const RetInutCTe& retorno) {
    return fmt::format(
        "Versão Layout: {} \r\nAmbiente: {} \r\nVersão Aplicativo: {} \r\nStatus Código: {} \r\n"
        "Status Descrição: {} \r\nUF: {} \r\nRecebimento: {} \r\n",
        retorno.versao, CodigoAmbiente(retorno.tpAmb), retorno.verAplic, retorno.cStat,
        retorno.xMotivo, xml::CodigoParaUF(retorno.cUF), DataHoraResumo(retorno.dhRecbto));
}

}  // namespace cte::sefaz
