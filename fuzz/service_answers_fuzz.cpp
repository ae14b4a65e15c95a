// The answers of every service come from the authority's servers: any text must be read, or
// refused, without a crash, and the documents built from it must stay within the text.
#include <cstdint>
#include <string>

#include "cte/sefaz/retorno_evento_cte.h"
#include "cte/sefaz/servico_consulta.h"
#include "cte/sefaz/servico_inutilizacao.h"
#include "cte/sefaz/servico_recepcao.h"
#include "cte/sefaz/servico_retorno_recepcao.h"
#include "cte/sefaz/servico_status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    using namespace cte::sefaz;

    RetConsStatServ status;
    LerRetConsStatServ(texto, status);
    RetEnvCTe recepcao;
    LerRetEnvCTe(texto, recepcao);
    RetConsReciCTe recibo;
    if (LerRetConsReciCTe(texto, recibo)) {
        cte::model::Conhecimentos lista;
        lista.Add().CTe.infCTe.Id = "CTe35261211222333000181570010000001231123456788";
        AtribuirProtocolos(recibo, lista, "3.00", false, {});
    }
    RetConsSitCTe consulta;
    if (LerRetConsSitCTe(texto, consulta)) {
        MontarRetCTeDFe(texto, consulta);
        EventosDaConsulta(consulta);
        ResumoConsulta(consulta, "", ProtocoloDaConsulta(consulta));
    }
    RetConsSitCTe sincrono;
    LerRetornoRecepcaoSinc(texto, sincrono);
    RetInutCTe inutilizacao;
    LerRetInutCTe(texto, inutilizacao);
    RetEventoCTe evento;
    if (LerRetEventoCTe(texto, evento)) {
        MontarProcEventoCTe(texto, 2, texto, "3.00");
        DetalheDoEvento(texto);
    }
    return 0;
}
