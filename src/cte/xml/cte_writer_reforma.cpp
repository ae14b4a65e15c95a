// Writes the groups layout 4.00 adds to a CT-e: the IBS and CBS of the tax reform.
#include "cte/xml/cte_writer.h"
#include "cte/xml/xml_generator.h"
#include "cte/xml/xml_text.h"

namespace cte::xml {

namespace {

constexpr int kTamanhoValor = 15;
constexpr int kTamanhoAliquota = 8;

// Exempt and immune services carry the codes alone, without base or rates.
bool semTributacao(std::string_view cst) {
    return cst == "400" || cst == "410";
}

}  // namespace

void CTeW::gerarIBSCBS() {
    const model::IBSCBS& tributo = cte_.imp.IBSCBS;
    const auto valor = [this](std::string_view tag, model::Currency quantia,
                              std::string_view descricao) {
        campo(TipoCampo::tcDe2, tag, 1, kTamanhoValor, 1, quantia, descricao);
    };
    // Two decimals unless the setting gave more (the layout takes up to four).
    const auto aliquota = [this](std::string_view tag, model::Currency taxa,
                                 std::string_view descricao) {
        const bool centesimos = taxa.units() % 100 == 0;
        campo(centesimos ? TipoCampo::tcDe2 : TipoCampo::tcDe4, tag, 1, kTamanhoAliquota, 1, taxa,
              descricao);
    };
    // g<nome> holding p<nome> and v<nome>.
    const auto parcela = [&](std::string_view nome, model::Currency taxa, model::Currency quantia,
                             std::string_view descricao) {
        const std::string tag(nome);
        gerador.wGrupo("g" + tag);
        aliquota("p" + tag, taxa, "Alíquota " + std::string(descricao));
        valor("v" + tag, quantia, "Valor " + std::string(descricao));
        gerador.wGrupo("/g" + tag);
    };
    gerador.wGrupo("IBSCBS");
    campo(TipoCampo::tcStr, "CST", 3, 3, 1, tributo.CST, "Situação tributária do IBS/CBS");
    campo(TipoCampo::tcStr, "cClassTrib", 6, 6, 1, tributo.cClassTrib,
          "Classificação tributária do IBS/CBS");
    if (!semTributacao(Aparar(tributo.CST))) {
        gerador.wGrupo("gIBSCBS");
        valor("vBC", tributo.vBC, "Base de cálculo do IBS/CBS");
        parcela("IBSUF", tributo.pIBSUF, tributo.vIBSUF, "do IBS da UF");
        parcela("IBSMun", tributo.pIBSMun, tributo.vIBSMun, "do IBS do município");
        valor("vIBS", tributo.vIBS, "Valor do IBS");
        parcela("CBS", tributo.pCBS, tributo.vCBS, "da CBS");
        gerador.wGrupo("/gIBSCBS");
    }
    gerador.wGrupo("/IBSCBS");
}

void CTeW::conferirTipoCTe400() {
    if (cte_.ide.tpCTe == model::TipoCTe::tcAnulacao) {
        gerador.wAlerta("#tpCTe", "tpCTe", "CT-e de anulação não existe no leiaute 4.00",
                        "Tipo do CT-e");
    }
}

}  // namespace cte::xml
