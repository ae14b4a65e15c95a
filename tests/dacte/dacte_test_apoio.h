#pragma once

// Renders DACTEs of the example documents with the templates the program carries, so the
// tests read them back as a user would: the PDF's text, its fields and a page image.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cte/model/cte.h"
#include "dacte/dacte_fr.h"
#include "dacte/modelos_dacte.h"
#include "dacte/pdf_oracle.h"
#include "report/page_image.h"
#include "report/pdf_export.h"
#include "support/cte_exemplos.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace dacte_teste {

// The processed road CT-e of the examples with the lists the DACTE tests read pinned here: one
// document of each kind carried, a paper and an electronic previous document of one issuer,
// one insurance line.
inline cte::model::CTe cteDeTeste() {
    using namespace cte::model;
    CTe cte = cte_exemplos::cteRodoviarioProcessado();
    InfDoc& documentos = cte.infCTeNorm.infDoc;
    documentos = InfDoc();
    InfNFCollectionItem& nf = documentos.infNF.Add();
    nf.serie = "1";
    nf.nDoc = "4471";
    documentos.infNFe.Add().chave = std::string(cte_exemplos::kChaveNFe1);
    documentos.infNFe.Add().chave = std::string(cte_exemplos::kChaveNFe2);
    InfOutrosCollectionItem& outro = documentos.infOutros.Add();
    outro.tpDoc = TipoDocumento::tdDeclaracao;
    outro.nDoc = "DCL-0042";
    cte.infCTeNorm.docAnt = DocAnt();
    EmiDocAntCollectionItem& emissor = cte.infCTeNorm.docAnt.emiDocAnt.Add();
    emissor.CNPJCPF = "61234570000130";
    emissor.IE = "244581332110";
    emissor.UF = "SP";
    emissor.xNome = "RODOVIÁRIO BANDEIRANTES TRANSPORTES LTDA";
    emissor.idDocAnt.Add().idDocAntEle.Add().chCTe = std::string(cte_exemplos::kChaveCTeAnterior);
    emissor.idDocAnt.Add().idDocAntPap.Add() = {.tpDoc = TipoDocumentoAnterior::daCTRC,
                                                .serie = "1",
                                                .subser = "",
                                                .nDoc = "55120",
                                                .dEmi = platform::encodeDateTime({2026, 11, 28})};
    cte.infCTeNorm.seg.Clear();
    cte.infCTeNorm.seg.Add() = {.respSeg = RspSeg::rsRemetente,
                                .xSeg = "PORTO SEGURO CIA DE SEGUROS GERAIS",
                                .nApol = "0531541234567",
                                .nAver = "0000000000001234",
                                .vCarga = cte::model::Currency()};
    return cte;
}

// The same before authorisation.
inline cte::model::CTe cteSemProtocolo() {
    cte::model::CTe cte = cteDeTeste();
    cte.procCTe = cte::model::ProcCTe();
    return cte;
}

inline std::string modeloEmbutido(std::string_view nome) {
    for (const dacte::ModeloEmbutido& modelo : dacte::modelosDACTE()) {
        if (modelo.nome == nome) {
            return std::string(modelo.texto);
        }
    }
    return {};
}

// Page images a person can look at: <build>/tests/artefatos/dacte/.
inline std::filesystem::path pastaArtefatos() {
    const std::filesystem::path pasta =
        std::filesystem::path(QV_BINARY_DIR) / "tests" / "artefatos" / "dacte";
    std::filesystem::create_directories(pasta);
    return pasta;
}

struct Impressao {
    report::PreparedReport paginas;
    std::string pdf;    // path of the written PDF
    std::string texto;  // pdftotext -raw: each text object whole, in the order it was drawn
};

// Renders one document with the named carried template into `pasta`.
inline Impressao imprimir(const cte::model::CTe& cte, std::string_view modelo,
                          const testing_support::PastaTemporaria& pasta,
                          const std::function<void(dacte::CTeDACTEFR&)>& ajustar = {}) {
    static const testing_support::RelogioManual relogio(
        platform::encodeDateTime({2026, 12, 14, 10, 20, 30}));
    dacte::CTeDACTEFR renderizador(relogio);
    renderizador.FastFile = (pasta.caminho() / std::string(modelo)).string();
    if (!std::filesystem::exists(renderizador.FastFile)) {
        testing_support::gravarArquivo(renderizador.FastFile, modeloEmbutido(modelo));
    }
    renderizador.Usuario = "OPERADOR";
    renderizador.Sistema = "QV Sistemas";
    if (ajustar) {
        ajustar(renderizador);
    }
    Impressao impressao;
    impressao.paginas = renderizador.GetPreparedReport(&cte);
    impressao.pdf = (pasta.caminho() / "dacte.pdf").string();
    report::exportPdf(impressao.paginas, impressao.pdf, {"t", "t", "t", "t", "t"});
    impressao.texto = report_oracle::run("/usr/bin/pdftotext", {"-raw", impressao.pdf, "-"});
    return impressao;
}

// The texts of `base` followed by those of `extra`.
inline std::vector<std::string> mais(std::vector<std::string> base,
                                     const std::vector<std::string>& extra) {
    base.insert(base.end(), extra.begin(), extra.end());
    return base;
}

// Text without the runs of blanks the layout puts between columns.
inline std::string semEspacos(const std::string& texto) {
    std::string resultado;
    for (char c : texto) {
        if (c != ' ' && c != '\n' && c != '\f') {
            resultado += c;
        }
    }
    return resultado;
}

}  // namespace dacte_teste
