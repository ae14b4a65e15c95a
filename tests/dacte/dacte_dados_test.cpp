// The datasets the DACTE template prints from: identification, taker, documents, taxes.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "dacte/dacte_dados.h"
#include "dacte/dacte_eventos.h"
#include "dacte/dacte_test_apoio.h"
#include "support/cte_exemplos.h"

namespace {

using namespace cte::model;

// Builds the report datasets in memory, from a CT-e or from an event, and compares single cells
// without rendering a PDF. Tests start from a sample document, change the few fields under study
// and pass it through dados, or call dadosEvento directly. The helper texto then reads one cell as
// text: a string comes back as it is and a double through std::to_string, so 1 reads as 1.000000.
// A missing dataset or row gives "(sem linha)" instead of an empty string, so a check for an empty
// cell also proves that its row exists.
std::string texto(const report::DataSources& dados, const char* dataset, const char* campo,
                  std::size_t linha = 0) {
    const report::Dataset* tabela = dados.find(dataset);
    if (tabela == nullptr || linha >= tabela->rowCount()) {
        return "(sem linha)";
    }
    const report::Value& valor = tabela->value(linha, campo);
    if (const auto* t = std::get_if<std::string>(&valor)) {
        return *t;
    }
    if (const auto* n = std::get_if<double>(&valor)) {
        return std::to_string(*n);
    }
    return {};
}

// Tests that don't care about print options get default parameters; the last argument of
// dadosDACTE is 0 for all of them.
report::DataSources dados(const CTe& cte, dacte::ParametrosDACTE parametros = {}) {
    return dacte::dadosDACTE(cte, parametros, 0);
}

TEST(DacteDados, IdentificacaoComOsValoresDerivados) {
    CTe cte = dacte_teste::cteDeTeste();
    cte.ide.tpEmis = TipoEmissao::teSVCSP;
    cte.ide.tpImp = TipoImpressao::tiPaisagem;
    cte.ide.procEmi = ProcessoEmissao::peAvulsaFisco;
    cte.ide.indGlobalizado = Indicador::tiSim;
    cte.infCTeNorm.infGlobalizado.xObs = "Globalizado do dia";
    const report::DataSources d = dados(cte);
    struct Campo {
        const char* nome;
        std::string esperado;
    };
    // The cells hold converted values, not the enum constants: tiPaisagem becomes 2, teSVCSP
    // becomes 5 and peAvulsaFisco becomes an empty string. Document number 101 is padded to nine
    // digits and grouped as 000.000.101.
    const Campo campos[] = {
        {"Id", std::string(cte_exemplos::kChaveRodoviario)},
        {"NCT", "000.000.101"},
        {"forPag", "A Pagar"},
        {"TpImp", "2"},
        {"TpEmis", "5"},
        {"TpAmb", "1"},
        {"ProcEmi", ""},
        {"modal", "01"},
        {"tpServ", "Normal"},
        {"indGlobalizado", "Sim"},
        {"ObsGlobalizado", "Globalizado do dia"},
        {"toma", "Remetente"},
        {"CFOP", "6353"},
        {"Versao", "3.00"},
    };
    for (const Campo& campo : campos) {
        EXPECT_EQ(texto(d, "Identificacao", campo.nome), campo.esperado) << campo.nome;
    }
}

// The header and the parameters print the document's own layout version.
TEST(DacteDados, VersaoDoProprioDocumento) {
    for (const auto& [versao, esperado] :
         {std::pair{2.00, "2.00"}, std::pair{3.00, "3.00"}, std::pair{4.00, "4.00"}}) {
        CTe cte = dacte_teste::cteDeTeste();
        cte.infCTe.versao = versao;
        const report::DataSources d = dados(cte);
        // Versao must be stored as text with two decimals; a double would come back from texto
        // with six, as 3.000000.
        EXPECT_EQ(texto(d, "Identificacao", "Versao"), esperado);
        EXPECT_EQ(texto(d, "Parametros", "Versao"), esperado);
    }
}

// A fourth-party taker is "Outros" and fills the Tomador dataset and the stub summary.
TEST(DacteDados, TomadorTerceiro) {
    CTe cte = dacte_teste::cteDeTeste();
    // Only toma4 is filled in. The same sample document gives "Remetente" in the identification
    // test, so the data in toma4 must prevail over the taker it already had.
    cte.ide.toma4.CNPJCPF = "11222333000181";
    cte.ide.toma4.xNome = "CONTADORA DO EMITENTE LTDA";
    cte.ide.toma4.enderToma.xLgr = "RUA UM";
    cte.ide.toma4.enderToma.nro = "";
    dacte::ParametrosDACTE parametros;
    parametros.ExibirResumoCanhoto = true;
    const report::DataSources d = dados(cte, parametros);
    EXPECT_EQ(texto(d, "Identificacao", "toma"), "Outros");
    EXPECT_EQ(texto(d, "Tomador", "CNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(texto(d, "Tomador", "Endereco"), "RUA UM");  // no ", Nº" without a number
    EXPECT_NE(texto(d, "Parametros", "ResumoCanhoto").find("TOMADOR: CONTADORA DO EMITENTE LTDA"),
              std::string::npos);
}

TEST(DacteDados, DocumentosNaOrdemPapelEletronicoOutros) {
    const report::DataSources d = dados(dacte_teste::cteDeTeste());
    const char* tipos[] = {"NF", "NFe", "NFe", "Outros"};
    for (std::size_t i = 0; i < std::size(tipos); ++i) {
        EXPECT_EQ(texto(d, "DadosNotasFiscais", "tpDoc", i), tipos[i]) << i;
    }
    // Rows 0 and 1 show the same CNPJ in two forms: punctuated for the paper NF, bare digits for
    // the NFe.
    EXPECT_EQ(texto(d, "DadosNotasFiscais", "CNPJCPF", 0), "43.215.678/0001-02");
    EXPECT_EQ(texto(d, "DadosNotasFiscais", "CNPJCPF", 1), "43215678000102");
    EXPECT_EQ(texto(d, "DadosNotasFiscais", "Serie", 1), "001");
    EXPECT_EQ(texto(d, "DadosNotasFiscais", "NotaFiscal", 1), "000004512");
    // With four documents, the last one, row 3 of the full list, must land in the right half of
    // the second first-page row.
    EXPECT_EQ(texto(d, "DocumentosPrimeiraPagina", "Direita", 1),
              texto(d, "DadosNotasFiscais", "TextoImpressao", 3));
}

// An intermediary service lists a single document and never continues on another page.
TEST(DacteDados, ServicoIntermediarioImprimeUmaLinha) {
    CTe cte = dacte_teste::cteDeTeste();
    cte.ide.tpServ = TipoServico::tsIntermediario;
    const report::DataSources d = dados(cte);
    // The full list keeps its four documents; the limit of one applies only to the datasets that
    // lay them out on pages.
    EXPECT_EQ(d.find("DadosNotasFiscais")->rowCount(), 4u);
    EXPECT_EQ(d.find("DocumentosPrimeiraPagina")->rowCount(), 1u);
    EXPECT_EQ(texto(d, "DocumentosPrimeiraPagina", "Direita"), "");
    EXPECT_EQ(d.find("DocumentosContinuacao")->rowCount(), 0u);
}

TEST(DacteDados, ImpostoSoComOsValoresDaSituacao) {
    CTe cte = dacte_teste::cteDeTeste();
    // SituTrib selects which ICMS group is printed. The amounts of the sample's earlier group stay
    // in the document and must not leak into the dataset.
    cte.imp.ICMS.SituTrib = CSTIcms::cstICMSSN;
    cte.imp.ICMS.ICMSSN.indSN = 1;
    report::DataSources d = dados(cte);
    EXPECT_EQ(texto(d, "CalculoImposto", "TXTSITTRIB"), "90 - SIMPLES NACIONAL");
    EXPECT_EQ(texto(d, "CalculoImposto", "VBC"), "");  // left over from ICMS00: not printed
    EXPECT_EQ(texto(d, "CalculoImposto", "vIndSN"), std::to_string(1.0));
    cte.imp.ICMS.SituTrib = CSTIcms::cst20;
    // Consistent figures: 12% of the reduced base of 900 is 108. The ICMSSN group filled above is
    // still there, so VBC and pRedBC show that the selection follows SituTrib.
    cte.imp.ICMS.ICMS20 = {.CST = CSTIcms::cst20,
                           .pRedBC = Currency::fromInteger(10),
                           .vBC = Currency::fromInteger(900),
                           .pICMS = Currency::fromInteger(12),
                           .vICMS = Currency::fromInteger(108)};
    d = dados(cte);
    EXPECT_EQ(texto(d, "CalculoImposto", "pRedBC"), std::to_string(10.0));
    EXPECT_EQ(texto(d, "CalculoImposto", "VBC"), std::to_string(900.0));
}

TEST(DacteDados, ParametrosDaImpressao) {
    dacte::ParametrosDACTE parametros;
    parametros.Fax = "1933334444";
    parametros.ImprimirDescPorc = true;
    parametros.PosCanhoto = dacte::PosicaoCanhoto::Rodape;
    parametros.Logo = "nao-e-arquivo";
    parametros.Site = "www.serraazul.com.br";
    report::DataSources d = dados(dacte_teste::cteDeTeste(), parametros);
    // The fax number gets its separator and label from dadosDACTE, so the template can print the
    // cell right after other text.
    EXPECT_EQ(texto(d, "Parametros", "Fax"), " - FAX 1933334444");
    EXPECT_EQ(texto(d, "Parametros", "Desconto"), "DESC %");
    EXPECT_EQ(texto(d, "Parametros", "PrintCanhoto"), "1");
    // No system name was given in the parameters, so the default credit is used.
    EXPECT_EQ(texto(d, "Parametros", "Sistema"), dacte::kCreditoPadrao);
    EXPECT_EQ(texto(d, "Parametros", "SiteEmail"), "www.serraazul.com.br");
    EXPECT_EQ(texto(d, "Parametros", "LogoCarregado"), "");  // not a picture: no logo
    EXPECT_EQ(texto(d, "Parametros", "ChaveAcesso_Descricao"), "CHAVE DE ACESSO");
    EXPECT_EQ(d.find("Vias")->rowCount(), 2u);
    // Only Usuario and Email change between the two runs. With both set, Vias drops from two rows
    // to one, and SiteEmail joins site and address with a slash, which is absent when the site
    // stands alone.
    parametros.Usuario = "Q.V.";
    parametros.Email = "cte@serraazul.com.br";
    d = dados(dacte_teste::cteDeTeste(), parametros);
    EXPECT_EQ(d.find("Vias")->rowCount(), 1u);
    EXPECT_EQ(texto(d, "Parametros", "SiteEmail"), "www.serraazul.com.br / cte@serraazul.com.br");
}

// The contingency key of a paper contingency print is built from the taker and the values.
TEST(DacteDados, ChaveDeContingenciaNoQuadro) {
    CTe cte = dacte_teste::cteSemProtocolo();
    cte.ide.tpEmis = TipoEmissao::teFSDA;
    const report::DataSources d = dados(cte);
    const std::string id = texto(d, "Parametros", "Contingencia_ID");
    // Fatal on purpose: substr throws when its start lies beyond the end of a shorter string. The
    // checks below cover the first 31 characters (3 + 14 + 14); the last five are only counted.
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id.substr(0, 3), "355");               // SP, form 5
    EXPECT_EQ(id.substr(3, 14), "43215678000102");   // the sender takes the service
    EXPECT_EQ(id.substr(17, 14), "00000000185000");  // 1,850.00 in cents
    EXPECT_EQ(texto(d, "Parametros", "Contingencia_Descricao"), "DADOS DO CT-E");
    EXPECT_EQ(texto(d, "Parametros", "Mensagem0"), "");
}

// An event's print reads the key's parts and barcode from the whole key, letters included.
TEST(DacteDados, EventoDaChaveComLetras) {
    struct Caso {
        std::string chave, agrupada;
    };
    // The first key has letters inside the issuer's 14 positions, 12ABC34501DE35, so a reading
    // that keeps digits only would shift all that follows. Both keys share month, model and
    // series, which lets the loop use fixed expectations.
    const Caso casos[] = {
        {"35261212ABC34501DE35570010000001231123456789",
         "3526 1212 ABC3 4501 DE35 5700 1000 0001 2311 2345 6789"},
        {std::string(cte_exemplos::kChaveRodoviario),
         "3526 1223 4567 8900 0195 5700 1000 0001 0112 4681 3574"},
    };
    for (const Caso& caso : casos) {
        dacte::DadosEvento evento;
        // The key is the only field set, so the columns below must be cut from it: 35, then 2612
        // read as 12/26, 14 characters of issuer, 57 as model and 001 as series.
        evento.chave = caso.chave;
        const report::DataSources d = dacte::dadosEvento(evento, 0);
        EXPECT_EQ(texto(d, "Eventos", "Barras"), caso.chave);
        EXPECT_EQ(texto(d, "Eventos", "ChaveAcesso"), caso.agrupada);
        EXPECT_EQ(texto(d, "Eventos", "Modelo"), "57");
        EXPECT_EQ(texto(d, "Eventos", "Serie"), "001");
        EXPECT_EQ(texto(d, "Eventos", "MesAno"), "12/26");
    }
}

}  // namespace
