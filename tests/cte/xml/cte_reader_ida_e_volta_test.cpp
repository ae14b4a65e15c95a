// Writing, reading and writing again gives the same text; loading rewrites and renames.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cte/model/conhecimentos.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/xml_documents.h"
#include "platform/date_time.h"
#include "support/cte_exemplos.h"
#include "support/fuso_fixo.h"
#include "support/temp_dir.h"

namespace cte::xml {
namespace {

// Takes the document by value because the writer changes the one it is given, its key for
// instance; the caller's copy stays as it was.
std::string escrito(model::CTe cte) {
    CTeW escritor(cte);
    escritor.GerarXml();
    return escritor.gerador.ArquivoFormatoXML;
}

// In layout 4.00, with the QR code the writer leaves to its caller.
model::CTe em400(model::CTe cte) {
    cte_exemplos::leiaute400(cte);
    cte.infCTeSupl.qrCodCTe = cte_exemplos::qrCodeHomologacaoSP(cte_exemplos::kChaveRodoviario);
    return cte;
}

using IdaEVolta = testing_support::ComFusoFixo;

// Every element the writer makes is read back into the field it came from: writing what was
// read gives the same text.
TEST_F(IdaEVolta, EscreverLerEscreverDaOMesmoTexto) {
    struct Exemplo {
        const char* nome;
        // A std::function, so the table can hold both the plain example functions and the lambdas
        // that adjust one. Each document is built only when its turn comes.
        std::function<model::CTe()> criar;
    };
    const Exemplo exemplos[] = {
        {"rodoviario", cte_exemplos::cteRodoviario},
        {"rodoviario nota fiscal", cte_exemplos::cteRodoviarioNotaFiscal},
        {"rodoviario outros documentos", cte_exemplos::cteRodoviarioOutrosDocumentos},
        {"rodoviario processado", cte_exemplos::cteRodoviarioProcessado},
        {"complemento", cte_exemplos::cteComplemento},
        {"CT-e OS", cte_exemplos::cteOS},
        {"rodoviario 4.00", [] { return em400(cte_exemplos::cteRodoviario()); }},
        {"CT-e OS 4.00", [] { return em400(cte_exemplos::cteOS()); }},
        {"4.00 com IBS municipal e quatro casas",
         [] {
             model::CTe cte = em400(cte_exemplos::cteRodoviario());
             // A unit is a ten-thousandth: 1250 is 0.1250, which two decimals cannot hold, 500 is
             // 0.0500 and 12300 is 1.23. A reader that kept only two decimals would give another
             // text on the second write.
             cte.imp.IBSCBS.pIBSUF = model::Currency::fromUnits(1250);
             cte.imp.IBSCBS.pIBSMun = model::Currency::fromUnits(500);
             cte.imp.IBSCBS.vIBSMun = model::Currency::fromUnits(12300);
             return cte;
         }},
        {"4.00 isento",
         [] {
             model::CTe cte = em400(cte_exemplos::cteRodoviario());
             // Emptied before the two codes are set, since the other order would erase them. What
             // remains is a group with codes and no values.
             cte.imp.IBSCBS = model::IBSCBS{};
             cte.imp.IBSCBS.CST = "410";
             cte.imp.IBSCBS.cClassTrib = "410001";
             return cte;
         }},
        {"4.00 do Simples Nacional",
         [] {
             model::CTe cte = em400(cte_exemplos::cteRodoviario());
             cte.emit.CRT = 1;
             // Both the group and the total are emptied, so the reader has to cope with neither
             // being in the text.
             cte.imp.IBSCBS = {};
             cte.imp.vTotDFe = {};
             return cte;
         }},
    };
    for (const auto& exemplo : exemplos) {
        const std::string primeiro = escrito(exemplo.criar());
        model::Conhecimentos lista;
        ASSERT_TRUE(LoadFromString(lista, primeiro)) << exemplo.nome;
        ASSERT_EQ(lista.Count(), 1u) << exemplo.nome;
        // Comparing texts finds an element the reader drops or puts in the wrong field without
        // listing the fields one by one. An element the writer never makes would go unnoticed
        // here.
        EXPECT_EQ(escrito(lista[0].CTe), primeiro) << exemplo.nome;
        // The writer's text carries no declaration; loading is what puts it in front.
        EXPECT_EQ(lista[0].XMLOriginal, std::string(kDeclaracaoUtf8) + primeiro) << exemplo.nome;
    }
}

TEST_F(IdaEVolta, ProcessadoCarregaOProtocolo) {
    const model::CTe original = cte_exemplos::cteRodoviarioProcessado();
    model::Conhecimentos lista;
    ASSERT_TRUE(LoadFromString(lista, escrito(original)));
    const model::Conhecimento& lido = lista[0];
    EXPECT_TRUE(lido.Confirmado());
    EXPECT_EQ(lido.cStat(), 100);
    const model::ProcCTe& protocolo = lido.CTe.procCTe;
    EXPECT_EQ(protocolo.nProt, cte_exemplos::kNumeroProtocolo);
    EXPECT_EQ(protocolo.chCTe, cte_exemplos::kChaveRodoviario);
    EXPECT_EQ(protocolo.Id, original.procCTe.Id);
    EXPECT_EQ(protocolo.digVal, original.procCTe.digVal);
    EXPECT_EQ(protocolo.xMotivo, "Autorizado o uso do CT-e");
    // In this pattern mm is the month and nn the minutes: 12 and 31 in the expected text.
    EXPECT_EQ(platform::formatDateTime("yyyy-mm-dd hh:nn:ss", protocolo.dhRecbto),
              "2026-12-10 14:31:05");
    EXPECT_EQ(lido.CTe.signature.DigestValue, original.signature.DigestValue);
    // For a processed document the signed text is all of it, protocol and declaration included,
    // not just the inner CTe.
    EXPECT_EQ(lido.XMLAssinado, lido.XMLOriginal);
    EXPECT_EQ(lido.CTe.infCTe.Id, "CTe" + std::string(cte_exemplos::kChaveRodoviario));
}

// Loading with a new write: the text becomes the writer's, and a file whose key changed is
// named after the new key in its folder.
TEST_F(IdaEVolta, CarregarEGerarDeNovo) {
    testing_support::PastaTemporaria pasta;
    const auto arquivo = pasta.caminho() / "rascunho-cte.xml";
    std::string texto = escrito(cte_exemplos::cteRodoviario());
    // A key from another numeric code: written again, the document gets its own key back.
    const std::string chave(cte_exemplos::kChaveRodoviario);
    std::string outraChave = chave;
    // Index 40, counted from 0, falls in the numeric code, which takes up indexes 35 to 42 of the
    // key. A 9 turns into 0 and another digit goes up by one, so the character stays a digit and
    // is sure to differ. The check digit at the end is left alone.
    outraChave[40] = outraChave[40] == '9' ? '0' : static_cast<char>(outraChave[40] + 1);
    // 7 is the length of Id="CTe, the part searched for in front of the key. Only this attribute
    // changes. If the example stopped carrying this key, find would return npos and replace would
    // throw, so the test could not go on with an unaltered text.
    texto.replace(texto.find("Id=\"CTe" + chave), 7 + chave.size(), "Id=\"CTe" + outraChave);
    testing_support::gravarArquivo(arquivo, texto);

    model::Conhecimentos lista;
    ASSERT_TRUE(LoadFromFile(lista, arquivo, true));
    // With the third argument true the stored text is exactly what the writer made, without the
    // declaration that a plain load adds.
    EXPECT_EQ(lista[0].XMLOriginal, escrito(cte_exemplos::cteRodoviario()));
    EXPECT_EQ(lista[0].NomeArq, (pasta.caminho() / (chave + "-cte.xml")).string());

    // The first load changed only the name held in the list: the file is still there under its old
    // name and with the altered key, and a plain load takes both as they are.
    model::Conhecimentos semGerar;
    ASSERT_TRUE(LoadFromFile(semGerar, arquivo));
    EXPECT_EQ(semGerar[0].NomeArq, arquivo.string());
    EXPECT_EQ(semGerar[0].CTe.infCTe.Id, "CTe" + outraChave);
}

}  // namespace
}  // namespace cte::xml
