// The DACTE renderer: loads the template, fills it from each document, prints or exports.
#include "dacte/dacte_fr.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "dacte/modelos_dacte.h"
#include "platform/paths.h"
#include "report/pdf_export.h"
#include "report/printer.h"
#include "report/report_error.h"
#include "report/report_layout.h"
#include "report/template_loader.h"

namespace dacte {

using cte::model::CTe;

namespace {

constexpr const char* kModeloCompleto = "DACTE_3_02.fr3";

constexpr const char* kTituloDACTE = "Conhecimento de Transporte Eletrônico";
constexpr const char* kTituloEvento = "Conhecimento de Transporte Eletrônico - Evento";
constexpr const char* kTituloInutilizacao = "Inutilização de Numeração";

// A template given by the user may leave out an object the program adjusts; nothing to do then.
void esconderSeExistir(report::Template& modelo, const std::string& nome) {
    try {
        modelo.hide(nome);
    } catch (const report::ReportError&) {
    }
}

void zerarAlturaSeExistir(report::Template& modelo, const std::string& nome) {
    try {
        modelo.setBandHeight(nome, 0);
    } catch (const report::ReportError&) {
    }
}

// The lotação child is hidden unless the load does not fill the vehicle, as the host's layouts
// did.
bool mostraLotacao(const report::DataSources& dados) {
    const report::Dataset* rodoviario = dados.find("ModalRodoviario");
    const std::string* lotacao = rodoviario != nullptr && rodoviario->rowCount() > 0
                                     ? std::get_if<std::string>(&rodoviario->value(0, "LOTACAO"))
                                     : nullptr;
    return lotacao != nullptr && *lotacao == "Não";
}

}  // namespace

// The template of one print call, read at most twice however many documents it prints: with
// the lotação child shown and with it hidden.
class ModelosDaImpressao {
  public:
    explicit ModelosDaImpressao(std::string fastFile) : fastFile_(std::move(fastFile)) {}

    const report::Template& para(const report::DataSources& dados) {
        const bool mostrar = mostraLotacao(dados);
        std::optional<report::Template>& modelo = mostrar ? comLotacao_ : semLotacao_;
        if (!modelo) {
            modelo.emplace(report::loadTemplate(fastFile_, "DACTE"));
            if (!mostrar) {
                esconderSeExistir(*modelo, "ChildRodoviarioLotacao");
            }
        }
        return *modelo;
    }

  private:
    std::string fastFile_;
    std::optional<report::Template> comLotacao_;
    std::optional<report::Template> semLotacao_;
};

namespace {

// Identifiers name the PDF files: anything but letters and digits could point elsewhere.
std::string nomeArquivoSeguro(const std::string& identificador) {
    const bool seguro = !identificador.empty() &&
                        std::all_of(identificador.begin(), identificador.end(), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) != 0;
                        });
    if (!seguro) {
        throw report::ReportError(fmt::format(
            "Identificador \"{}\" inválido para o nome do arquivo PDF.", identificador));
    }
    return identificador;
}

// Told to the clerk before printing: enough to find the field on the page.
std::string avisoCampoCortado(const std::string& chave, const report::ClippedField& cortado) {
    const std::string campo =
        cortado.object.empty()
            ? fmt::format("o texto na posição {:.0f} x {:.0f} mm", cortado.x, cortado.y)
            : fmt::format("o campo \"{}\"", cortado.object);
    return fmt::format(
        "O DACTE {}: {} (banda \"{}\", folha {}) não cabe no seu espaço e sairá cortado: "
        "\"{}\".",
        chave, campo, cortado.band, cortado.page, cortado.textStart);
}
}  // namespace

CTeDACTEFR::CTeDACTEFR(const platform::Clock& relogio, VisualizadorRelatorio* visualizador)
    : relogio_(relogio), visualizador_(visualizador) {}
CTeDACTEFR::~CTeDACTEFR() = default;
CTeDACTEFR::CTeDACTEFR(CTeDACTEFR&&) noexcept = default;

void CTeDACTEClass::ImprimirDACTE(const CTe*) {
    throw std::logic_error("Imprimir");
}
void CTeDACTEClass::ImprimirDACTEPDF(const CTe*) {
    throw std::logic_error("ImprimirPDF");
}
void CTeDACTEClass::ImprimirEVENTO(const DadosEvento&) {
    throw std::logic_error("Imprimir");
}
void CTeDACTEClass::ImprimirEVENTOPDF(const DadosEvento&) {
    throw std::logic_error("ImprimirPDF");
}
void CTeDACTEClass::ImprimirINUTILIZACAO(const DadosInutilizacao&) {
    throw std::logic_error("Imprimir");
}
void CTeDACTEClass::ImprimirINUTILIZACAOPDF(const DadosInutilizacao&) {
    throw std::logic_error("ImprimirPDF");
}

ParametrosDACTE CTeDACTEFR::parametros() const {
    ParametrosDACTE p;
    p.Logo = Logo;
    p.Sistema = Sistema;
    p.Usuario = Usuario;
    p.Site = Site;
    p.Email = Email;
    p.Fax = Fax;
    p.ProtocoloCTE = ProtocoloCTE;
    p.CTeCancelada = CTeCancelada;
    p.ExibirResumoCanhoto = ExibirResumoCanhoto;
    p.ImprimirDescPorc = ImprimirDescPorc;
    p.PosCanhoto = PosCanhoto;
    return p;
}

std::vector<const CTe*> CTeDACTEFR::documentos(const CTe* cte) const {
    if (cte != nullptr) {
        return {cte};
    }
    if (ComponenteCTe == nullptr) {
        report::loadTemplate(FastFile, "DACTE");  // a bad template is what the user hears of
        throw report::ReportError("Propriedade ComponenteCTe não assinalada.");
    }
    std::vector<const CTe*> lista;
    for (const cte::model::Conhecimento& conhecimento : *ComponenteCTe) {
        lista.push_back(&conhecimento.CTe);
    }
    return lista;
}

// The compact layout drops what it has no room for; such a document gets the full layout, the
// sibling file the user keeps beside the compact one, or the one the program carries.
std::string CTeDACTEFR::modeloCompleto() const {
    const std::filesystem::path irmao =
        std::filesystem::path(FastFile).parent_path() / kModeloCompleto;
    if (platform::fileExists(irmao.string())) {
        return irmao.string();
    }
    for (const ModeloEmbutido& modelo : modelosDACTE()) {
        if (modelo.nome == kModeloCompleto) {
            return std::string(modelo.texto);
        }
    }
    return {};
}

bool CTeDACTEFR::modeloCompacto() const {
    std::string nome = std::filesystem::path(FastFile).filename().string();
    std::transform(nome.begin(), nome.end(), nome.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return nome == "DACTE2VIAS_3_00.FR3";
}

report::PreparedReport CTeDACTEFR::preparar(const CTe& cte, ModelosDaImpressao& modelos) {
    if (ReaproveitarPaginas && documentoPreparado_ == &cte) {
        return paginasPreparadas_;
    }
    const report::DataSources dados = dadosDACTE(cte, parametros(), relogio_.now());
    const std::optional<std::string> excesso =
        modeloCompacto() ? excessoCompacto(cte) : std::nullopt;
    if (excesso) {
        avisos_.push_back(fmt::format(
            "O DACTE {} não cabe no modelo de duas vias ({}): foi impresso no modelo completo.",
            chaveDeAcesso(cte), *excesso));
        if (!completo_) {
            completo_ = std::make_unique<ModelosDaImpressao>(modeloCompleto());
        }
    }
    report::PreparedReport paginas =
        report::prepareReport((excesso ? *completo_ : modelos).para(dados), dados);
    for (const report::ClippedField& cortado : paginas.clipped) {
        avisos_.push_back(avisoCampoCortado(chaveDeAcesso(cte), cortado));
    }
    if (ReaproveitarPaginas) {
        documentoPreparado_ = &cte;
        paginasPreparadas_ = paginas;
    }
    return paginas;
}

report::PreparedReport CTeDACTEFR::GetPreparedReport(const CTe* cte) {
    avisos_.clear();  // each print tells its own documents' warnings
    report::PreparedReport relatorio;
    ModelosDaImpressao modelos(FastFile);
    for (const CTe* documento : documentos(cte)) {
        relatorio.append(preparar(*documento, modelos));
    }
    return relatorio;
}

report::PreparedReport CTeDACTEFR::GetPreparedReportEvento(const DadosEvento& evento) {
    report::Template modelo = report::loadTemplate(FastFileEvento, "EVENTO");
    if (evento.tipo == TipoEventoImpresso::CartaCorrecao) {
        for (const char* nome : {"JustTit", "JustDesc", "ShapeJust"}) {
            esconderSeExistir(modelo, nome);
        }
        zerarAlturaSeExistir(modelo, "ChildJustificativa");
    } else if (evento.tipo == TipoEventoImpresso::Cancelamento) {
        for (const char* nome : {"ChildCondUso", "ChildCorrecao", "DetailData1"}) {
            esconderSeExistir(modelo, nome);
        }
    }
    esconderSeExistir(modelo, "ChildRodoviarioLotacao");
    return report::prepareReport(modelo, dadosEvento(evento, relogio_.now()));
}

report::PreparedReport CTeDACTEFR::GetPreparedReportInutilizacao(
    const DadosInutilizacao& inutilizacao) {
    report::Template modelo = report::loadTemplate(FastFileInutilizacao, "INUTILIZAÇÃO");
    esconderSeExistir(modelo, "ChildRodoviarioLotacao");
    return report::prepareReport(modelo, dadosInutilizacao(inutilizacao, relogio_.now()));
}

std::string CTeDACTEFR::pastaPDF() const {
    std::string pasta =
        PathPDF.find_first_not_of(' ') == std::string::npos ? PastaPrograma + "pdf" : PathPDF;
    pasta = platform::normalizePath(pasta);
    if (!pasta.ends_with('/')) {
        pasta += '/';
    }
    return pasta;
}

void CTeDACTEFR::entregar(const report::PreparedReport& relatorio, const std::string& titulo) {
    if (MostrarPreview) {
        if (visualizador_ == nullptr) {
            throw report::ReportError("Visualização de impressão não disponível.");
        }
        visualizador_->mostrar(relatorio, titulo);
        return;
    }
    report::printReport(relatorio, Impressora, NumCopias, titulo);
}

void CTeDACTEFR::exportar(const report::PreparedReport& relatorio, const std::string& nomeArquivo,
                          const std::string& titulo) {
    const std::string pasta = pastaPDF();
    platform::createFolders(pasta);
    const std::string caminho = platform::resolvePath(pasta + nomeArquivo).string();
    const std::string autor = Sistema.empty() ? kCreditoPadrao : Sistema;
    report::exportPdf(relatorio, caminho, {titulo, titulo, titulo, autor, autor});
    arquivosGerados_.push_back(caminho);
}

void CTeDACTEFR::ImprimirDACTE(const CTe* cte) {
    ImprimirPaginas(GetPreparedReport(cte));
}

void CTeDACTEFR::ImprimirPaginas(const report::PreparedReport& paginas) {
    entregar(paginas, kTituloDACTE);
}

void CTeDACTEFR::ImprimirDACTEPDF(const CTe* cte) {
    arquivosGerados_.clear();
    ModelosDaImpressao modelos(FastFile);
    for (const CTe* documento : documentos(cte)) {
        const report::PreparedReport relatorio = preparar(*documento, modelos);
        exportar(relatorio, nomeArquivoSeguro(chaveDeAcesso(*documento)) + "-cte.pdf",
                 kTituloDACTE);
    }
}

void CTeDACTEFR::ImprimirEVENTO(const DadosEvento& evento) {
    entregar(GetPreparedReportEvento(evento), kTituloEvento);
}

void CTeDACTEFR::ImprimirEVENTOPDF(const DadosEvento& evento) {
    arquivosGerados_.clear();
    exportar(GetPreparedReportEvento(evento), nomeArquivoSeguro(evento.Id) + "-procEventoCTe.pdf",
             kTituloEvento);
}

void CTeDACTEFR::ImprimirINUTILIZACAO(const DadosInutilizacao& inutilizacao) {
    entregar(GetPreparedReportInutilizacao(inutilizacao), kTituloInutilizacao);
}

void CTeDACTEFR::ImprimirINUTILIZACAOPDF(const DadosInutilizacao& inutilizacao) {
    arquivosGerados_.clear();
    const report::PreparedReport relatorio = GetPreparedReportInutilizacao(inutilizacao);
    exportar(relatorio, nomeArquivoSeguro(inutilizacao.ID) + "-procInutCTe.pdf",
             kTituloInutilizacao);
}

}  // namespace dacte
