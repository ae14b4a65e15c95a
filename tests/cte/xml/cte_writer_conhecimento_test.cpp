// Writing one built CT-e: its text, warnings, new file name and municipality names.
#include "cte/xml/gerar_xml_conhecimento.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cte/xml/cte_writer.h"
#include "support/cte_exemplos.h"
#include "support/fuso_fixo.h"
#include "support/temp_dir.h"

namespace cte::xml {
namespace {

using GerarXMLTest = testing_support::ComFusoFixo;

// Two faults in separate groups show that writing goes on after the first one: the text is still
// returned, and the warnings are gathered in document order, joined by a line break with none
// after the last.
TEST_F(GerarXMLTest, GuardaTextoAlertasENovoNomeDoArquivo) {
    model::Conhecimento conhecimento;
    conhecimento.CTe = cte_exemplos::cteRodoviario();
    conhecimento.CTe.rem.enderReme.UF = "XX";
    conhecimento.CTe.dest.enderDest.UF = "YY";
    // Only the folder of this draft name should survive. The file part is replaced by the document
    // key followed by "-cte.xml".
    conhecimento.NomeArq = "/QV/FIRMA01/CTe/XML/rascunho-cte.xml";
    const std::string xml = GerarXML(conhecimento, {});

    EXPECT_EQ(conhecimento.XMLOriginal, xml);
    EXPECT_TRUE(xml.starts_with("<CTe xmlns="));
    EXPECT_EQ(conhecimento.Alertas,
              "TAG:<rem><enderReme> ID:#UF/UF(Sigla da UF) - Conteúdo inválido.\r\n"
              "TAG:<dest><enderDest> ID:#UF/UF(Sigla da UF) - Conteúdo inválido.");
    EXPECT_EQ(conhecimento.NomeArq,
              "/QV/FIRMA01/CTe/XML/" + std::string(cte_exemplos::kChaveRodoviario) + "-cte.xml");

    // The same key again: a name given by hand is kept.
    conhecimento.NomeArq = "/tmp/escolhido.xml";
    // The same object goes through again, so this step depends on the state the first call left in
    // it.
    GerarXML(conhecimento, {});
    EXPECT_EQ(conhecimento.NomeArq, "/tmp/escolhido.xml");
}

TEST_F(GerarXMLTest, OpcoesDoComponenteChegamAoGerador) {
    model::Conhecimento conhecimento;
    conhecimento.CTe = cte_exemplos::cteRodoviario();
    ConfiguracaoGeracao configuracao;
    // The option has to be switched off here: with a default configuration accents are removed, as
    // the "sao paulo" expected in the next test shows.
    configuracao.RetirarAcentos = false;
    const std::string xml = GerarXML(conhecimento, configuracao);
    EXPECT_NE(xml.find("<xNome>INDÚSTRIA METALÚRGICA PAULISTA LTDA</xNome>"), std::string::npos);
}

// Municipality files as the tax tables ship them: Windows-1252, code, a blank, the name.
TEST_F(GerarXMLTest, MunicipiosNormatizadosPeloArquivoDoEstado) {
    testing_support::PastaTemporaria pasta;
    {
        // Binary mode keeps the line endings exactly as written. In the text below, \xC3 is the
        // Windows-1252 byte for "Ã"; the escape ends there because the following "O" is no
        // hexadecimal digit. The inner block closes the file, and so flushes it, before GerarXML
        // needs it.
        std::ofstream arquivo(pasta.caminho() / "MunIBGE-UF35.txt", std::ios::binary);
        arquivo << "3509502 CAMPINAS\r\n3550308 S\xC3O PAULO\r\n";
    }
    model::Conhecimento conhecimento;
    conhecimento.CTe = cte_exemplos::cteRodoviario();
    // The sender has a name without a code and the dispatcher a code without a name, so the lookup
    // is tried in both directions. "são paulo" must find "SÃO PAULO" despite the different case
    // and gives 3550308.
    conhecimento.CTe.rem.enderReme.cMun = 0;
    conhecimento.CTe.rem.enderReme.xMun = "são paulo";
    conhecimento.CTe.exped.enderExped.cMun = 3509502;
    conhecimento.CTe.exped.enderExped.xMun = "";
    ConfiguracaoGeracao configuracao;
    configuracao.NormatizarMunicipios = true;
    configuracao.PathArquivoMunicipios = pasta.str();
    const std::string xml = GerarXML(conhecimento, configuracao);
    // Only the missing half is filled in: the name stays in lower case as typed, merely losing its
    // accent, and is not replaced by the spelling in the file.
    EXPECT_NE(xml.find("<cMun>3550308</cMun><xMun>sao paulo</xMun>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<cMun>3509502</cMun><xMun>CAMPINAS</xMun>"), std::string::npos) << xml;
    EXPECT_EQ(conhecimento.Alertas, "");
}

// The older layout differs where noted: version 2.00, freight payment after the nature of the
// operation, date-times without offset, "chave" for the complemented key, no technical contact.
TEST_F(GerarXMLTest, LayoutAnterior) {
    model::CTe cte = cte_exemplos::cteComplemento();
    cte.infCTe.versao = 0;
    // A technical contact is filled in on purpose. Without it, the absence of infRespTec checked
    // at the end would prove nothing about the layout.
    cte.infRespTec.CNPJ = "12345678000195";
    // The writer is used directly, so the text is read from its gerador; the reference below is
    // valid only as long as escritor lives.
    CTeW escritor(cte);
    escritor.GerarXml();
    const std::string& xml = escritor.gerador.ArquivoFormatoXML;
    EXPECT_NE(xml.find("<infCte versao=\"2.00\""), std::string::npos);
    // Searching for the adjoining tags as one string checks their order as well as their presence.
    EXPECT_NE(xml.find("</natOp><forPag>1</forPag><mod>57</mod>"), std::string::npos);
    EXPECT_NE(xml.find("<dhEmi>2026-12-10T14:30:00</dhEmi>"), std::string::npos);
    EXPECT_NE(xml.find("<infCteComp><chave>" + std::string(cte_exemplos::kChaveComplementada) +
                       "</chave></infCteComp>"),
              std::string::npos);
    EXPECT_EQ(xml.find("infRespTec"), std::string::npos);
}

}  // namespace
}  // namespace cte::xml
