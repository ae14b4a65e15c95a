// Writes the service value and the taxes of a CT-e.
#include "cte/model/enum_codes.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_text.h"

// Value of the service and taxes.

namespace cte::xml {

namespace {

using model::CSTIcms;
using model::Currency;

constexpr int kTamanhoValor = 15;
constexpr int kTamanhoAliquota = 5;

bool positivo(Currency valor) {
    return valor > Currency();
}

}  // namespace

void CTeW::gerarVPrest() {
    const model::VPrest& vPrest = cte_.vPrest;
    gerador.wGrupo("vPrest");
    campo(TipoCampo::tcDe2, "vTPrest", 1, kTamanhoValor, 1, vPrest.vTPrest,
          "Valor total da prestação do serviço");
    campo(TipoCampo::tcDe2, "vRec", 1, kTamanhoValor, 1, vPrest.vRec, "Valor a receber");
    for (const model::CompCollectionItem& componente : vPrest.Comp) {
        if (Aparar(componente.xNome).empty() || componente.vComp == Currency()) {
            continue;
        }
        gerador.wGrupo("Comp");
        campo(TipoCampo::tcStr, "xNome", 1, 15, 1, componente.xNome, "Nome do componente");
        campo(TipoCampo::tcDe2, "vComp", 1, kTamanhoValor, 1, componente.vComp,
              "Valor do componente");
        gerador.wGrupo("/Comp");
    }
    gerador.wGrupo("/vPrest");
}

void CTeW::gerarImp() {
    const model::Imp& imp = cte_.imp;
    gerador.wGrupo("imp");
    gerarICMS();
    campo(TipoCampo::tcDe2, "vTotTrib", 1, kTamanhoValor, 0, imp.vTotTrib,
          "Valor total dos tributos");
    campo(TipoCampo::tcStr, "infAdFisco", 1, 2000, 0, imp.infAdFisco,
          "Informações adicionais de interesse do Fisco");
    if (positivo(imp.ICMSUFFim.vBCUFFim)) {
        gerarICMSUFFim();
    }
    if (modeloOS()) {
        gerarInfTribFed();
    }
    if (versao400_ && !Aparar(imp.IBSCBS.CST).empty()) {
        gerarIBSCBS();
        campo(TipoCampo::tcDe2, "vTotDFe", 1, kTamanhoValor, 1, imp.vTotDFe,
              "Valor total do documento fiscal");
    }
    gerador.wGrupo("/imp");
}

void CTeW::gerarICMS() {
    const model::ICMS& icms = cte_.imp.ICMS;
    const auto cst = [this](CSTIcms valor) {
        campo(TipoCampo::tcStr, "CST", 2, 2, 1, std::string(model::enumToCode(valor)),
              "Classificação tributária do serviço");
    };
    const auto valor = [this](std::string_view tag, Currency quantia, std::string_view descricao,
                              int ocorrencias = 1) {
        campo(TipoCampo::tcDe2, tag, 1, kTamanhoValor, ocorrencias, quantia, descricao);
    };
    const auto aliquota = [this](std::string_view tag, Currency taxa, std::string_view descricao,
                                 int ocorrencias = 1) {
        campo(TipoCampo::tcDe2, tag, 1, kTamanhoAliquota, ocorrencias, taxa, descricao);
    };
    gerador.wGrupo("ICMS");
    switch (icms.SituTrib) {
        case CSTIcms::cst00:
            gerador.wGrupo("ICMS00");
            cst(icms.ICMS00.CST);
            valor("vBC", icms.ICMS00.vBC, "Valor da base de cálculo do ICMS");
            aliquota("pICMS", icms.ICMS00.pICMS, "Alíquota do ICMS");
            valor("vICMS", icms.ICMS00.vICMS, "Valor do ICMS");
            gerador.wGrupo("/ICMS00");
            break;
        case CSTIcms::cst20:
            gerador.wGrupo("ICMS20");
            cst(icms.ICMS20.CST);
            aliquota("pRedBC", icms.ICMS20.pRedBC, "Percentual de redução da base de cálculo");
            valor("vBC", icms.ICMS20.vBC, "Valor da base de cálculo do ICMS");
            aliquota("pICMS", icms.ICMS20.pICMS, "Alíquota do ICMS");
            valor("vICMS", icms.ICMS20.vICMS, "Valor do ICMS");
            gerador.wGrupo("/ICMS20");
            break;
        case CSTIcms::cst40:
        case CSTIcms::cst41:
        case CSTIcms::cst51:
            gerador.wGrupo("ICMS45");
            cst(icms.ICMS45.CST);
            gerador.wGrupo("/ICMS45");
            break;
        case CSTIcms::cst60:
            gerador.wGrupo("ICMS60");
            cst(icms.ICMS60.CST);
            valor("vBCSTRet", icms.ICMS60.vBCSTRet, "Valor da base de cálculo do ICMS retido");
            valor("vICMSSTRet", icms.ICMS60.vICMSSTRet, "Valor do ICMS retido");
            aliquota("pICMSSTRet", icms.ICMS60.pICMSSTRet, "Alíquota do ICMS retido");
            if (positivo(icms.ICMS60.vCred)) {
                valor("vCred", icms.ICMS60.vCred, "Valor do crédito outorgado/presumido");
            }
            gerador.wGrupo("/ICMS60");
            break;
        case CSTIcms::cst90:
            gerador.wGrupo("ICMS90");
            cst(icms.ICMS90.CST);
            if (positivo(icms.ICMS90.pRedBC)) {
                aliquota("pRedBC", icms.ICMS90.pRedBC, "Percentual de redução da base de cálculo");
            }
            valor("vBC", icms.ICMS90.vBC, "Valor da base de cálculo do ICMS");
            aliquota("pICMS", icms.ICMS90.pICMS, "Alíquota do ICMS");
            valor("vICMS", icms.ICMS90.vICMS, "Valor do ICMS");
            if (positivo(icms.ICMS90.vCred)) {
                valor("vCred", icms.ICMS90.vCred, "Valor do crédito outorgado/presumido");
            }
            gerador.wGrupo("/ICMS90");
            break;
        case CSTIcms::cstICMSOutraUF:
            gerador.wGrupo("ICMSOutraUF");
            cst(icms.ICMSOutraUF.CST);
            if (positivo(icms.ICMSOutraUF.pRedBCOutraUF)) {
                aliquota("pRedBCOutraUF", icms.ICMSOutraUF.pRedBCOutraUF,
                         "Percentual de redução da base de cálculo");
            }
            valor("vBCOutraUF", icms.ICMSOutraUF.vBCOutraUF, "Valor da base de cálculo do ICMS");
            aliquota("pICMSOutraUF", icms.ICMSOutraUF.pICMSOutraUF, "Alíquota do ICMS");
            valor("vICMSOutraUF", icms.ICMSOutraUF.vICMSOutraUF, "Valor do ICMS");
            gerador.wGrupo("/ICMSOutraUF");
            break;
        case CSTIcms::cstICMSSN:
            gerador.wGrupo("ICMSSN");
            cst(CSTIcms::cstICMSSN);
            campo(TipoCampo::tcInt, "indSN", 1, 1, 1, icms.ICMSSN.indSN,
                  "Indicador de contribuinte do Simples Nacional");
            gerador.wGrupo("/ICMSSN");
            break;
        default:
            break;
    }
    gerador.wGrupo("/ICMS");
}

// Written when the sharing has a base. The schema has no pICMSInterPart any more (the whole
// difference goes to the destination state), so that rate is neither written nor a condition.
void CTeW::gerarICMSUFFim() {
    const model::ICMSUFFim& fim = cte_.imp.ICMSUFFim;
    gerador.wGrupo("ICMSUFFim");
    campo(TipoCampo::tcDe2, "vBCUFFim", 1, kTamanhoValor, 1, fim.vBCUFFim,
          "Valor da base de cálculo do ICMS na UF de término");
    campo(TipoCampo::tcDe2, "pFCPUFFim", 1, kTamanhoAliquota, 1, fim.pFCPUFFim,
          "Percentual do Fundo de Combate à Pobreza na UF de término");
    campo(TipoCampo::tcDe2, "pICMSUFFim", 1, kTamanhoAliquota, 1, fim.pICMSUFFim,
          "Alíquota interna da UF de término");
    campo(TipoCampo::tcDe2, "pICMSInter", 1, kTamanhoAliquota, 1, fim.pICMSInter,
          "Alíquota interestadual");
    campo(TipoCampo::tcDe2, "vFCPUFFim", 1, kTamanhoValor, 1, fim.vFCPUFFim,
          "Valor do ICMS do Fundo de Combate à Pobreza na UF de término");
    campo(TipoCampo::tcDe2, "vICMSUFFim", 1, kTamanhoValor, 1, fim.vICMSUFFim,
          "Valor do ICMS de partilha para a UF de término");
    campo(TipoCampo::tcDe2, "vICMSUFIni", 1, kTamanhoValor, 1, fim.vICMSUFIni,
          "Valor do ICMS de partilha para a UF de início");
    gerador.wGrupo("/ICMSUFFim");
}

void CTeW::gerarInfTribFed() {
    const model::InfTribFed& federais = cte_.imp.infTribFed;
    const model::Toma& toma = cte_.toma;
    const bool tomadorEstrangeiro = toma.enderToma.cPais != 0 && toma.enderToma.cPais != 1058;
    const bool passageiros = cte_.ide.tpServ == model::TipoServico::tsTranspPessoas ||
                             cte_.ide.tpServ == model::TipoServico::tsExcessoBagagem;
    const bool exigeINSS =
        (DocumentoCNPJCPF(toma.CNPJCPF).size() == 14 || tomadorEstrangeiro) && passageiros;
    const bool algumPositivo = positivo(federais.vPIS) || positivo(federais.vCOFINS) ||
                               positivo(federais.vIR) || positivo(federais.vINSS) ||
                               positivo(federais.vCSLL);
    if (!algumPositivo && !exigeINSS) {
        return;
    }
    gerador.wGrupo("infTribFed");
    campo(TipoCampo::tcDe2, "vPIS", 1, kTamanhoValor, 0, federais.vPIS, "Valor do PIS");
    campo(TipoCampo::tcDe2, "vCOFINS", 1, kTamanhoValor, 0, federais.vCOFINS, "Valor do COFINS");
    campo(TipoCampo::tcDe2, "vIR", 1, kTamanhoValor, 0, federais.vIR, "Valor do Imposto de Renda");
    campo(TipoCampo::tcDe2, "vINSS", 1, kTamanhoValor, exigeINSS ? 1 : 0, federais.vINSS,
          "Valor do INSS");
    campo(TipoCampo::tcDe2, "vCSLL", 1, kTamanhoValor, 0, federais.vCSLL, "Valor do CSLL");
    gerador.wGrupo("/infTribFed");
}

}  // namespace cte::xml
