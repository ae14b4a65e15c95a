// Fills the service value, its components and the taxes of a model 57 CT-e.
#include "cte/builders/valores_impostos.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/valores_linha.h"
#include "cte/builders/variante_valores_carga.h"
#include "platform/number_format.h"
#include "platform/texto_campo.h"

#include <cmath>
#include <string_view>

namespace cte::builders {

namespace {

using model::Currency;

// Name of the freight-rate component by the rate type.
std::string_view nomeComponenteFrete(std::string_view tipoFrete) {
    switch (inteiroOpcional(tipoFrete).value_or(0)) {
        case 1:
        case 3:
            return "Frete Valor/TN";
        case 2:
            return "Frete Valor/KG";
        case 4:
            return "Frete Valor/M3";
        case 5:
            return "Frete Valor/LT";
        case 6:
            return "Frete Valor";
        default:
            return "";
    }
}

void acrescentarComponente(model::VPrest& vPrest, std::string_view nome, Currency valor) {
    auto& componente = vPrest.Comp.Add();
    componente.xNome = nome;
    componente.vComp = valor;
}

// Written as ICMS00 with zeros (or a group the model lacks) it would declare a tax the bill does
// not hold; a Simples Nacional company's document carries no CST, so only the others stop.
void recusarSemGrupo(ContextoConstrucao& contexto, const std::string& cst, bool modeloOS) {
    if (simplesNacional(contexto.empresa)) {
        return;
    }
    avisarEAbandonar(contexto, tituloAviso(41),
                     "\r\n O CST " + cst +
                         " do Conhecimento de Transporte não tem grupo de ICMS no " +
                         (modeloOS ? "CT-e OS (use 00, 20, 40, 41, 51 ou 90)"
                                   : "CT-e (use 00, 20, 40, 41, 51, 60 ou 90)") +
                         ". Favor corrigir o CST na aba F2!");
}

}  // namespace

void preencherValorPrestacao(const db::ResultSet& linha, model::VPrest& vPrest) {
    vPrest.vTPrest = arredondado(linha, "VR_PRESTA");
    vPrest.vRec = Currency::roundedToCents(linha.real("VR_PRESTA") - linha.real("VR_ADIANT"));

    const std::string tipoFrete = platform::trim(linha.text("tp_fre_vr"));
    if (tipoFrete != "3") {
        acrescentarComponente(vPrest, nomeComponenteFrete(tipoFrete),
                              arredondado(linha, "VR_FRETE"));
        acrescentarComponente(vPrest, "Valor do Frete", arredondado(linha, "FRETE_PESO"));
    }
    struct Opcional {
        std::string_view coluna;
        std::string_view nome;
    };
    static constexpr Opcional opcionais[] = {{"PEDAGIO", "Pedagio"},
                                             {"SEC_CAT", "Sec/Cat"},
                                             {"OUTROS", "Outros"},
                                             {"DESPACHO", "Despacho"},
                                             {"VR_ADIANT", "Adiantamento"}};
    for (const auto& [coluna, nome] : opcionais) {
        if (linha.real(coluna) > 0) {
            acrescentarComponente(vPrest, nome, arredondado(linha, coluna));
        }
    }
}

namespace {

void preencherICMSDoModelo(ContextoConstrucao& contexto, model::ICMS& icms, bool modeloOS) {
    using model::CSTIcms;
    const db::ResultSet& linha = contexto.linha;
    const std::string cst = platform::trim(linha.text("CST_ICMS"));
    if (emBranco(cst)) {
        avisarEAbandonar(contexto, tituloAviso(41),
                         "\r\n Favor informar o CST do Conhecimento de Transporte na aba F2!");
    }
    switch (inteiroObrigatorio(cst, "CST_ICMS")) {
        case 0:
            icms.SituTrib = CSTIcms::cst00;
            icms.ICMS00.CST = CSTIcms::cst00;
            icms.ICMS00.vBC = arredondado(linha, "BASE_ICMS");
            icms.ICMS00.pICMS = arredondado(linha, "ALIQ_ICMS");
            icms.ICMS00.vICMS = arredondado(linha, "VR_ICMS");
            break;
        case 20:
            icms.SituTrib = CSTIcms::cst20;
            icms.ICMS20.CST = CSTIcms::cst20;
            icms.ICMS20.pRedBC = arredondado(linha, "REDBC_ICMS");
            icms.ICMS20.vBC = arredondado(linha, "BASE_ICMS");
            icms.ICMS20.pICMS = arredondado(linha, "ALIQ_ICMS");
            icms.ICMS20.vICMS = arredondado(linha, "VR_ICMS");
            break;
        case 40:
            icms.SituTrib = CSTIcms::cst40;
            icms.ICMS45.CST = CSTIcms::cst40;
            break;
        case 41:
            icms.SituTrib = CSTIcms::cst41;
            icms.ICMS45.CST = CSTIcms::cst41;
            break;
        case 51:
            icms.SituTrib = CSTIcms::cst51;
            icms.ICMS45.CST = CSTIcms::cst51;
            break;
        case 60:
            if (modeloOS) {
                recusarSemGrupo(contexto, cst, modeloOS);
                break;
            }
            icms.SituTrib = CSTIcms::cst60;
            icms.ICMS60.CST = CSTIcms::cst60;
            icms.ICMS60.vBCSTRet = arredondado(linha, "BC_ICMSST");
            icms.ICMS60.pICMSSTRet = arredondado(linha, "ALQBC_ST");
            icms.ICMS60.vICMSSTRet = arredondado(linha, "VR_ICMSST");
            break;
        case 90:
            icms.SituTrib = CSTIcms::cst90;
            icms.ICMS90.CST = CSTIcms::cst90;
            icms.ICMS90.pRedBC = arredondado(linha, "REDBC_ICMS");
            icms.ICMS90.vBC = arredondado(linha, "BASE_ICMS");
            icms.ICMS90.pICMS = arredondado(linha, "ALIQ_ICMS");
            icms.ICMS90.vICMS = arredondado(linha, "VR_ICMS");
            break;
        default:
            recusarSemGrupo(contexto, cst, modeloOS);
            break;
    }
    if (simplesNacional(contexto.empresa)) {
        icms.SituTrib = CSTIcms::cstICMSSN;
        icms.ICMSSN.indSN = 1;
    }
}

}  // namespace

void preencherICMS(ContextoConstrucao& contexto, model::ICMS& icms) {
    preencherICMSDoModelo(contexto, icms, false);
}

void preencherICMSOS(ContextoConstrucao& contexto, model::ICMS& icms) {
    preencherICMSDoModelo(contexto, icms, true);
}

void preencherPartilhaConsumidorFinal(const db::ResultSet& linha, model::ICMSUFFim& partilha) {
    if (platform::trim(linha.text("CONS_FIN")) != "S") {
        return;
    }
    partilha.vBCUFFim = semArredondar(linha, "BCUFDEST");
    partilha.pFCPUFFim = semArredondar(linha, "PFCPUFDEST");
    partilha.pICMSUFFim = semArredondar(linha, "AICMSUFDES");
    partilha.pICMSInter = semArredondar(linha, "AICMSINTER");
    partilha.pICMSInterPart = semArredondar(linha, "PICMSIPART");
    partilha.vFCPUFFim = semArredondar(linha, "VFCPUFDEST");
    partilha.vICMSUFFim = semArredondar(linha, "ICMSUFDEST");
    partilha.vICMSUFIni = semArredondar(linha, "ICMSUFREME");
}

std::string textoDiferencialAliquota(const db::ResultSet& linha, const model::ICMSUFFim& partilha) {
    if (partilha.vBCUFFim <= Currency()) {
        return {};
    }
    const double diferenca = std::fabs(linha.real("AICMSUFDES") - linha.real("AICMSINTER"));
    return "Diferencial de alíquota ( " + platform::formatFloat("#0.00", diferenca) +
           "% ): Valor ICMS Destinatário R$ " +
           platform::formatFloat("#0.00", linha.real("ICMSUFDEST")) +
           " - Valor ICMS Remetente R$ " +
           platform::formatFloat("#0.00", linha.real("ICMSUFREME")) + " - " +
           "Adicional de alíquota - Fundo de Erradicação da Miséria: R$ " +
           platform::formatFloat("#0.00", linha.real("VFCPUFDEST"));
}

void preencherTributosAproximados(const ContextoConstrucao& contexto, model::CTe& cte) {
    const double aliquota = contexto.empresa.AliquotaIBPT;
    cte.imp.vTotTrib = Currency::roundedToCents(cte.vPrest.vTPrest.toDouble() * aliquota / 100);
    if (varianteValoresCargaDe(contexto).transparenciaCampoUnico) {
        cte.compl_.ObsCont.Clear();
    }
    if (cte.imp.vTotTrib == Currency()) {
        return;
    }
    auto& campo = cte.compl_.ObsCont.Add();
    campo.xCampo = "Lei da Transparencia";
    campo.xTexto =
        "O valor aproximado de tributos incidentes sobre o preço deste servico e de R$ " +
        platform::formatFloat("##0.00", cte.imp.vTotTrib.toDouble()) + " (" +
        platform::formatFloat("#0.00", aliquota) + "%) " + "Fonte: IBPT";
}

void preencherValoresEImpostos(ContextoConstrucao& contexto, model::CTe& cte) {
    preencherValorPrestacao(contexto.linha, cte.vPrest);
    preencherICMS(contexto, cte.imp.ICMS);
    if (varianteValoresCargaDe(contexto).partilhaConsumidorFinal) {
        preencherPartilhaConsumidorFinal(contexto.linha, cte.imp.ICMSUFFim);
        cte.imp.infAdFisco = textoDiferencialAliquota(contexto.linha, cte.imp.ICMSUFFim);
    }
    preencherTributosAproximados(contexto, cte);
}

}  // namespace cte::builders
