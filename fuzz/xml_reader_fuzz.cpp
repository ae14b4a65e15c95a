// Stored CT-e files and the authority's answers reach the field reader as any text at all:
// every field function must return or raise its conversion error, never crash or hang, and
// the groups it cuts out must come from the text of their parent. The generator's text
// processing of the same text is checked on the way.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "cte/xml/dfe_exception.h"
#include "cte/xml/tipo_campo.h"
#include "cte/xml/xml_reader.h"
#include "cte/xml/xml_text.h"
#include "platform/code_page.h"

namespace {

using cte::xml::TipoCampo;

constexpr TipoCampo kTipos[] = {
    TipoCampo::tcStr,     TipoCampo::tcInt,       TipoCampo::tcDat,    TipoCampo::tcDatHor,
    TipoCampo::tcEsp,     TipoCampo::tcDe2,       TipoCampo::tcDe3,    TipoCampo::tcDe4,
    TipoCampo::tcDe6,     TipoCampo::tcDe10,      TipoCampo::tcHor,    TipoCampo::tcDatVcto,
    TipoCampo::tcBoolStr, TipoCampo::tcStrOrig,   TipoCampo::tcNumStr, TipoCampo::tcDatCFe,
    TipoCampo::tcHorCFe,  TipoCampo::tcDatHorCFe,
};

void lerCampos(const cte::xml::Leitor& leitor, const std::string& tag, const std::string& parada) {
    for (const TipoCampo tipo : kTipos) {
        try {
            const auto campo = leitor.rCampo(tipo, tag, parada);
            if (tipo == TipoCampo::tcStr && platform::isValidUtf8(leitor.Grupo) &&
                !platform::isValidUtf8(campo.texto)) {
                std::abort();  // decoding turned valid text into invalid UTF-8
            }
        } catch (const std::invalid_argument&) {
            // a date or time that is not one: the reader's documented error
        } catch (const cte::xml::DFeException&) {
            // a type the reader does not convert
        }
    }
    leitor.rCampoCNPJCPF(parada);
    leitor.rAtributo(tag, parada);
    leitor.rAtributo(tag + "=", {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider entrada(data, size);
    const std::string tagGrupo = entrada.ConsumeRandomLengthString(12);
    const std::string tagFim = entrada.ConsumeRandomLengthString(12);
    const std::string tagCampo = entrada.ConsumeRandomLengthString(12);
    const std::string parada = entrada.ConsumeRandomLengthString(12);
    const int ocorrencia = entrada.ConsumeIntegralInRange(-1, 4);
    const std::string texto = entrada.ConsumeRemainingBytesAsString();

    cte::xml::Leitor leitor;
    leitor.setArquivo(texto);
    lerCampos(leitor, tagCampo, parada);
    for (int nivel = 1; nivel <= 3; ++nivel) {
        const std::string pai = leitor.Nivel(nivel - 1);
        const std::string grupo = leitor.rExtrai(nivel, tagGrupo, tagFim, ocorrencia);
        if (pai.find(grupo) == std::string::npos || leitor.Grupo != grupo) {
            std::abort();  // a group must be a piece of its parent, and become the current one
        }
        lerCampos(leitor, tagCampo, parada);
    }
    for (const char* tag : {"ide", "infCte", "CTe", "protCTe", "infProt"}) {
        leitor.rExtrai(1, tag);
        leitor.rAtributo("versao", tag);
        lerCampos(leitor, "cStat", tag);
    }
    cte::xml::DecodificarEntidades(texto);
    cte::xml::DecodificarEntidadesDocumento(texto);

    // What the generator writes from the same text must be well-formed element content.
    for (const bool retirarAcentos : {true, false}) {
        const std::string escrito = cte::xml::ProcessarTextoXML(texto, retirarAcentos, true);
        if (escrito.find_first_of("<>\"'") != std::string::npos ||
            !platform::isValidUtf8(escrito)) {
            std::abort();
        }
    }
    return 0;
}
