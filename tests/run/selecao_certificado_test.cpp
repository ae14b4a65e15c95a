// Picking the company certificate: the chosen serial, or blank with a warning when none.
#include "run/selecao_certificado.h"

#include <gtest/gtest.h>

#include "ui/scripted/scripted_ui.h"

namespace {

// Certificates are built in memory and a scripted screen answers the choice, so the tests need no
// certificate file or window. escolherCertificado offers the certificates as lines of text, maps
// the chosen index to a serial and returns blank when nothing is chosen. For an empty list it
// shows a message naming the folder and opens no list.
cte::sefaz::DadosCertificado certificado(const char* razao, const char* serie) {
    cte::sefaz::DadosCertificado dados;
    dados.RazaoSocial = razao;
    dados.CNPJ = "11222333000181";
    dados.NumeroSerie = serie;
    dados.DataVenc = platform::encodeDateTime({2027, 3, 31, 23, 59, 59, 0});
    return dados;
}

TEST(EscolherCertificado, DevolveASerieDoEscolhidoOuVazio) {
    const std::vector<cte::sefaz::DadosCertificado> lista = {
        certificado("TRANSPORTES A LTDA", "1A2B"), certificado("TRANSPORTES B LTDA", "3C4D")};
    struct Caso {
        std::optional<std::size_t> escolha;
        const char* serie;
    };
    // Indexes start at zero, so 1 gives "3C4D". Index 0 is a real choice and must stay distinct
    // from nullopt, which means none.
    for (const Caso& caso : {Caso{1, "3C4D"}, Caso{0, "1A2B"}, Caso{std::nullopt, ""}}) {
        ui::ScriptedUi tela;
        // The answer has to be queued before the call that asks for it.
        tela.escolhas.push_back(caso.escolha);
        // The one scripted screen fills both interface parameters, so messages and lists are
        // recorded in the same object.
        EXPECT_EQ(run::escolherCertificado(lista, "/QV/CERT", tela, tela), caso.serie);
        ASSERT_EQ(tela.listas.size(), 1u);
        EXPECT_EQ(tela.listas[0][0],
                  "TRANSPORTES A LTDA - CNPJ 11222333000181 - vence em 31/03/2027 - série 1A2B");
    }
}

TEST(EscolherCertificado, PastaSemCertificadoAvisaEDevolveVazio) {
    ui::ScriptedUi tela;
    EXPECT_EQ(run::escolherCertificado({}, "/srv/QV/CERT", tela, tela), "");
    ASSERT_EQ(tela.mensagens.size(), 1u);
    EXPECT_NE(tela.mensagens[0].texto.find("/srv/QV/CERT"), std::string::npos);
    EXPECT_TRUE(tela.listas.empty());
}

}  // namespace
