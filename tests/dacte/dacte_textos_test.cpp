// The DACTE's formatted texts: numbers, keys, documents, watermarks, protocol box.
#include <gtest/gtest.h>

#include <string>

#include "dacte/dacte_textos.h"
#include "platform/date_time.h"

namespace dacte {
namespace {

using namespace cte::model;

TEST(DacteTextos, NumeroEChaveFormatados) {
    EXPECT_EQ(formatarNumeroCTe(1234), "000.001.234");
    EXPECT_EQ(formatarNumeroCTe(999999999), "999.999.999");
    EXPECT_EQ(formatarEmGruposDeQuatro("35261223456789000195570010000001011246813574"),
              "3526 1223 4567 8900 0195 5700 1000 0001 0112 4681 3574");
    EXPECT_EQ(formatarEmGruposDeQuatro("123456"), "1234 56");
}

TEST(DacteTextos, CnpjCpfCepEFone) {
    struct Caso {
        std::string entrada, esperado;
    };
    const Caso documentos[] = {
        {"43215678000102", "43.215.678/0001-02"},
        {"123456789012", "00.123.456/7890-12"},  // 12 digits already take the CNPJ mask
        {"12345678909", "123.456.789-09"},
        {"43.215.678/0001-02", "43.215.678/0001-02"},  // punctuated text is left as it is
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},      // an alphanumeric CNPJ, letters in place
        {"12abc34501de35", "12.ABC.345/01DE-35"},
        {"12.ABC.345/01DE-35", "12.ABC.345/01DE-35"},
        {"", ""},
    };
    for (const Caso& caso : documentos) {
        EXPECT_EQ(formatarCNPJCPF(caso.entrada), caso.esperado) << caso.entrada;
    }
    EXPECT_EQ(formatarCEP(1310200), "01310-200");
    EXPECT_EQ(formatarCEP(0), "");
    EXPECT_EQ(formatarFone("1132874500"), "(11)3287-4500");
    EXPECT_EQ(formatarFone("11932874500"), "(11)93287-4500");
    EXPECT_EQ(formatarFone("(19) 3251-4400"), "(19) 3251-4400");
}

TEST(DacteTextos, LinhasDosDocumentosNaColunaCerta) {
    EXPECT_EQ(linhaNotaFiscal("43215678000102", "1", "4471"),
              "NF" + std::string(14, ' ') + "43.215.678/0001-02" + std::string(30, ' ') +
                  "1  /  00000000000000004471");
    EXPECT_EQ(linhaNFe("35261243215678000102550010000045121104578212"),
              "NF-e 000004512      35261243215678000102550010000045121104578212");
    // The kind is padded by characters, so an accented kind keeps the column.
    EXPECT_EQ(
        linhaOutroDocumento(TipoDocumento::tdDeclaracao, "12345678909", "DCL-1"),
        "Declaração" + std::string(10, ' ') + "123.456.789-09" + std::string(40, ' ') + "DCL-1");
    EXPECT_EQ(linhaOutroDocumento(TipoDocumento::tdNFCe, "", "7").substr(0, 21),
              "NFC-e" + std::string(15, ' ') + " ");
}

TEST(DacteTextos, NomesDosCodigos) {
    EXPECT_EQ(textoFormaPagamento(FormaPagamento::fpAPagar), "A Pagar");
    EXPECT_EQ(textoTipoCTe(TipoCTe::tcAnulacao), "Anulação");
    EXPECT_EQ(textoTipoCTeCabecalho(TipoCTe::tcComplemento), "Complemento de Valores");
    EXPECT_EQ(textoTipoServico(TipoServico::tsMultimodal), "Vinc. a Multimodal");
    EXPECT_EQ(textoTipoServico(TipoServico::tsExcessoBagagem), "Excesso de Bagagem");
    EXPECT_EQ(textoTomador(Tomador::tmDestinatario), "Destinatário");
    EXPECT_EQ(textoTomador(Tomador::tmOutros), "Outros");
    EXPECT_EQ(textoModal(Modal::mdMultimodal), "MULTMODAL");
    EXPECT_EQ(situacaoTributaria(CSTIcms::cst00), "00 - TRIBUTAÇÃO NORMAL DO ICMS");
    EXPECT_EQ(situacaoTributaria(CSTIcms::cstICMSSN), "90 - SIMPLES NACIONAL");
    EXPECT_EQ(situacaoTributaria(CSTIcms::cstVazio), "");
}

TEST(DacteTextos, ObservacoesComAFraseDaContingencia) {
    const std::string epec =
        "DACTE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA "
        "RECEITA FEDERAL DO BRASIL";
    const std::string papel =
        "DACTE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS";
    struct Caso {
        std::string obs;
        TipoEmissao tpEmis;
        std::string esperado;
    };
    const Caso casos[] = {
        {"A;B", TipoEmissao::teNormal, "A\nB"},
        {"A", TipoEmissao::teSVCRS, "A"},
        {"", TipoEmissao::teDPEC, epec},
        {"Doca 4", TipoEmissao::teDPEC, "Doca 4\n" + epec},
        {"Doca 4", TipoEmissao::teFSDA, "Doca 4\n" + papel},
        {"", TipoEmissao::teContingencia, papel},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(observacoes(caso.obs, caso.tpEmis), caso.esperado) << caso.obs;
    }
}

TEST(DacteTextos, DocumentosNaPrimeiraPagina) {
    struct Caso {
        Modal modal;
        TipoCTe tipo;
        TipoServico servico;
        int anteriores;
        int esperado;
    };
    const Caso casos[] = {
        {Modal::mdRodoviario, TipoCTe::tcNormal, TipoServico::tsNormal, 0, 28},
        {Modal::mdMultimodal, TipoCTe::tcComplemento, TipoServico::tsRedespacho, 3, 28},
        {Modal::mdRodoviario, TipoCTe::tcComplemento, TipoServico::tsNormal, 0, 8},
        {Modal::mdAereo, TipoCTe::tcAnulacao, TipoServico::tsNormal, 0, 8},
        {Modal::mdAereo, TipoCTe::tcNormal, TipoServico::tsNormal, 0, 20},
        {Modal::mdAquaviario, TipoCTe::tcNormal, TipoServico::tsRedespacho, 2, 24},
        {Modal::mdRodoviario, TipoCTe::tcNormal, TipoServico::tsRedespacho, 1, 22},
        {Modal::mdRodoviario, TipoCTe::tcSubstituto, TipoServico::tsSubcontratacao, 4, 16},
        {Modal::mdRodoviario, TipoCTe::tcNormal, TipoServico::tsRedespacho, 0, 22},
        {Modal::mdRodoviario, TipoCTe::tcNormal, TipoServico::tsRedespacho, 40, 0},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(
            maximoDocumentosPrimeiraPagina(caso.modal, caso.tipo, caso.servico, caso.anteriores),
            caso.esperado)
            << static_cast<int>(caso.modal) << "/" << static_cast<int>(caso.tipo) << "/"
            << caso.anteriores;
    }
}

const platform::TDateTime kRecebimento = platform::encodeDateTime({2026, 12, 10, 14, 31, 3});

SituacaoDocumento situacao(int modelo, TipoAmbiente ambiente, TipoEmissao emissao, int cStat,
                           std::string nProt, std::string informado = "", bool cancelada = false) {
    SituacaoDocumento s;
    s.modelo = modelo;
    s.tpAmb = ambiente;
    s.tpEmis = emissao;
    s.cStat = cStat;
    s.nProt = std::move(nProt);
    s.dhRecbto = s.nProt.empty() ? 0 : kRecebimento;
    s.protocoloInformado = std::move(informado);
    s.canceladaInformada = cancelada;
    s.chaveContingencia = "351234567890001950000000000185000101";
    return s;
}

TEST(DacteTextos, MarcaDaguaDeCadaAmbienteESituacao) {
    const auto P = TipoAmbiente::taProducao;
    const auto H = TipoAmbiente::taHomologacao;
    struct Caso {
        SituacaoDocumento s;
        std::string esperado;
    };
    const Caso casos[] = {
        {situacao(57, H, TipoEmissao::teNormal, 100, "135"), "CT-e sem Valor Fiscal - HOMOLOGAÇÃO"},
        {situacao(67, H, TipoEmissao::teFSDA, 0, ""), "CT-e OS sem Valor Fiscal - HOMOLOGAÇÃO"},
        {situacao(57, P, TipoEmissao::teFSDA, 0, ""), ""},
        {situacao(57, P, TipoEmissao::teContingencia, 0, ""), ""},
        {situacao(57, P, TipoEmissao::teNormal, 0, ""), "CT-e sem Autorização de Uso da SEFAZ"},
        {situacao(67, P, TipoEmissao::teDPEC, 0, ""), "CT-e OS sem Autorização de Uso da SEFAZ"},
        {situacao(57, P, TipoEmissao::teNormal, 0, "", "135 10/12/2026"), ""},
        {situacao(57, P, TipoEmissao::teNormal, 100, "135"), ""},
        {situacao(57, P, TipoEmissao::teNormal, 101, "135"), "CT-e Cancelado"},
        {situacao(57, P, TipoEmissao::teNormal, 100, "135", "", true), "CT-e Cancelado"},
        {situacao(67, P, TipoEmissao::teNormal, 101, "135"), "CT-e OS Cancelado"},
        // Cancelled but never authorised in the document: the missing protocol wins.
        {situacao(57, P, TipoEmissao::teNormal, 0, "", "", true),
         "CT-e sem Autorização de Uso da SEFAZ"},
    };
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        EXPECT_EQ(marcaDagua(casos[i].s), casos[i].esperado) << "caso " << i;
    }
}

TEST(DacteTextos, QuadroDoProtocoloDeCadaSituacao) {
    const auto P = TipoAmbiente::taProducao;
    const std::string chaveEmGrupos = "3512 3456 7890 0019 5000 0000 0001 8500 0101";
    struct Caso {
        SituacaoDocumento s;
        QuadroProtocolo esperado;
    };
    const Caso casos[] = {
        {situacao(57, P, TipoEmissao::teFSDA, 0, ""),
         {"351234567890001950000000000185000101", "DADOS DO CT-E", chaveEmGrupos}},
        {situacao(67, P, TipoEmissao::teContingencia, 0, ""),
         {"351234567890001950000000000185000101", "DADOS DO CT-E OS", chaveEmGrupos}},
        {situacao(57, P, TipoEmissao::teDPEC, 0, ""),
         {"351234567890001950000000000185000101", "NÚMERO DE REGISTRO DPEC", ""}},
        {situacao(57, P, TipoEmissao::teSVCRS, 0, "135"),
         {"351234567890001950000000000185000101", "PROTOCOLO DE AUTORIZAÇÃO DE USO",
          "135 10/12/2026 14:31:03"}},
        {situacao(57, P, TipoEmissao::teSVCSP, 0, ""),
         {"351234567890001950000000000185000101", "PROTOCOLO DE AUTORIZAÇÃO DE USO", ""}},
        // Authorised: the contingency key is no longer shown.
        {situacao(57, P, TipoEmissao::teFSDA, 100, "135"),
         {"", "PROTOCOLO DE AUTORIZAÇÃO DE USO", "135 10/12/2026 14:31:03"}},
        {situacao(57, P, TipoEmissao::teNormal, 100, "135"),
         {"", "PROTOCOLO DE AUTORIZAÇÃO DE USO", "135 10/12/2026 14:31:03"}},
        {situacao(57, P, TipoEmissao::teSCAN, 0, "", "999 01/01/2027"),
         {"", "PROTOCOLO DE AUTORIZAÇÃO DE USO", "999 01/01/2027"}},
        {situacao(57, P, TipoEmissao::teNormal, 101, "135"),
         {"", "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO", "135 10/12/2026 14:31:03"}},
        {situacao(57, P, TipoEmissao::teNormal, 100, "135", "", true),
         {"", "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO", "135 10/12/2026 14:31:03"}},
        {situacao(57, P, TipoEmissao::teNormal, 110, "135"),
         {"", "PROTOCOLO DE DENEGAÇÃO DE USO", "135 10/12/2026 14:31:03"}},
        {situacao(57, P, TipoEmissao::teNormal, 0, ""),
         {"", "PROTOCOLO DE AUTORIZAÇÃO DE USO", "CT-e sem Autorização de Uso da SEFAZ"}},
        {situacao(67, P, TipoEmissao::teNormal, 0, ""),
         {"", "PROTOCOLO DE AUTORIZAÇÃO DE USO", "CT-e OS sem Autorização de Uso da SEFAZ"}},
    };
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const QuadroProtocolo quadro = quadroProtocolo(casos[i].s);
        EXPECT_EQ(quadro.id, casos[i].esperado.id) << "caso " << i;
        EXPECT_EQ(quadro.descricao, casos[i].esperado.descricao) << "caso " << i;
        EXPECT_EQ(quadro.valor, casos[i].esperado.valor) << "caso " << i;
    }
}

}  // namespace
}  // namespace dacte
