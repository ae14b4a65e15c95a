// Loading CT-e into the list from texts, files and streams; faulty documents left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cte/model/conhecimentos.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/dfe_exception.h"
#include "cte/xml/xml_documents.h"
#include "support/temp_dir.h"

namespace {

using cte::model::Conhecimentos;
using cte::xml::LoadFromFile;
using cte::xml::LoadFromStream;
using cte::xml::LoadFromString;

// A std::string, so that + can join it to the expected texts below.
const std::string kDeclaracao(cte::xml::kDeclaracaoUtf8);

// Builds a signed CT-e whose Id is "CTe" plus 44 digits: 31 fixed ones, 100 + numero, and 10 fixed
// ones. For numero 1 the middle part is 101; above 899 it would take a fourth digit and the key
// would be too long. The signature is only a placeholder value: these tests depend on its presence
// in the text, not on its being valid.
std::string assinado(int numero, const std::string& nome = "ACME") {
    return "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"3.00\" "
           "Id=\"CTe3526122345678900019557001000000" +
           std::to_string(100 + numero) + "1000000017\"><ide><nCT>" + std::to_string(numero) +
           "</nCT></ide><rem><xNome>" + nome +
           "</xNome></rem></infCte><Signature><SignatureValue>abc</SignatureValue></Signature>"
           "</CTe>";
}

// Wraps the signed document with a protocol. The cStat of 100 goes with Confirmado() being true in
// the test below, and nProt shows which entry received the protocol.
std::string processado(int numero) {
    return "<cteProc versao=\"3.00\">" + assinado(numero) +
           "<protCTe versao=\"3.00\"><infProt><nProt>135</nProt><cStat>100</cStat>"
           "<dhRecbto>2026-12-10T14:31:05-02:00</dhRecbto></infProt></protCTe></cteProc>";
}

TEST(CarregarConhecimentos, VariosDocumentosEmOrdem) {
    Conhecimentos lista;
    // A line break stands between the first two documents and nothing between the last two, so the
    // split has to follow the tags and not the lines.
    ASSERT_TRUE(LoadFromString(lista, assinado(1) + "\r\n" + processado(2) + assinado(3)));
    ASSERT_EQ(lista.Count(), 3u);
    EXPECT_EQ(lista[0].CTe.ide.nCT, 1);
    EXPECT_EQ(lista[1].CTe.ide.nCT, 2);
    EXPECT_EQ(lista[2].CTe.ide.nCT, 3);
    // The stored text is the whole cteProc, protocol included, without the line break before it or
    // the document after it.
    EXPECT_EQ(lista[1].XMLOriginal, kDeclaracao + processado(2));
    EXPECT_EQ(lista[1].CTe.procCTe.nProt, "135");
    EXPECT_TRUE(lista[1].Confirmado());
    // The protocol of the second document must not spill over into its unprocessed neighbour.
    EXPECT_EQ(lista[0].CTe.procCTe.nProt, "");

    // Loading appends to what the list holds.
    ASSERT_TRUE(LoadFromString(lista, assinado(4)));
    EXPECT_EQ(lista.Count(), 4u);
}

TEST(CarregarConhecimentos, TextoSemCTeNaoAcrescentaNada) {
    // Nothing at all, a CT-e never closed, another kind of document, and a closing tag cut before
    // its ">". Each gives false and no exception, unlike a complete document that cannot be read.
    for (const std::string texto :
         {"", "<CTe><infCte versao=\"3.00\" Id=\"CTe1\">", "<nfeProc></nfeProc>", "</CTe"}) {
        Conhecimentos lista;
        EXPECT_FALSE(LoadFromString(lista, texto)) << texto;
        EXPECT_EQ(lista.Count(), 0u) << texto;
    }
}

TEST(CarregarConhecimentos, TextosGuardados) {
    struct Caso {
        std::string texto;
        // Empty means the stored text is not compared. A case with assinado true needs it filled,
        // because XMLAssinado is compared with it too.
        std::string original;
        bool assinado;
        std::string nome;
    };
    // The reference &#xC3; is decoded for xNome, giving SÃO, but the stored text must keep it as
    // it was written.
    const std::string semAssinatura =
        "<CTe><infCte versao=\"3.00\" Id=\"CTe1\"><rem><xNome>S&#xC3;O</xNome></rem></infCte>"
        "</CTe>";
    // The byte C3 followed by the letter O is not valid UTF-8, while in Windows-1252 it is Ã. The
    // escape ends at O because that is no hexadecimal digit; a letter from A to F there would be
    // taken into it.
    const std::string latino =
        "<CTe><infCte versao=\"3.00\" Id=\"CTe1\"><rem><xNome>JO\xC3O</xNome>"
        "</rem></infCte></CTe>";
    // The first case already has the UTF-8 declaration and must not get a second one; the next has
    // none and gains it. In the last, the & and < inside CDATA are plain text, and the decimal
    // reference 195 is the same Ã as C3 above, joined to the text before it.
    const Caso casos[] = {
        {kDeclaracao + assinado(1), kDeclaracao + assinado(1), true, "ACME"},
        {semAssinatura, kDeclaracao + semAssinatura, false, "SÃO"},
        // Another declaration gives way to the UTF-8 one; Windows-1252 text becomes UTF-8.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latino,
         kDeclaracao + "<CTe><infCte versao=\"3.00\" Id=\"CTe1\"><rem><xNome>JOÃO</xNome>"
                       "</rem></infCte></CTe>",
         false, "JOÃO"},
        // A byte-order mark without a declaration: UTF-8, and no mark left inside the text.
        {"\xEF\xBB\xBF" + semAssinatura, kDeclaracao + semAssinatura, false, "SÃO"},
        // What other writers put: prefixes, blanks in tags, CDATA, decimal references.
        {"<cte:CTe xmlns:cte=\"http://www.portalfiscal.inf.br/cte\">\n  <cte:infCte\n "
         "versao=\"3.00\" Id=\"CTe1\">\n    <cte:rem >\n      <cte:xNome ><![CDATA[A&B "
         "<LTDA>]]> S&#195;O</cte:xNome >\n    </cte:rem>\n  </cte:infCte>\n</cte:CTe>",
         "", false, "A&B <LTDA> SÃO"},
    };
    for (const auto& caso : casos) {
        Conhecimentos lista;
        ASSERT_TRUE(LoadFromString(lista, caso.texto)) << caso.texto;
        if (!caso.original.empty()) {
            EXPECT_EQ(lista[0].XMLOriginal, caso.original);
        }
        // An unsigned document leaves this empty even though XMLOriginal is filled.
        EXPECT_EQ(lista[0].XMLAssinado, caso.assinado ? caso.original : "");
        EXPECT_EQ(lista[0].CTe.rem.xNome, caso.nome);
        EXPECT_EQ(lista[0].NomeArq, "");
    }
}

// A document that fails is not left half-read in the list; those before it stay.
TEST(CarregarConhecimentos, DocumentoComFalhaSaiDaLista) {
    Conhecimentos lista;
    const std::string semId = "<CTe><infCte versao=\"3.00\"><ide/></infCte></CTe>";
    // The first document is read, the second throws for want of an Id, and the third is never
    // reached, hence the count of 1. A class derived from std::runtime_error also satisfies the
    // check.
    EXPECT_THROW(LoadFromString(lista, assinado(1) + semId + assinado(3)), std::runtime_error);
    ASSERT_EQ(lista.Count(), 1u);
    EXPECT_EQ(lista[0].CTe.ide.nCT, 1);
}

TEST(CarregarConhecimentos, ArquivoGuardaSeuNome) {
    testing_support::PastaTemporaria pasta;
    // The last digits differ from the key inside the document, so the expected name can only come
    // from the path and not from the content.
    const auto arquivo = pasta.caminho() / "35261223456789000195570010000001011246813574-cte.xml";
    testing_support::gravarArquivo(arquivo, kDeclaracao + processado(1) + processado(2));
    Conhecimentos lista;
    ASSERT_TRUE(LoadFromFile(lista, arquivo));
    ASSERT_EQ(lista.Count(), 2u);
    EXPECT_EQ(lista[0].NomeArq, arquivo.string());
    EXPECT_EQ(lista[1].NomeArq, arquivo.string());
    EXPECT_EQ(lista[1].CTe.ide.nCT, 2);
}

TEST(CarregarConhecimentos, ArquivoQueNaoSeLe) {
    testing_support::PastaTemporaria pasta;
    // A path that does not exist, then the folder itself, which exists but cannot be read as a
    // file.
    for (const auto& arquivo : {pasta.caminho() / "falta.xml", pasta.caminho()}) {
        Conhecimentos lista;
        try {
            LoadFromFile(lista, arquivo);
            // Reached only when the load did not throw; returning false is not enough for a file
            // that cannot be read.
            ADD_FAILURE() << arquivo;
        } catch (const cte::xml::DFeException& erro) {
            EXPECT_NE(std::string(erro.what()).find(arquivo.string()), std::string::npos)
                << erro.what();
        }
        EXPECT_EQ(lista.Count(), 0u);
    }
}

TEST(CarregarConhecimentos, FluxoLidoDoComeco) {
    std::istringstream entrada(assinado(7));
    std::string consumido;
    // Takes the first word, "<CTe", so a load from the current position would find no opening tag.
    entrada >> consumido;  // the stream no longer stands at its start
    Conhecimentos lista;
    ASSERT_TRUE(LoadFromStream(lista, entrada));
    EXPECT_EQ(lista[0].CTe.ide.nCT, 7);
}

}  // namespace
