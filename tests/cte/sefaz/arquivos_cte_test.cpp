// Where the component saves its files: subfolders in configured order, failures named.
#include "cte/sefaz/arquivos_cte.h"

#include <gtest/gtest.h>

#include "cte/xml/dfe_exception.h"
#include "support/temp_dir.h"

namespace cte::sefaz {
namespace {

// One row per folder rule: a tweak to a fresh configuration, the file type asked for, and the
// folder that must come out of it.
struct CasoPasta {
    const char* nome;
    // A plain function pointer, so the lambdas in the cases must capture nothing; one with
    // captures would not convert.
    void (*ajustar)(ArquivosConfCTe&);
    TipoArquivo tipo;
    const char* esperado;  // after the base folder
};

class PastaArquivoTest : public ::testing::TestWithParam<CasoPasta> {};

// CNPJ, model, date and event literal are the same in all the cases, so a different folder can
// come only from the tweak or the file type.
TEST_P(PastaArquivoTest, SubpastasNaOrdemConfigurada) {
    ConfiguracoesCTe conf;
    conf.Arquivos.PathSalvar = "/base";
    GetParam().ajustar(conf.Arquivos);
    DestinoArquivo destino;
    destino.tipo = GetParam().tipo;
    destino.CNPJ = "11.222.333/0001-81";
    destino.modelo = ModeloCTe::moCTe;
    // 7 March has a one-digit month and day, so the expected 03 and 07 also prove the zero
    // padding.
    destino.data = platform::encodeDateTime({2026, 3, 7, 10, 0, 0, 0});
    destino.literalEvento = "110111";
    EXPECT_EQ(PastaArquivo(conf, destino), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PastaArquivoTest,
    ::testing::Values(
        CasoPasta{"Padrao", [](ArquivosConfCTe&) {}, TipoArquivo::CTe, "/base/"},
        CasoPasta{"PastaPropria", [](ArquivosConfCTe& a) { a.PathInu = "/inu"; },
                  TipoArquivo::Inutilizacao, "/inu/"},
        CasoPasta{"TodasAsSeparacoes",
                  [](ArquivosConfCTe& a) {
                      // With the year on, the month folder is just 03; the next case turns on the
                      // month alone and gets 202603, so files of different years do not mix. CTe
                      // shows twice in this path, once for the model and once for the literal.
                      a.SepararPorCNPJ = a.SepararPorModelo = a.SepararPorAno = true;
                      a.SepararPorMes = a.SepararPorDia = a.AdicionarLiteral = true;
                  },
                  TipoArquivo::CTe, "/base/11222333000181/CTe/2026/03/07/CTe/"},
        CasoPasta{"MesSemAno", [](ArquivosConfCTe& a) { a.SepararPorMes = true; }, TipoArquivo::CTe,
                  "/base/202603/"},
        CasoPasta{"LiteralDoEvento", [](ArquivosConfCTe& a) { a.AdicionarLiteral = true; },
                  TipoArquivo::Evento, "/base/Evento/110111/"},
        CasoPasta{"OrdemTrocada",
                  [](ArquivosConfCTe& a) {
                      a.SepararPorCNPJ = a.SepararPorAno = true;
                      // The list sets the nesting: date before CNPJ gives 2026/11222333000181, the
                      // reverse of the all-separations case.
                      a.OrdenacaoPath = {TagOrdenacaoPath::opData, TagOrdenacaoPath::opCNPJ};
                  },
                  TipoArquivo::CTe, "/base/2026/11222333000181/"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The folder of an alphanumeric CNPJ keeps its letters; a numeric one keeps its digits.
TEST(PastaArquivo, PastaDoCNPJAlfanumerico) {
    ConfiguracoesCTe conf;
    conf.Arquivos.PathSalvar = "/base";
    conf.Arquivos.SepararPorCNPJ = true;
    DestinoArquivo destino;
    destino.tipo = TipoArquivo::CTe;
    for (const auto& [cnpj, pasta] : {std::pair{"12.ABC.345/01DE-35", "/base/12ABC34501DE35/"},
                                      std::pair{"12ABC34501DE35", "/base/12ABC34501DE35/"},
                                      std::pair{"11.222.333/0001-81", "/base/11222333000181/"}}) {
        // Punctuation is dropped and letters stay, so the masked and the bare form of one CNPJ
        // share a folder.
        destino.CNPJ = cnpj;
        EXPECT_EQ(PastaArquivo(conf, destino), pasta) << cnpj;
    }
}

TEST(GravarArquivo, DeclaracaoMarcasEPastas) {
    testing_support::PastaTemporaria pasta;
    // The missing folder is created, the two marks between the tags are removed, and the XML
    // declaration is put in front because the text has none.
    GravarArquivo("a.xml", "<a><-><->x</a>", pasta.str() + "/nova");
    EXPECT_EQ(testing_support::lerArquivo(pasta.caminho() / "nova/a.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>x</a>");
    const std::string declarado = "<?xml version=\"1.0\" encoding=\"utf-8\"?><b/>";
    // A name that carries its own path wins over the folder argument, which is not even created.
    // Text that already has a declaration is written unchanged, here with its lower-case utf-8.
    GravarArquivo(pasta.str() + "/outra/b.xml", declarado, pasta.str() + "/ignorada");
    EXPECT_EQ(testing_support::lerArquivo(pasta.caminho() / "outra/b.xml"), declarado);
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "ignorada"));
}

TEST(GravarArquivo, FalhaNomeiaOArquivo) {
    testing_support::PastaTemporaria pasta;
    // With no file name there is nothing to write to, so the call throws.
    EXPECT_THROW(GravarArquivo("", "<a/>", pasta.str()), xml::DFeException);
    testing_support::gravarArquivo(pasta.caminho() / "arquivo", "x");
    try {
        GravarArquivo("c.xml", "<c/>", pasta.str() + "/arquivo");  // a file, not a folder
        FAIL();
    } catch (const xml::DFeException& erro) {
        const std::string mensagem = erro.what();
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(mensagem.rfind("Erro ao salvar.\r\n", 0), 0U) << mensagem;
        EXPECT_NE(mensagem.find("c.xml"), std::string::npos) << mensagem;
    }
}

}  // namespace
}  // namespace cte::sefaz
