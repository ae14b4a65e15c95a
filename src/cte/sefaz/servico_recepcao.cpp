// Builds the lot sent for reception (or the lone CT-e OS) and reads the receipt answer.
#include "cte/sefaz/servico_recepcao.h"

#include <fmt/format.h>

#include <exception>

#include "cte/sefaz/servico_comum.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_reader.h"

namespace cte::sefaz {

using xml::TipoCampo;

std::string MontarEnviCTe(std::string_view idLote, std::string_view versaoDados,
                          const std::vector<std::string>& conhecimentosAssinados) {
    std::string texto = fmt::format("<enviCTe xmlns=\"{}\" versao=\"{}\"><idLote>{}</idLote>",
                                    kNamespaceCTe, versaoDados, idLote);
    for (const std::string& assinado : conhecimentosAssinados) {
        texto += TrechoElemento(assinado, "CTe");
    }
    return texto + "</enviCTe>";
}

std::string MontarEnvioCTeOS(std::string_view conhecimentoAssinado) {
    return TrechoElemento(conhecimentoAssinado, "CTeOS");
}

void ConferirTamanhoDadosMsg(std::string_view dadosMsg) {
    if (dadosMsg.size() > kMaximoDadosMsg) {
        throw xml::DFeException(
            fmt::format("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: {} Kbytes",
                        dadosMsg.size() / 1024));
    }
}

bool LerRetEnvCTe(std::string_view xml, RetEnvCTe& retorno) {
    try {
        xml::Leitor leitor;
        leitor.setArquivo(std::string(xml));
        if (leitor.rExtrai(1, "retEnviCte").empty()) {
            return false;
        }
        LerCabecalhoRetorno(leitor, retorno);
        if (!leitor.rExtrai(2, "infRec").empty()) {
            retorno.nRec = leitor.rCampo(TipoCampo::tcStr, "nRec").texto;
            retorno.dhRecbto = leitor.rCampo(TipoCampo::tcDatHor, "dhRecbto").dataHora;
            retorno.tMed = static_cast<int>(leitor.rCampo(TipoCampo::tcInt, "tMed").inteiro);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ResumoRecepcao(const RetEnvCTe& retorno) {
    return fmt::format(
        "Versão Layout: {} \r\nAmbiente: {} \r\nVersão Aplicativo: {} \r\nStatus Código: {} \r\n"
        "Status Descrição: {} \r\nUF: {} \r\nRecibo: {} \r\nRecebimento: {} \r\n"
        "Tempo Médio: {} \r\n",
        retorno.versao, CodigoAmbiente(retorno.tpAmb), retorno.verAplic, retorno.cStat,
        retorno.xMotivo, xml::CodigoParaUF(retorno.cUF), retorno.nRec,
        DataHoraResumo(retorno.dhRecbto), retorno.tMed);
}

}  // namespace cte::sefaz
