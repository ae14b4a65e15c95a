#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cte/model/enumerations.h"
#include "cte/sefaz/envelope_soap.h"
#include "cte/xml/xml_reader.h"
#include "platform/date_time.h"

namespace cte::sefaz {

inline constexpr std::string_view kNamespaceAssinatura = "http://www.w3.org/2000/09/xmldsig#";

// The `ocorrencia`-th element named `tag` (not a longer name starting with it), from its
// opening to its closing tag inclusive, as it stands in the text; empty when absent.
std::string TrechoElemento(std::string_view texto, std::string_view tag, int ocorrencia = 1);

// What lies between the opening and the closing tag of the first element named `tag`.
std::string ConteudoElemento(std::string_view texto, std::string_view tag);

// The text without an XML declaration in front.
std::string_view SemDeclaracao(std::string_view texto);

// Date-time of the summary texts, "dd/mm/yyyy hh:nn:ss"; empty for the zero date.
std::string DataHoraResumo(platform::TDateTime valor);

std::string CodigoAmbiente(model::TipoAmbiente ambiente);
model::TipoAmbiente AmbienteDoCodigo(std::string_view codigo);

// The fields the authority's answers open with, read from the current group: the version
// attribute, tpAmb, verAplic, cStat, xMotivo and cUF.
template <typename Retorno>
void LerCabecalhoRetorno(const xml::Leitor& leitor, Retorno& retorno) {
    retorno.versao = leitor.rAtributo("versao");
    retorno.tpAmb = AmbienteDoCodigo(leitor.rCampo(xml::TipoCampo::tcStr, "tpAmb").texto);
    retorno.verAplic = leitor.rCampo(xml::TipoCampo::tcStr, "verAplic").texto;
    retorno.cStat = static_cast<int>(leitor.rCampo(xml::TipoCampo::tcInt, "cStat").inteiro);
    retorno.xMotivo = leitor.rCampo(xml::TipoCampo::tcStr, "xMotivo").texto;
    retorno.cUF = static_cast<int>(leitor.rCampo(xml::TipoCampo::tcInt, "cUF").inteiro);
}

}  // namespace cte::sefaz
