#pragma once

#include <string>
#include <string_view>

namespace cte::sefaz {

// The first characters of an answer, so the user sees what came instead of the authority's
// answer (a proxy's HTML page, a cut body): at most `limite` characters, never half of a UTF-8
// sequence, line breaks and control characters as blanks.
std::string InicioDaResposta(std::string_view corpo, std::size_t limite = 300);

// "A resposta do servidor não pôde ser lida (HTTP <status>): <causa>.\r\nInício da resposta:
// <start>"; without the status part when `statusHTTP` is 0.
std::string MensagemRespostaIlegivel(int statusHTTP, std::string_view causa,
                                     std::string_view corpo);

// Empty when `corpo` is one well-formed XML document whose root is a SOAP envelope; otherwise
// why it is not. Nothing is fetched and no DTD is read.
std::string ProblemaEnvelopeResposta(std::string_view corpo);

}  // namespace cte::sefaz
