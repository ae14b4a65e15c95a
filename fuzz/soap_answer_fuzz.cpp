// Answers come from the authority's servers and the endpoint table from the installation: any
// bytes must be cut, unescaped and looked up without a crash, and a delegation chain must end.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "cte/sefaz/envelope_soap.h"
#include "cte/sefaz/tabela_servicos.h"
#include "cte/xml/dfe_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider entrada(data, size);
    const std::string elemento = entrada.ConsumeRandomLengthString(40);
    const std::string texto = entrada.ConsumeRemainingBytesAsString();

    cte::sefaz::SeparaResultado(texto, elemento);
    cte::sefaz::SeparaResultado(texto, "cteRetRecepcaoResult");

    cte::sefaz::TabelaServicos tabela(texto, "fuzz.ini");
    cte::sefaz::ConfiguracoesCTe conf;
    conf.Geral.VersaoDF = cte::sefaz::VersaoCTe::ve300;
    for (const char* uf : {"SP", "AP", "BA"}) {
        conf.WebServices.setUF(uf);
        try {
            tabela.LerServicoDeParams(conf, cte::sefaz::servico::CTeStatusServico);
        } catch (const cte::xml::DFeException&) {
        }
    }
    return 0;
}
