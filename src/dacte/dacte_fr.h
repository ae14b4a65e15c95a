#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cte/model/conhecimentos.h"
#include "dacte/dacte_dados.h"
#include "dacte/dacte_eventos.h"
#include "platform/date_time.h"
#include "report/prepared_report.h"
#include "report/report_template.h"

namespace dacte {

class ModelosDaImpressao;

enum class TipoDACTE { Retrato, Paisagem };
enum class TamanhoPapel { A4 };

// Shows a prepared report to the user (the preview window, or its console stand-in).
class VisualizadorRelatorio {
  public:
    virtual ~VisualizadorRelatorio() = default;
    virtual void mostrar(const report::PreparedReport& relatorio, const std::string& titulo) = 0;
};

// The settings of the DACTE renderer and its six print operations. This base only holds the
// settings: its operations raise "Imprimir" or "ImprimirPDF".
class CTeDACTEClass {
  public:
    virtual ~CTeDACTEClass() = default;

    // The CT-e component's document list, printed when an operation gets no document.
    cte::model::Conhecimentos* ComponenteCTe = nullptr;
    std::string Logo;
    std::string Sistema;
    std::string Usuario;
    std::string PathPDF;  // blank: the program folder's "pdf"
    bool UsarSeparadorPathPDF = false;
    std::string Impressora;
    bool ImprimirHoraSaida = false;
    std::string ImprimirHoraSaida_Hora;
    bool MostrarPreview = true;
    bool MostrarStatus = false;
    TipoDACTE Tipo = TipoDACTE::Paisagem;
    TamanhoPapel Papel = TamanhoPapel::A4;
    int NumCopias = 1;
    std::string Site;
    std::string Email;
    std::string Fax;
    std::string ProtocoloCTE;
    double MargemInferior = 0.8;  // centimetres
    double MargemSuperior = 0.8;
    double MargemEsquerda = 0.6;
    double MargemDireita = 0.51;
    bool ExpandirLogoMarca = true;
    bool CTeCancelada = false;
    bool ExibirResumoCanhoto = false;
    bool EPECEnviado = false;
    PosicaoCanhoto PosCanhoto = PosicaoCanhoto::Cabecalho;
    bool ImprimirDescPorc = false;

    // Without a document: every document of ComponenteCTe.
    virtual void ImprimirDACTE(const cte::model::CTe* cte = nullptr);
    virtual void ImprimirDACTEPDF(const cte::model::CTe* cte = nullptr);
    virtual void ImprimirEVENTO(const DadosEvento& evento);
    virtual void ImprimirEVENTOPDF(const DadosEvento& evento);
    virtual void ImprimirINUTILIZACAO(const DadosInutilizacao& inutilizacao);
    virtual void ImprimirINUTILIZACAOPDF(const DadosInutilizacao& inutilizacao);
};

// The renderer: loads the template (`FastFile`), fills the datasets from each document and
// prints, previews or exports the pages. Failures are report::ReportError with the user's text.
class CTeDACTEFR : public CTeDACTEClass {
  public:
    explicit CTeDACTEFR(const platform::Clock& relogio,
                        VisualizadorRelatorio* visualizador = nullptr);
    ~CTeDACTEFR() override;
    CTeDACTEFR(CTeDACTEFR&&) noexcept;

    std::string FastFile;
    std::string FastFileEvento;
    std::string FastFileInutilizacao;
    std::string PastaPrograma;  // where the blank PathPDF points ("pdf" under it)
    // Keeps the pages of the last document prepared and gives them again while the document is
    // the same object, so a preview and a PDF of one document are laid out once. Only for a
    // caller that does not change the document between the two.
    bool ReaproveitarPaginas = false;

    void ImprimirDACTE(const cte::model::CTe* cte = nullptr) override;
    void ImprimirDACTEPDF(const cte::model::CTe* cte = nullptr) override;
    void ImprimirEVENTO(const DadosEvento& evento) override;
    void ImprimirEVENTOPDF(const DadosEvento& evento) override;
    void ImprimirINUTILIZACAO(const DadosInutilizacao& inutilizacao) override;
    void ImprimirINUTILIZACAOPDF(const DadosInutilizacao& inutilizacao) override;

    // Prepared pages to the preview or the printer, as MostrarPreview says.
    void ImprimirPaginas(const report::PreparedReport& paginas);

    // The pages of the documents (one, or every one of the component's list), one after another.
    report::PreparedReport GetPreparedReport(const cte::model::CTe* cte = nullptr);
    report::PreparedReport GetPreparedReportEvento(const DadosEvento& evento);
    report::PreparedReport GetPreparedReportInutilizacao(const DadosInutilizacao& inutilizacao);

    // Folder the PDFs go to, with a trailing separator.
    std::string pastaPDF() const;
    // The files the last PDF operation wrote.
    const std::vector<std::string>& arquivosGerados() const { return arquivosGerados_; }
    // What the user should hear before the pages of the last GetPreparedReport are printed (a
    // document moved from the compact layout to the full one, a field cut), in order.
    const std::vector<std::string>& avisos() const { return avisos_; }

  private:
    std::vector<const cte::model::CTe*> documentos(const cte::model::CTe* cte) const;
    report::PreparedReport preparar(const cte::model::CTe& cte, ModelosDaImpressao& modelos);
    ParametrosDACTE parametros() const;
    bool modeloCompacto() const;
    std::string modeloCompleto() const;
    void entregar(const report::PreparedReport& relatorio, const std::string& titulo);
    void exportar(const report::PreparedReport& relatorio, const std::string& nomeArquivo,
                  const std::string& titulo);

    const platform::Clock& relogio_;
    VisualizadorRelatorio* visualizador_;
    std::vector<std::string> arquivosGerados_;
    std::vector<std::string> avisos_;
    std::unique_ptr<ModelosDaImpressao> completo_;
    const cte::model::CTe* documentoPreparado_ = nullptr;
    report::PreparedReport paginasPreparadas_;
};

}  // namespace dacte
