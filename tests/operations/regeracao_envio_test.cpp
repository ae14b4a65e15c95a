// Regenerating the mailer's send file: recipients in order, the bill's number and series.
#include "operations/regeracao_envio.h"

#include <gtest/gtest.h>

namespace {

// Checks two small helpers for regenerating the send file: one joins the client's addresses and
// the backup copy into a single list, the other fills the first and last boxes of a number and
// series range. Both work on plain strings, so no table or window is needed.
TEST(DestinatariosRegeracao, EmailsDoClienteEDepoisOBackup) {
    struct Caso {
        const char* email;
        const char* email2;
        const char* backup;
        const char* lista;
    };
    const Caso casos[] = {
        {"a@x.com", "b@x.com", "copia@t.com", "a@x.com;b@x.com;copia@t.com"},
        {"a@x.com ", "", "", "a@x.com"},
        {"", "b@x.com", "", ";b@x.com"},
        {"", "b@x.com", "copia@t.com", ";b@x.com;copia@t.com"},
        {"", "", "copia@t.com", "copia@t.com"},
        {"  ", "  ", "", ""},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(operations::destinatariosRegeracao(caso.email, caso.email2, caso.backup),
                  caso.lista)
            << caso.email << "|" << caso.email2 << "|" << caso.backup;
    }
}

TEST(CamposIniciaisRegeracao, NumeroESerieDoHostNasDuasCaixas) {
    const auto campos = operations::camposIniciais("000101", "001");
    EXPECT_EQ(campos.CodigoCTeIni, "000101");
    EXPECT_EQ(campos.CodigoCTeFim, "000101");
    EXPECT_EQ(campos.SerieIni, "001");
    EXPECT_EQ(campos.SerieFim, "001");
    // "-" is how the host passes no number and no series.
    const auto vazios = operations::camposIniciais("00000-", "-");
    // The dash may arrive padded with zeros to the width of a number, so "00000-" must empty the
    // box just as "-" does.
    EXPECT_EQ(vazios.CodigoCTeIni, "");
    EXPECT_EQ(vazios.SerieFim, "");
}

}  // namespace
