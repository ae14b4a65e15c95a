#pragma once

#include "cte/model/enum_codes.h"

#include <array>
#include <cstdint>

namespace cte::model {

// Form of emission.
enum class TipoEmissao : std::uint8_t {
    teNormal,
    teContingencia,
    teSCAN,
    teDPEC,
    teFSDA,
    teSVCAN,
    teSVCRS,
    teSVCSP,
    teOffLine
};
template <>
struct EnumCodes<TipoEmissao> {
    using enum TipoEmissao;
    static constexpr auto table = std::to_array<EnumCode<TipoEmissao>>({
        {teNormal, "1"},
        {teContingencia, "2"},
        {teSCAN, "3"},
        {teDPEC, "4"},
        {teFSDA, "5"},
        {teSVCAN, "6"},
        {teSVCRS, "7"},
        {teSVCSP, "8"},
        {teOffLine, "9"},
    });
};

// Environment of the tax authority.
enum class TipoAmbiente : std::uint8_t { taProducao, taHomologacao };
template <>
struct EnumCodes<TipoAmbiente> {
    using enum TipoAmbiente;
    static constexpr auto table = std::to_array<EnumCode<TipoAmbiente>>({
        {taProducao, "1"},
        {taHomologacao, "2"},
    });
};

// Print layout of the DACTE.
enum class TipoImpressao : std::uint8_t {
    tiSemGeracao,
    tiRetrato,
    tiPaisagem,
    tiSimplificado,
    tiNFCe,
    tiMsgEletronica
};
template <>
struct EnumCodes<TipoImpressao> {
    using enum TipoImpressao;
    static constexpr auto table = std::to_array<EnumCode<TipoImpressao>>({
        {tiSemGeracao, "0"},
        {tiRetrato, "1"},
        {tiPaisagem, "2"},
        {tiSimplificado, "3"},
        {tiNFCe, "4"},
        {tiMsgEletronica, "5"},
    });
};

// Who issued the document and with what.
enum class ProcessoEmissao : std::uint8_t {
    peAplicativoContribuinte,
    peAvulsaFisco,
    peAvulsaContribuinte,
    peContribuinteAplicativoFisco
};
template <>
struct EnumCodes<ProcessoEmissao> {
    using enum ProcessoEmissao;
    static constexpr auto table = std::to_array<EnumCode<ProcessoEmissao>>({
        {peAplicativoContribuinte, "0"},
        {peAvulsaFisco, "1"},
        {peAvulsaContribuinte, "2"},
        {peContribuinteAplicativoFisco, "3"},
    });
};

// Freight payment (older layout only).
enum class FormaPagamento : std::uint8_t { fpPago, fpAPagar, fpOutros };
template <>
struct EnumCodes<FormaPagamento> {
    using enum FormaPagamento;
    static constexpr auto table = std::to_array<EnumCode<FormaPagamento>>({
        {fpPago, "0"},
        {fpAPagar, "1"},
        {fpOutros, "2"},
    });
};

// Purpose of the document.
enum class TipoCTe : std::uint8_t { tcNormal, tcComplemento, tcAnulacao, tcSubstituto };
template <>
struct EnumCodes<TipoCTe> {
    using enum TipoCTe;
    static constexpr auto table = std::to_array<EnumCode<TipoCTe>>({
        {tcNormal, "0"},
        {tcComplemento, "1"},
        {tcAnulacao, "2"},
        {tcSubstituto, "3"},
    });
};

// Type of the service rendered.
enum class TipoServico : std::uint8_t {
    tsNormal,
    tsSubcontratacao,
    tsRedespacho,
    tsIntermediario,
    tsMultimodal,
    tsTranspPessoas,
    tsTranspValores,
    tsExcessoBagagem
};
template <>
struct EnumCodes<TipoServico> {
    using enum TipoServico;
    static constexpr auto table = std::to_array<EnumCode<TipoServico>>({
        {tsNormal, "0"},
        {tsSubcontratacao, "1"},
        {tsRedespacho, "2"},
        {tsIntermediario, "3"},
        {tsMultimodal, "4"},
        {tsTranspPessoas, "6"},
        {tsTranspValores, "7"},
        {tsExcessoBagagem, "8"},
    });
};

// Whether the receiver collects the goods.
enum class Retira : std::uint8_t { rtSim, rtNao };
template <>
struct EnumCodes<Retira> {
    using enum Retira;
    static constexpr auto table = std::to_array<EnumCode<Retira>>({
        {rtSim, "0"},
        {rtNao, "1"},
    });
};

// Which party takes the service.
enum class Tomador : std::uint8_t {
    tmRemetente,
    tmExpedidor,
    tmRecebedor,
    tmDestinatario,
    tmOutros
};
template <>
struct EnumCodes<Tomador> {
    using enum Tomador;
    static constexpr auto table = std::to_array<EnumCode<Tomador>>({
        {tmRemetente, "0"},
        {tmExpedidor, "1"},
        {tmRecebedor, "2"},
        {tmDestinatario, "3"},
        {tmOutros, "4"},
    });
};

// Tax status of the taker.
enum class IndIEDest : std::uint8_t { inContribuinte, inIsento, inNaoContribuinte };
template <>
struct EnumCodes<IndIEDest> {
    using enum IndIEDest;
    static constexpr auto table = std::to_array<EnumCode<IndIEDest>>({
        {inContribuinte, "1"},
        {inIsento, "2"},
        {inNaoContribuinte, "9"},
    });
};

// Yes/no flag; "yes" comes first, so flags that start at "no" say so.
enum class Indicador : std::uint8_t { tiSim, tiNao };
template <>
struct EnumCodes<Indicador> {
    using enum Indicador;
    static constexpr auto table = std::to_array<EnumCode<Indicador>>({
        {tiSim, "1"},
        {tiNao, "0"},
    });
};

// Mode of transport.
enum class Modal : std::uint8_t {
    mdRodoviario,
    mdAereo,
    mdAquaviario,
    mdFerroviario,
    mdDutoviario,
    mdMultimodal
};
template <>
struct EnumCodes<Modal> {
    using enum Modal;
    static constexpr auto table = std::to_array<EnumCode<Modal>>({
        {mdRodoviario, "01"},
        {mdAereo, "02"},
        {mdAquaviario, "03"},
        {mdFerroviario, "04"},
        {mdDutoviario, "05"},
        {mdMultimodal, "06"},
    });
};

// ICMS tax situation; it selects the one ICMS group that is written.
enum class CSTIcms : std::uint8_t {
    cst00,
    cst10,
    cst20,
    cst30,
    cst40,
    cst41,
    cst45,
    cst50,
    cst51,
    cst60,
    cst70,
    cst80,
    cst81,
    cst90,
    cstPart10,
    cstPart90,
    cstRep41,
    cstVazio,
    cstICMSOutraUF,
    cstICMSSN,
    cstRep60
};
template <>
struct EnumCodes<CSTIcms> {
    using enum CSTIcms;
    static constexpr auto table = std::to_array<EnumCode<CSTIcms>>({
        {cst00, "00"},    {cst10, "10"},  {cst20, "20"},          {cst30, "30"},
        {cst40, "40"},    {cst41, "41"},  {cst45, "45"},          {cst50, "50"},
        {cst51, "51"},    {cst60, "60"},  {cst70, "70"},          {cst80, "80"},
        {cst81, "81"},    {cst90, "90"},  {cstPart10, "10"},      {cstPart90, "90"},
        {cstRep41, "41"}, {cstVazio, ""}, {cstICMSOutraUF, "90"}, {cstICMSSN, "90"},
        {cstRep60, "60"},
    });
};

// Unit of a cargo quantity.
enum class UnidMed : std::uint8_t { uM3, uKG, uTON, uUNIDADE, uLITROS, uMMBTU };
template <>
struct EnumCodes<UnidMed> {
    using enum UnidMed;
    static constexpr auto table = std::to_array<EnumCode<UnidMed>>({
        {uM3, "00"},
        {uKG, "01"},
        {uTON, "02"},
        {uUNIDADE, "03"},
        {uLITROS, "04"},
        {uMMBTU, "05"},
    });
};

// Model of a paper invoice.
enum class ModeloNF : std::uint8_t { moNF011AAvulsa, moNFProdutor };
template <>
struct EnumCodes<ModeloNF> {
    using enum ModeloNF;
    static constexpr auto table = std::to_array<EnumCode<ModeloNF>>({
        {moNF011AAvulsa, "01"},
        {moNFProdutor, "04"},
    });
};

// Type of another document carried.
enum class TipoDocumento : std::uint8_t { tdDeclaracao, tdDutoviario, tdCFeSAT, tdNFCe, tdOutros };
template <>
struct EnumCodes<TipoDocumento> {
    using enum TipoDocumento;
    static constexpr auto table = std::to_array<EnumCode<TipoDocumento>>({
        {tdDeclaracao, "00"},
        {tdDutoviario, "10"},
        {tdCFeSAT, "59"},
        {tdNFCe, "65"},
        {tdOutros, "99"},
    });
};

// Type of a previous paper transport document.
enum class TipoDocumentoAnterior : std::uint8_t {
    daCTRC,
    daCTAC,
    daACT,
    daNF7,
    daNF27,
    daCAN,
    daCTMC,
    daATRE,
    daDTA,
    daCAI,
    daCCPI,
    daCA,
    daTIF,
    daBL,
    daOutros
};
template <>
struct EnumCodes<TipoDocumentoAnterior> {
    using enum TipoDocumentoAnterior;
    static constexpr auto table = std::to_array<EnumCode<TipoDocumentoAnterior>>({
        {daCTRC, "00"},
        {daCTAC, "01"},
        {daACT, "02"},
        {daNF7, "03"},
        {daNF27, "04"},
        {daCAN, "05"},
        {daCTMC, "06"},
        {daATRE, "07"},
        {daDTA, "08"},
        {daCAI, "09"},
        {daCCPI, "10"},
        {daCA, "11"},
        {daTIF, "12"},
        {daBL, "13"},
        {daOutros, "99"},
    });
};

// Who is responsible for the insurance.
enum class RspSeg : std::uint8_t {
    rsRemetente,
    rsExpedidor,
    rsRecebedor,
    rsDestinatario,
    rsEmitenteCTe,
    rsTomadorServico
};
template <>
struct EnumCodes<RspSeg> {
    using enum RspSeg;
    static constexpr auto table = std::to_array<EnumCode<RspSeg>>({
        {rsRemetente, "0"},
        {rsExpedidor, "1"},
        {rsRecebedor, "2"},
        {rsDestinatario, "3"},
        {rsEmitenteCTe, "4"},
        {rsTomadorServico, "5"},
    });
};

// Whether the load fills the vehicle.
enum class Lotacao : std::uint8_t { ltNao, ltSim };
template <>
struct EnumCodes<Lotacao> {
    using enum Lotacao;
    static constexpr auto table = std::to_array<EnumCode<Lotacao>>({
        {ltNao, "0"},
        {ltSim, "1"},
    });
};

// Own or third-party vehicle.
enum class TipoPropriedade : std::uint8_t { tpProprio, tpTerceiro };
template <>
struct EnumCodes<TipoPropriedade> {
    using enum TipoPropriedade;
    static constexpr auto table = std::to_array<EnumCode<TipoPropriedade>>({
        {tpProprio, "P"},
        {tpTerceiro, "T"},
    });
};

// Traction unit or trailer.
enum class TipoVeiculo : std::uint8_t { tvTracao, tvReboque };
template <>
struct EnumCodes<TipoVeiculo> {
    using enum TipoVeiculo;
    static constexpr auto table = std::to_array<EnumCode<TipoVeiculo>>({
        {tvTracao, "0"},
        {tvReboque, "1"},
    });
};

// Wheel arrangement of a vehicle.
enum class TipoRodado : std::uint8_t {
    trNaoAplicavel,
    trTruck,
    trToco,
    trCavaloMecanico,
    trVAN,
    trUtilitario,
    trOutros
};
template <>
struct EnumCodes<TipoRodado> {
    using enum TipoRodado;
    static constexpr auto table = std::to_array<EnumCode<TipoRodado>>({
        {trNaoAplicavel, "00"},
        {trTruck, "01"},
        {trToco, "02"},
        {trCavaloMecanico, "03"},
        {trVAN, "04"},
        {trUtilitario, "05"},
        {trOutros, "06"},
    });
};

// Body type of a vehicle.
enum class TipoCarroceria : std::uint8_t {
    tcNaoAplicavel,
    tcAberta,
    tcFechada,
    tcGraneleira,
    tcPortaContainer,
    tcSider
};
template <>
struct EnumCodes<TipoCarroceria> {
    using enum TipoCarroceria;
    static constexpr auto table = std::to_array<EnumCode<TipoCarroceria>>({
        {tcNaoAplicavel, "00"},
        {tcAberta, "01"},
        {tcFechada, "02"},
        {tcGraneleira, "03"},
        {tcPortaContainer, "04"},
        {tcSider, "05"},
    });
};

// Kind of the vehicle's owner.
enum class TipoProp : std::uint8_t { tpTACAgregado, tpTACIndependente, tpOutros };
template <>
struct EnumCodes<TipoProp> {
    using enum TipoProp;
    static constexpr auto table = std::to_array<EnumCode<TipoProp>>({
        {tpTACAgregado, "0"},
        {tpTACIndependente, "1"},
        {tpOutros, "2"},
    });
};

// Kind of the delivery date.
enum class TipoDataPeriodo : std::uint8_t {
    tdSemData,
    tdNaData,
    tdAteData,
    tdApartirData,
    tdNoPeriodo,
    tdNaoInformado
};
template <>
struct EnumCodes<TipoDataPeriodo> {
    using enum TipoDataPeriodo;
    static constexpr auto table = std::to_array<EnumCode<TipoDataPeriodo>>({
        {tdSemData, "0"},
        {tdNaData, "1"},
        {tdAteData, "2"},
        {tdApartirData, "3"},
        {tdNoPeriodo, "4"},
        {tdNaoInformado, "N"},
    });
};

// Kind of the delivery time.
enum class TipoHorarioIntervalo : std::uint8_t {
    thSemHorario,
    thNoHorario,
    thAteHorario,
    thApartirHorario,
    thNoIntervalo,
    thNaoInformado
};
template <>
struct EnumCodes<TipoHorarioIntervalo> {
    using enum TipoHorarioIntervalo;
    static constexpr auto table = std::to_array<EnumCode<TipoHorarioIntervalo>>({
        {thSemHorario, "0"},
        {thNoHorario, "1"},
        {thAteHorario, "2"},
        {thApartirHorario, "3"},
        {thNoIntervalo, "4"},
        {thNaoInformado, "N"},
    });
};

}  // namespace cte::model
