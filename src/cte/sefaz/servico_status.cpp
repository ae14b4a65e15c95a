// Asks the authority for its service status and reads the answer.
#include "cte/sefaz/servico_status.h"

#include <fmt/format.h>

#include <exception>

#include "cte/sefaz/servico_comum.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_generator.h"
#include "cte/xml/xml_reader.h"

namespace cte::sefaz {

using xml::TipoCampo;

std::string GerarConsStatServ(model::TipoAmbiente ambiente, std::string_view versaoDados) {
    xml::Gerador gerador;
    gerador.wGrupo(
        fmt::format("consStatServCte xmlns=\"{}\" versao=\"{}\"", kNamespaceCTe, versaoDados));
    gerador.wCampo(TipoCampo::tcStr, "FP03", "tpAmb", 1, 1, 1, CodigoAmbiente(ambiente));
    gerador.wCampo(TipoCampo::tcStr, "FP04", "xServ", 6, 6, 1, "STATUS");
    gerador.wGrupo("/consStatServCte");
    return gerador.ArquivoFormatoXML;
}

std::string GerarConsStatServ400(model::TipoAmbiente ambiente, int cUF) {
    xml::Gerador gerador;
    gerador.wGrupo(fmt::format("consStatServCTe xmlns=\"{}\" versao=\"4.00\"", kNamespaceCTe));
    gerador.wCampo(TipoCampo::tcStr, "HP03", "tpAmb", 1, 1, 1, CodigoAmbiente(ambiente));
    gerador.wCampo(TipoCampo::tcInt, "HP04", "cUF", 2, 2, 1, cUF);
    gerador.wCampo(TipoCampo::tcStr, "HP05", "xServ", 6, 6, 1, "STATUS");
    gerador.wGrupo("/consStatServCTe");
    return gerador.ArquivoFormatoXML;
}

bool LerRetConsStatServ(std::string_view xml, RetConsStatServ& retorno) {
    try {
        xml::Leitor leitor;
        leitor.setArquivo(std::string(xml));
        // 3.00 spells the root "Cte", 4.00 "CTe".
        if (leitor.rExtrai(1, "retConsStatServCte").empty() &&
            leitor.rExtrai(1, "retConsStatServCTe").empty()) {
            return false;
        }
        LerCabecalhoRetorno(leitor, retorno);
        retorno.dhRecbto = leitor.rCampo(TipoCampo::tcDatHor, "dhRecbto").dataHora;
        retorno.tMed = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "tMed").inteiro);
        retorno.dhRetorno = leitor.rCampo(TipoCampo::tcDatHor, "dhRetorno").dataHora;
        retorno.xObs = leitor.rCampo(TipoCampo::tcStr, "xObs").texto;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string MensagemStatus(const RetConsStatServ& retorno) {
    return retorno.xMotivo + "\r\n" + retorno.xObs;
}

std::string ResumoStatus(const RetConsStatServ& retorno) {
    return fmt::format(
        "Versão Layout: {} \r\nAmbiente: {}\r\nVersão Aplicativo: {} \r\nStatus Código: {}\r\n"
        "Status Descrição: {}\r\nUF: {}\r\nRecebimento: {}\r\nTempo Médio: {}\r\nRetorno: {}\r\n"
        "Observação: {}\r\n",
        retorno.versao, CodigoAmbiente(retorno.tpAmb), retorno.verAplic, retorno.cStat,
        retorno.xMotivo, xml::CodigoParaUF(retorno.cUF), DataHoraResumo(retorno.dhRecbto),
        retorno.tMed, DataHoraResumo(retorno.dhRetorno), retorno.xObs);
}

int AguardarConsultaRetAjustado(const RetConsStatServ& retorno, bool ajustar, int atualMs) {
    return ajustar ? retorno.tMed * 1000 : atualMs;
}

}  // namespace cte::sefaz
