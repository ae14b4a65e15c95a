// The report texts a consultation shows in the memo.
#include "operations/consulta_relatorio.h"

#include <fmt/format.h>

#include <vector>

#include "platform/date_time.h"

namespace operations {

namespace {

std::string juntarLinhas(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const std::string& linha : linhas) {
        if (!texto.empty()) {
            texto += "\r\n";
        }
        texto += linha;
    }
    return texto;
}

// A blank protocol has no date: nothing is shown rather than 30/12/1899.
std::string dataHora(std::string_view formato, platform::TDateTime valor) {
    return valor == 0 ? std::string() : platform::formatDateTime(formato, valor);
}

}  // namespace

std::string textoAmbiente(cte::model::TipoAmbiente ambiente) {
    return ambiente == cte::model::TipoAmbiente::taProducao ? "Produção" : "Homologação";
}

cte::model::ProcCTe primeiroProtocolo(const cte::sefaz::RetConsReciCTe& retorno) {
    return retorno.ProtCTe.empty() ? cte::model::ProcCTe{} : retorno.ProtCTe.front().infProt;
}

std::string relatorioReciboDbf(const cte::sefaz::RetConsReciCTe& retorno,
                               const cte::model::ProcCTe& protocolo, bool cancelada) {
    std::vector<std::string> linhas;
    if (retorno.cStat != 106) {
        linhas.push_back(fmt::format(" Situação: {} - {}", protocolo.cStat, protocolo.xMotivo));
        linhas.emplace_back(" ");
    }
    linhas.push_back(" Ambiente: " + textoAmbiente(retorno.tpAmb));
    linhas.push_back(" Chave: " + protocolo.chCTe);
    linhas.push_back(" Protocolo de Autorização: " + protocolo.nProt);
    linhas.push_back(" Data/Hora de Autorização: " +
                     dataHora("dd/mm/yyyy hh:nn:ss", protocolo.dhRecbto));
    linhas.push_back(" Assinatura: " + protocolo.digVal);
    if (cancelada) {
        linhas.emplace_back(" Status: CTe Cancelado ");
    }
    linhas.emplace_back(20, ' ');
    return juntarLinhas(linhas);
}

std::string relatorioReciboFirebird(const cte::sefaz::RetConsReciCTe& retorno,
                                    const cte::model::ProcCTe& protocolo) {
    std::vector<std::string> linhas{
        fmt::format(" Código de retorno: {}", retorno.cStat),
        " Motivo: " + retorno.xMotivo,
    };
    // Layout 4.00 answers by key: there is no receipt to show.
    if (!retorno.nRec.empty()) {
        linhas.push_back(" Nº Recibo: " + retorno.nRec);
    }
    linhas.insert(
        linhas.end(),
        {" Ambiente: " + textoAmbiente(retorno.tpAmb), fmt::format(" UF: {}", retorno.cUF),
         " Data e Hora do recebimento: " + dataHora("dd/mm/yyyy hh:nn:ss", protocolo.dhRecbto),
         " Chave do CTe: " + protocolo.chCTe, " Protocolo: " + protocolo.nProt,
         fmt::format(" Mensagem: {} - {}", protocolo.cStat, protocolo.xMotivo)});
    return juntarLinhas(linhas);
}

std::string relatorioChave(const cte::sefaz::RetConsSitCTe& retorno, std::string_view chave,
                           const cte::sefaz::ProtocoloConsulta& protocolo) {
    std::vector<std::string> linhas{
        " Situação: " + retorno.xMotivo,
        " ",
        " Ambiente: " + textoAmbiente(retorno.tpAmb),
        " Chave: " + std::string(chave),
        " Protocolo de Autorização: " + protocolo.Protocolo,
        " Data/Hora de Autorização: " + dataHora("dd/mm/yyyy", protocolo.DhRecbto) + " - " +
            dataHora("hh:nn:ss", protocolo.DhRecbto),
    };
    if (retorno.cStat == 101) {
        linhas.emplace_back(" Status: CTe Cancelado ");
    } else {
        linhas.push_back(" Assinatura: " + retorno.protCTe.digVal);
    }
    return juntarLinhas(linhas);
}

std::string resumoConsultaRegistro(const cte::sefaz::RetConsSitCTe& retorno) {
    return juntarLinhas({
        " Ambiente: " + textoAmbiente(retorno.tpAmb),
        " Versão Aplicativo: " + retorno.verAplic,
        fmt::format(" Status Código: {}", retorno.cStat),
        " Status Descrição: " + retorno.xMotivo,
        fmt::format(" UF: {}", retorno.cUF),
    });
}

}  // namespace operations
