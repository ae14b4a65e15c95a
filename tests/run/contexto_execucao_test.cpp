// The run's context from the host's parameters; the system root cut at the first FIRMA.
#include "run/contexto_execucao.h"

#include <gtest/gtest.h>

namespace {

// These tests feed the host's positional parameters to the run's context and check what is derived
// from them. The root is the company folder up to and including the separator before the first
// FIRMA, or blank when there is none. File paths then join the mount prefix, the company folder or
// root, and the file name, with backslashes turned into slashes.
struct CasoRaiz {
    const char* pastaEmpresa;
    const char* raiz;
};

TEST(RaizSistema, CortaNaPrimeiraFirmaEmQualquerCaixa) {
    const CasoRaiz casos[] = {
        {"\\QV\\FIRMA01", "\\QV\\"},
        {"\\qv\\firma02\\", "\\qv\\"},
        {"/srv/qv/Firma03", "/srv/qv/"},
        {"\\A\\FIRMA1\\FIRMA2", "\\A\\"},
        {"\\QV\\EMPRESA01", ""},
        {"FIRMA01", ""},  // no separator before FIRMA
        {"", ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(run::raizSistemaDe(caso.pastaEmpresa), caso.raiz) << caso.pastaEmpresa;
    }
}

TEST(ContextoExecucao, DerivaDosSeisParametros) {
    const auto ctx = run::derivarContexto({"\\QV\\FIRMA01", "1", "12", " 1 ", "007", "BASE"},
                                          "/mnt/c", "/mnt/c/QV/CTE/");
    EXPECT_EQ(ctx.PastaEmpresa, "\\QV\\FIRMA01");
    EXPECT_EQ(ctx.RaizSistema, "\\QV\\");
    EXPECT_EQ(ctx.OperacaoInformada, "1");
    EXPECT_EQ(ctx.Operacao, run::CodigoOperacao::CriaEnvia);
    // The number is padded to six digits, so "12" becomes "000012".
    EXPECT_EQ(ctx.NumeroCTe, "000012");
    EXPECT_EQ(ctx.SerieCTe, "1");  // trimmed, padded only where it is a key
    EXPECT_EQ(ctx.CodigoUsuario, "007");
    EXPECT_EQ(ctx.NomeBaseFDB, "BASE");
    EXPECT_EQ(ctx.caminhoEmpresa("CTe\\XML\\"), "/mnt/c/QV/FIRMA01/CTe/XML/");
    EXPECT_EQ(ctx.caminhoRaiz("QVTALP.ini"), "/mnt/c/QV/QVTALP.ini");
}

TEST(ContextoExecucao, ParametrosQueFaltamFicamVazios) {
    const auto ctx = run::derivarContexto({"\\QV\\FIRMA01"}, "", "/opt/QV/CTE/");
    // A missing operation gives no value at all, while a missing number is still padded, to
    // "000000".
    EXPECT_EQ(ctx.Operacao, std::nullopt);
    EXPECT_EQ(ctx.NumeroCTe, "000000");
    EXPECT_EQ(ctx.SerieCTe, "");
    // With an empty mount prefix the path starts at the file system's root.
    EXPECT_EQ(ctx.caminhoEmpresa("VeroviRI.ini"), "/QV/FIRMA01/VeroviRI.ini");
}

}  // namespace
