// Pieces the consultations by receipt and by key share: files, answers kept, memo, waits.
#include "operations/consulta_comum.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cte/sefaz/servico_comum.h"
#include "cte/xml/access_key.h"
#include "cte/xml/state_codes.h"
#include "operations/arquivo_texto.h"
#include "operations/falha_envio.h"
#include "operations/protocolo_do_conhecimento.h"
#include "operations/texto_campo.h"
#include "platform/paths.h"

namespace operations {

namespace {

// Provides the shared steps of the consultations: paths in the company's folders, keeping and
// showing answers, rebuilding documents, telling failures and making an access key from a bill's
// data. The functions hold no state; they work on the ContextoConsulta they are given, and act on
// the windows through its ui member. Its callbacks for clock, event, final message, rebuild and
// new numeric code are optional, and each is tested before it is called. Number texts are read up
// to the first non-digit, so "12a" gives 12, and text without leading digits gives 0, a value the
// key building handles specially.
int numeroDe(std::string_view texto) {
    const std::string limpo = trim(texto);
    int valor = 0;
    std::from_chars(limpo.data(), limpo.data() + limpo.size(), valor);
    return valor;
}

// A missing date or a year of 0 becomes 0, so encodeDateTime is not called with an empty database
// date.
platform::TDateTime dataDe(const std::optional<db::Date>& data) {
    if (!data || data->year == 0) {
        return 0;
    }
    return platform::encodeDateTime({.year = data->year, .month = data->month, .day = data->day});
}

}  // namespace

std::string arquivoDocumento(const ContextoConsulta& contexto, std::string_view chave) {
    return platform::resolvePath(contexto.CaminhoEmpresa + "CTe/XML/" + std::string(chave) +
                                 "-cte.xml")
        .string();
}

std::string arquivoLog(const ContextoConsulta& contexto, std::string_view chave,
                       std::string_view final) {
    return platform::resolvePath(contexto.CaminhoEmpresa + "CTe/LogCTe/" + std::string(chave) +
                                 std::string(final))
        .string();
}

void guardarResposta(const ContextoConsulta& contexto, std::string_view texto,
                     const std::string& caminho) {
    // The error code keeps a folder failure from throwing here; if the write then throws for lack
    // of the folder, its message goes to the memo.
    std::error_code erro;
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path(), erro);
    try {
        GravarArquivoTexto(texto, caminho);
    } catch (const std::exception& falha) {
        contexto.ui.principal.adicionarMemo(falha.what());
    }
}

platform::TDateTime agora(const ContextoConsulta& contexto) {
    return contexto.agora ? contexto.agora() : platform::now();
}

void registrarEvento(const ContextoConsulta& contexto, std::string_view texto) {
    if (contexto.evento) {
        contexto.evento(texto);
    }
}

void mostrarEspera(const ContextoConsulta& contexto, std::string_view texto) {
    contexto.ui.espera.mostrar(texto, " - " + contexto.TextoAmbiente);
}

void adicionarMemo(const ContextoConsulta& contexto,
                   std::initializer_list<std::string_view> linhas) {
    for (std::string_view linha : linhas) {
        contexto.ui.principal.adicionarMemo(linha);
    }
}

// With a callback set, title and text are handed to it and the wait window is left alone. Without
// one the window is closed and the text is not shown here.
void mensagemFinal(const ContextoConsulta& contexto, std::string_view titulo,
                   std::string_view texto) {
    if (contexto.guardarMensagemResultado) {
        contexto.guardarMensagemResultado(titulo, texto);
    } else {
        contexto.ui.espera.fechar();
    }
}

void recriarDocumento(const ContextoConsulta& contexto, std::string_view lote,
                      std::string_view chave, bool sempre) {
    // `sempre` skips the look at the disk. Without a rebuild callback nothing happens, so callers
    // must still check that the document exists.
    if ((sempre || !std::filesystem::exists(arquivoDocumento(contexto, chave))) &&
        contexto.RecriandoXML) {
        contexto.RecriandoXML(lote, chave);
    }
}

namespace {

// The number at the start of a version text ("1.04" gives 1.04); nothing without one, so an
// unreadable version never hands a document over.
std::optional<double> numeroInicial(std::string_view texto) {
    double valor = 0;
    // Trailing text is accepted, but a leading space or letter gives no number, as does a value
    // out of range.
    if (std::from_chars(texto.data(), texto.data() + texto.size(), valor).ec != std::errc{}) {
        return std::nullopt;
    }
    return valor;
}

// The versao attribute of the infCTe opening tag.
std::string versaoDoLeiaute(std::string_view xml) {
    // Goes through each tag starting with "<infCTe" until the name ends there. In "<infCTeNorm"
    // the character at index 7 is 'N', so the search moves on; "<infCTe versao=" has a space there
    // and is taken.
    for (auto inicio = xml.find("<infCTe"); inicio != std::string_view::npos;
         inicio = xml.find("<infCTe", inicio + 1)) {
        // The closing '>' is left out, so a bare "<infCTe>" has size 7 and passes the length test.
        // Without any '>' the rest of the text counts as the tag.
        const auto fim = xml.find('>', inicio);
        const std::string_view abertura = xml.substr(inicio, fim - inicio);
        if (abertura.size() > 7 && abertura[7] != ' ') {
            continue;  // a longer name (infCTeNorm, infCTeSupl)
        }
        // The leading space keeps the search from matching the end of a longer attribute name.
        const auto atributo = abertura.find(" versao=\"");
        if (atributo == std::string_view::npos) {
            return {};
        }
        // 9 is the length of the searched text, from the space through the opening quote.
        const auto valor = atributo + 9;
        return std::string(abertura.substr(valor, abertura.find('"', valor) - valor));
    }
    return {};
}

}  // namespace

bool documentoDaGeracaoAnterior(db::Banco tipo, std::string_view xml) {
    if (tipo == db::Banco::Dbf) {
        // A layout of "1.04" is below 2 and gives true, "4.00" gives false. Without a readable
        // version the answer is false, and the document stays with this program.
        const std::optional<double> versao = numeroInicial(versaoDoLeiaute(xml));
        return versao && *versao < 2.0;
    }
    // The first character of verProc decides: "1.8" is cut to "1" and gives true, while an empty
    // value or a leading letter gives false.
    const std::optional<double> geracao =
        numeroInicial(cte::sefaz::ConteudoElemento(xml, "verProc").substr(0, 1));
    return geracao && *geracao < 2.0;
}

void relatarFalhaConsulta(const ContextoConsulta& contexto, std::string_view titulo,
                          std::string_view falha) {
    contexto.ui.espera.fechar();
    adicionarMemo(contexto, {titulo, " "});
    // A time-out is told with the two fixed connection lines in place of the technical text; other
    // causes show the failure's own text, trimmed.
    if (causaFalhaEnvio(falha) == CausaFalhaEnvio::TempoEsgotado) {
        adicionarMemo(contexto, {kFalhaConexao, "", kCausaProvavel});
    } else {
        adicionarMemo(contexto, {trim(falha)});
    }
}

// Reads contexto.respostaRecibo, so the receipt query must have stored its answer there first.
std::optional<cte::model::ProcCTe> protocoloDoRecibo(const ContextoConsulta& contexto,
                                                     std::string_view chave) {
    return protocoloDoConhecimento(contexto.respostaRecibo.retorno, {.chave = std::string(chave),
                                                                     .uf = contexto.UFEmitente,
                                                                     .cnpj = contexto.CNPJEmitente,
                                                                     .numero = contexto.NumeroCTe,
                                                                     .serie = contexto.SerieCTe});
}

std::string lerTexto(const std::string& caminho) {
    // Binary mode keeps the bytes and line ends as they are on disk. A file that fails to open
    // adds nothing to the stream, which gives the empty text.
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

std::string chaveDoConhecimento(const ContextoConsulta& contexto,
                                const records::ConhecimentoConsultado& conhecimento,
                                std::string_view numero, std::string_view serie) {
    // The code is the eight characters after the first one: "012345678" gives "12345678". A kept
    // value of one character or less counts as no code.
    std::string numerico =
        conhecimento.chaveCte.size() > 1 ? conhecimento.chaveCte.substr(1, 8) : std::string();
    if (numerico.empty() && contexto.novoCodigoNumerico) {
        numerico = contexto.novoCodigoNumerico();
    }
    // A code of zeros, an unreadable one, or none at all when no callback is set, ends up as 0
    // here and is passed on as -2 below.
    const int cCT = numeroDe(numerico);
    return cte::xml::MontarChaveAcesso({.cUF = cte::xml::UFparaCodigo(contexto.UFEmitente),
                                        .dhEmi = dataDe(conhecimento.data),
                                        .CNPJ = contexto.CNPJEmitente,
                                        .modelo = 57,
                                        .serie = numeroDe(serie),
                                        .nCT = numeroDe(numero),
                                        .tpEmis = 1,
                                        // 0 would draw a new code: -2 keeps the zeros.
                                        .cCT = cCT == 0 ? -2 : cCT});
}

std::string chaveDoConhecimento(const ContextoConsulta& contexto,
                                const records::ConhecimentoConsultado& conhecimento) {
    return conhecimento.chCte.empty()
               ? chaveDoConhecimento(contexto, conhecimento, contexto.NumeroCTe, contexto.SerieCTe)
               : conhecimento.chCte;
}

// Lets code that handles receipt answers take a consultation by key. The result holds exactly one
// protocol entry on either path, so a reader of the list finds it filled.
cte::sefaz::RetConsReciCTe respostaComoRecibo(const cte::sefaz::RetConsSitCTe& consulta,
                                              std::string_view chave) {
    cte::sefaz::RetConsReciCTe recibo{.versao = consulta.versao,
                                      .tpAmb = consulta.tpAmb,
                                      .verAplic = consulta.verAplic,
                                      .nRec = {},
                                      .cStat = consulta.cStat,
                                      .xMotivo = consulta.xMotivo,
                                      .cUF = consulta.cUF,
                                      .cMsg = consulta.cStat,
                                      .xMsg = consulta.xMotivo,
                                      .ProtCTe = {}};
    // The raw protocol text decides, not the parsed fields: when it is present, text and parsed
    // protocol go over together.
    if (!consulta.XMLprotCTe.empty()) {
        recibo.ProtCTe.push_back({.XML = consulta.XMLprotCTe, .infProt = consulta.protCTe});
        return recibo;
    }
    // No protocol (217, a rejection): the answer's own status stands for the CT-e's.
    cte::model::ProcCTe protocolo;
    protocolo.tpAmb = consulta.tpAmb;
    protocolo.verAplic = consulta.verAplic;
    // An answer that names no key takes the consulted one, so the entry can still be matched to
    // its CT-e.
    protocolo.chCTe = consulta.chCTe.empty() ? std::string(chave) : consulta.chCTe;
    protocolo.cStat = consulta.cStat;
    protocolo.xMotivo = consulta.xMotivo;
    recibo.ProtCTe.push_back({.XML = {}, .infProt = protocolo});
    return recibo;
}

bool mostrarDocumentoEnviado(const ContextoConsulta& contexto, const std::string& documento) {
    // Checked first because lerTexto gives an empty text for a missing file, which would blank the
    // page.
    if (!std::filesystem::exists(documento)) {
        return false;
    }
    contexto.ui.principal.mostrarConteudo(ui::PaginaXml::XmlEnviado, lerTexto(documento));
    return true;
}

}  // namespace operations
