#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "operations/consulta_cte.h"
#include "records/consulta_registros.h"

// Pieces the consultations by receipt and by key share.
namespace operations {

inline constexpr std::string_view kTituloCTe = "Conhecimento de Transporte Eletrônico";
inline constexpr std::string_view kFalhaConexao =
    "Falha de conexão com o Web Service ou problema de Conexão/Rede.";
inline constexpr std::string_view kCausaProvavel =
    "Causa provável: Não houve retorno ou resposta do Web Service.";

// The document of a key in the company's "CTe/XML/" folder ("-cte.xml"), and the one of the
// "CTe/LogCTe/" folder with the given ending; existing folders and files are found whatever
// the case of their names.
std::string arquivoDocumento(const ContextoConsulta& contexto, std::string_view chave);
std::string arquivoLog(const ContextoConsulta& contexto, std::string_view chave,
                       std::string_view final);

// Keeps a raw answer of the authority in the log folder (made when missing). A failure to
// write it is shown in the memo and the consultation goes on: the answer is already known.
void guardarResposta(const ContextoConsulta& contexto, std::string_view texto,
                     const std::string& caminho);

// The run's clock, the system's when none is given.
platform::TDateTime agora(const ContextoConsulta& contexto);
void registrarEvento(const ContextoConsulta& contexto, std::string_view texto);
void mostrarEspera(const ContextoConsulta& contexto, std::string_view texto);
void adicionarMemo(const ContextoConsulta& contexto,
                   std::initializer_list<std::string_view> linhas);
void mensagemFinal(const ContextoConsulta& contexto, std::string_view titulo,
                   std::string_view texto);

// Rebuilds the key's document when it is missing (or always, with `sempre`).
void recriarDocumento(const ContextoConsulta& contexto, std::string_view lote,
                      std::string_view chave, bool sempre = false);

// A saved document of the previous program generation: its layout is before 2.00 (DBF) or
// the program that issued it has a version below 2 (Firebird). Such a document is handed over
// to that generation, which ends this process.
bool documentoDaGeracaoAnterior(db::Banco tipo, std::string_view xml);

// A consultation that got no answer: `titulo`, a blank line, then the connection lines for a
// time-out or the failure's own text.
void relatarFalhaConsulta(const ContextoConsulta& contexto, std::string_view titulo,
                          std::string_view falha);

// The consulted bill's own protocol in the receipt answer the consultation got (see
// protocoloDoConhecimento); `chave` is the key known for it, may be empty.
std::optional<cte::model::ProcCTe> protocoloDoRecibo(const ContextoConsulta& contexto,
                                                     std::string_view chave);

// The text of a file, empty when it cannot be read.
std::string lerTexto(const std::string& caminho);

// The key of a bill without registration: CH_CTE when the bill has one, else the key rebuilt
// from its kept numeric code (a new one, not kept, when there is none), date, number and
// series, as a normal emission. The second form always rebuilds, for the bill `numero`/`serie`.
std::string chaveDoConhecimento(const ContextoConsulta& contexto,
                                const records::ConhecimentoConsultado& conhecimento);
std::string chaveDoConhecimento(const ContextoConsulta& contexto,
                                const records::ConhecimentoConsultado& conhecimento,
                                std::string_view numero, std::string_view serie);

// A consultation by key read as the answer of a receipt query: no receipt, the answer's status
// and the CT-e's protocol; without one, a protocol of the consulted key with the answer's
// status and reason and no text.
cte::sefaz::RetConsReciCTe respostaComoRecibo(const cte::sefaz::RetConsSitCTe& consulta,
                                              std::string_view chave);
// Shows a kept document in the page "XML Enviado"; false, showing nothing, when it is missing.
bool mostrarDocumentoEnviado(const ContextoConsulta& contexto, const std::string& documento);

}  // namespace operations
