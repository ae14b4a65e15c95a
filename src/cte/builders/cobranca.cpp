// Fills a model 57 CT-e's invoice and instalments, optionally echoed in observations.
#include "cte/builders/cobranca.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/valores_linha.h"
#include "cte/builders/variante_valores_carga.h"
#include "platform/date_time.h"
#include "platform/number_format.h"
#include "platform/texto_campo.h"
#include "records/consultas_conhecimento.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

namespace cte::builders {

namespace {

constexpr const char* kFormatoValor = "##,###,##0.00";
// Number of VENCTOn and VALORn column pairs looked for, numbered from 1.
constexpr int kParesNFFAT = 20;

// Ignores case because column names may be spelled either way. The length is compared as well, so
// "VENCTO1" does not match "VENCTO10".
bool temColuna(const std::vector<std::string>& colunas, std::string_view nome) {
    return std::any_of(colunas.begin(), colunas.end(), [nome](const std::string& coluna) {
        return std::equal(coluna.begin(), coluna.end(), nome.begin(), nome.end(),
                          [](char a, char b) {
                              return std::toupper(static_cast<unsigned char>(a)) ==
                                     std::toupper(static_cast<unsigned char>(b));
                          });
    });
}

// fat from the first row and one dup per row; returns the instalment list for the observations.
std::string preencherFaturaEParcelas(db::ResultSet& parcelas, model::Cobr& cobr) {
    // Without rows the list stays empty and cobr is not touched.
    std::string lista;
    bool primeira = true;
    while (parcelas.next()) {
        // The invoice totals are taken once, from the first row; later rows add just their
        // instalment and a separator before it.
        if (primeira) {
            cobr.fat.nFat = textoCampo(parcelas, "NUMERO_NF");
            cobr.fat.vOrig = semArredondar(parcelas, "VR_NOTAFIS");
            cobr.fat.vDesc = semArredondar(parcelas, "VR_DESC");
            // The net value is computed, not read: 100.00 with a discount of 10.00 gives 90.00.
            cobr.fat.vLiq =
                model::Currency::fromDouble(parcelas.real("VR_NOTAFIS") - parcelas.real("VR_DESC"));
            primeira = false;
        } else {
            lista += " - ";
        }
        auto& duplicata = cobr.dup.Add();
        duplicata.nDup = textoCampo(parcelas, "NUMFAT");
        duplicata.dVenc = dataOuZero(parcelas, "VENCTO");
        duplicata.vDup = semArredondar(parcelas, "VALOR");
        lista += "No: " + platform::trim(duplicata.nDup) +
                 ", Venc: " + platform::formatDateTime("dd/mm/yy", duplicata.dVenc) +
                 ", Valor: " + platform::formatFloat(kFormatoValor, parcelas.real("VALOR"));
    }
    return lista;
}

}  // namespace

// Lists due dates and values from the numbered columns of the invoice row. A blank number or
// series, or no row, gives empty text, which the caller can append without effect.
std::string textoParcelasNota(db::Backend& banco, const std::string& numero,
                              const std::string& serie) {
    if (emBranco(numero) || emBranco(serie)) {
        return {};
    }
    try {
        auto nota = records::parcelasDaNota(banco, numero, serie);
        if (!nota->next()) {
            return {};
        }
        const std::vector<std::string> colunas = nota->columns();
        std::string texto = "\rVencimentos/Valores: ";
        for (int par = 1; par <= kParesNFFAT; ++par) {
            const std::string vencimento = fmt::format("VENCTO{}", par);
            // Absent columns are skipped before they are read, since a failed read would discard
            // the whole text. The loop goes on, so a gap in the numbering does not hide later
            // pairs.
            if (!temColuna(colunas, vencimento)) {
                continue;
            }
            if (nota->date(vencimento)) {
                texto += "Vencto: " +
                         platform::formatDateTime("dd/mm/yyyy", dataOuZero(*nota, vencimento)) +
                         " - ";
            }
            // Date and value are tested separately, so a value without a due date is still listed.
            const double valor = nota->real(fmt::format("VALOR{}", par));
            if (valor > 0) {
                texto += " Valor: " + platform::formatFloat(kFormatoValor, valor) + " / ";
            }
        }
        return texto;
    } catch (const std::exception&) {
        return {};  // the text is a courtesy: a reading failure must not stop the CT-e
    }
}

void preencherCobranca(ContextoConstrucao& contexto, model::CTe& cte) {
    auto parcelas = records::faturaEParcelas(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe);
    // The invoice and instalments are filled in any case; the test below concerns the observations
    // alone.
    const std::string lista = preencherFaturaEParcelas(*parcelas, cte.infCTeNorm.cobr);
    if (!varianteValoresCargaDe(contexto).textoParcelasNaObservacao ||
        platform::trim(contexto.OBS_CPG) != "S") {
        return;
    }
    std::string& observacao = cte.compl_.xObs;
    // Instalments already in the document take precedence; the numbered columns are consulted just
    // when there are none.
    if (cte.infCTeNorm.cobr.dup.Count() > 0) {
        // The separator is written just between two texts, so an empty observation does not begin
        // with a line break.
        if (!observacao.empty()) {
            observacao += '\r';
        }
        observacao += "Fatura/Duplicata:  " + lista;
        return;
    }
    const std::string texto =
        textoParcelasNota(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe);
    // When the fallback found nothing, no separator is added and the observation stays as it was.
    if (!observacao.empty() && !texto.empty()) {
        observacao += '\r';
    }
    observacao += texto;
}

}  // namespace cte::builders
