// Our own reports: cancellation notice, error, travel report, correction letter.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "cte/xml/access_key.h"
#include "dacte/carta_correcao_impressa.h"
#include "dacte/comprovante_cancelamento.h"
#include "dacte/dacte_test_apoio.h"
#include "dacte/dacte_textos.h"
#include "dacte/relatorio_mensagem_retorno.h"
#include "dacte/relatorio_viagem.h"
#include "report/report_error.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PastaTemporaria;

const platform::TDateTime kHoje = platform::encodeDateTime({2026, 12, 14, 10, 20, 30});

// The report's text as a reader copies it (blanks dropped), and a page image kept to look at.
std::string textoDe(const report::PreparedReport& relatorio, const std::string& artefato) {
    const PastaTemporaria pasta;
    const std::string pdf = (pasta.caminho() / "relatorio.pdf").string();
    report::exportPdf(relatorio, pdf, {"t", "t", "t", "t", "t"});
    report::writePageImage(relatorio, 0, 90,
                           (dacte_teste::pastaArtefatos() / (artefato + ".png")).string());
    return dacte_teste::semEspacos(report_oracle::run("/usr/bin/pdftotext", {"-raw", pdf, "-"}));
}

std::size_t ocorrencias(const std::string& texto, const std::string& trecho) {
    std::size_t total = 0;
    for (std::size_t at = texto.find(trecho); at != std::string::npos;
         at = texto.find(trecho, at + trecho.size())) {
        ++total;
    }
    return total;
}

void esperaTextos(const std::string& texto, const std::vector<std::string>& esperados) {
    for (const std::string& esperado : esperados) {
        EXPECT_NE(texto.find(dacte_teste::semEspacos(esperado)), std::string::npos)
            << "falta: " << esperado;
    }
}

TEST(ComprovanteCancelamento, TextosEValores) {
    dacte::ComprovanteCancelamento c;
    c.empresa = "TRANSPORTES SERRA AZUL LTDA";
    c.cnpjEmpresa = "23456789000195";
    c.codigo_crt = "000101";
    c.serie_crt = "001";
    c.chave = "35261223456789000195570010000001011246813574";
    c.assinat = "5bQJfsPAoe6n+BhC6GW4GouiPBI=";
    c.motivo = "Erro no valor do frete";
    c.data_auto = platform::encodeDateTime({2026, 12, 10});
    c.hora_auto = "14:31:05";
    c.prot_cte = "135260000012345";
    c.prot_can = "135260000099999";
    c.data_crt = platform::encodeDateTime({2026, 12, 10});
    c.data_can = platform::encodeDateTime({2026, 12, 11});
    c.vr_presta = 12850.5;
    c.codigo_tm = "12";
    c.desc_tm = "FRETE RODOVIARIO";
    c.remetente = "000045 - INDÚSTRIA METALÚRGICA PAULISTA LTDA";
    c.cnpj_cpf_rem = "43215678000102";
    c.destinatario = "000077 - COMERCIAL DE ALIMENTOS ARAUCÁRIA LTDA";
    c.cnpj_cpf_dest = "51987234000105";
    const std::string texto =
        textoDe(dacte::prepararComprovanteCancelamento(c), "ComprovanteCancelamento");
    esperaTextos(texto, {"Comprovante Conhecimento Transporte Eletrônico Cancelado",
                         "TRANSPORTES SERRA AZUL LTDA - CNPJ: 23.456.789/0001-95",
                         "Informações do CTe",
                         "Código CTe :",
                         "000101",
                         "Natureza Operação:",
                         "12 - FRETE RODOVIARIO",
                         "Remetente:",
                         "000045 - INDÚSTRIA",
                         "CNPJ/CPF:",
                         "Destinatário:",
                         "Data Emissão:",
                         "10/12/2026",
                         "Valor Total:",
                         "12.850,50",
                         "Chave CTe:",
                         c.chave,
                         "Assinatura:",
                         c.assinat,
                         "Data de Autorização:",
                         "Hora:",
                         "14:31:05",
                         "Protocolo de Autorização:",
                         "135260000012345",
                         "Protocolo de Cancelamento:",
                         "135260000099999",
                         "Data Cancelamento:",
                         "11/12/2026",
                         "Motivo:",
                         "Erro no valor do frete"});
    EXPECT_EQ(dacte::nomeArquivoCancelamento(c.chave), c.chave + "CAN.pdf");
    EXPECT_THROW(dacte::nomeArquivoCancelamento("../x"), report::ReportError);
    EXPECT_EQ(dacte::nomeArquivoCancelamento("35261212ABC34501DE35570010000001231123456789"),
              "35261212ABC34501DE35570010000001231123456789CAN.pdf");
    EXPECT_THROW(dacte::nomeArquivoCancelamento("3526/ABC"), report::ReportError);
}

// The company name comes blank-padded from the host's table: the header holds it trimmed.
TEST(ComprovanteCancelamento, CabecalhoComONomeAparado) {
    dacte::ComprovanteCancelamento c;
    c.empresa = "TRANSPORTES SERRA AZUL LTDA" + std::string(33, ' ');
    c.cnpjEmpresa = "23456789000195";
    const report::PreparedReport relatorio = dacte::prepararComprovanteCancelamento(c);
    ASSERT_FALSE(relatorio.pages.empty());
    std::string cabecalho;
    for (const report::PlacedObject& objeto : relatorio.pages[0].objects) {
        if (objeto.text.find("CNPJ:") != std::string::npos &&
            objeto.text.find("LTDA") != std::string::npos) {
            cabecalho = objeto.text;
        }
    }
    EXPECT_EQ(cabecalho, "TRANSPORTES SERRA AZUL LTDA  - CNPJ: 23.456.789/0001-95");
}

TEST(RelatorioErro, TextoDaMensagemComAData) {
    const std::string mensagem =
        "Rejeição 539: Duplicidade de CT-e\nchave 35261223456789000195570010000001011246813574";
    const std::string texto =
        textoDe(dacte::prepararRelatorioErro(mensagem, kHoje), "MensagemRetorno");
    esperaTextos(texto, {"Erro CTe", "14/12/2026 10:20:30", "Rejeição 539: Duplicidade de CT-e",
                         "chave 35261223456789000195570010000001011246813574"});
}

TEST(RelatorioViagem, PrimeiroTrechoComOCTeEOsOutrosEmBranco) {
    dacte::RelatorioViagem v;
    v.empresa = "TRANSPORTES SERRA AZUL LTDA";
    v.numeroRelatorio = "000101";
    v.placa = "ABC1D23";
    v.nomeOrigem = "INDÚSTRIA METALÚRGICA PAULISTA LTDA";
    v.cidadeOrigem = "SÃO PAULO";
    v.nomeDestino = "COMERCIAL DE ALIMENTOS ARAUCÁRIA LTDA";
    v.cidadeDestino = "CURITIBA";
    v.produto = "PEÇAS METÁLICAS";
    v.peso = "3250,500";
    v.frete = 185.0;
    v.freteTotal = 1850.0;
    v.motorista = "JOSÉ CARLOS PEREIRA";
    const std::string texto = textoDe(dacte::prepararRelatorioViagem(v, kHoje), "RelatorioViagem");
    esperaTextos(texto, {"Data: 14/12/2026", "Página: 1", "Relatório de Viagem",
                         "Empresa: TRANSPORTES SERRA AZUL LTDA", "RELATÓRIO Nº: 000101",
                         "PLACA: ABC1D23", "MOTORISTA: JOSÉ CARLOS PEREIRA", "KM INICIAL:",
                         "KM FINAL:", "Observação:", "CURITIBA", "PEÇAS METÁLICAS", "3250,500",
                         "FRETE/TN: 185,00", "FRETE TOTAL: 1.850,00", "Data Inicial: 14/12/2026"});
    EXPECT_EQ(ocorrencias(texto, "ORIGEM:"), 7u);
    EXPECT_EQ(ocorrencias(texto, "___/___/___"), 13u);  // six blank legs twice, one final date
    EXPECT_EQ(ocorrencias(texto, "14/12/2026"), 2u);
}

dacte::ParteCarta parte(const char* nome, const char* documento) {
    return {nome, "RUA UM",   "10",      "SALA 2", "CENTRO",    "Campinas",
            "SP", "13010100", documento, "",       "1932514400"};
}

dacte::CartaCorrecaoImpressa carta(std::size_t itens) {
    dacte::CartaCorrecaoImpressa c;
    c.emitente = parte("TRANSPORTES SERRA AZUL LTDA", "23456789000195");
    c.remetente = parte("REMETENTE SA", "43215678000102");
    c.destinatario = parte("DESTINATARIO SA", "51987234000105");
    c.expedidor = parte("EXPEDIDOR SA", "55789123000145");
    c.recebedor = parte("RECEBEDOR SA", "79456123000191");
    c.outroTomador = parte("PESSOA FISICA", "12345678909");
    c.chave = "35261223456789000195570010000001011246813574";
    c.serie = "001";
    c.numero = "000101";
    c.cteSai = "P";
    c.nroCor = 2;
    c.status = 135;
    c.protocolo = "135260000055555";
    for (std::size_t i = 1; i <= itens; ++i) {
        c.itens.push_back({"rem", "xNome", "NOME CORRIGIDO " + std::to_string(i)});
    }
    return c;
}

TEST(CartaCorrecao, TextosDaCartaEOTomadorPeloCodigo) {
    struct Caso {
        const char* fatCons;
        std::string tomador;
        std::string documento;
    };
    const Caso casos[] = {
        {"D", "DESTINATARIO SA", "51.987.234/0001-05"}, {"R", "REMETENTE SA", "43.215.678/0001-02"},
        {"C", "EXPEDIDOR SA", "55.789.123/0001-45"},    {"P", "RECEBEDOR SA", "79.456.123/0001-91"},
        {"X", "PESSOA FISICA", "123.456.789-09"},
    };
    for (const Caso& caso : casos) {
        dacte::CartaCorrecaoImpressa c = carta(2);
        c.fatCons = caso.fatCons;
        const std::string texto = textoDe(dacte::prepararCartaCorrecao(c, kHoje), "CartaCorrecao");
        esperaTextos(texto, {"TOMADOR DO SERVIÇO", caso.tomador, caso.documento});
    }
    const std::string texto =
        textoDe(dacte::prepararCartaCorrecao(carta(2), kHoje), "CartaCorrecao");
    esperaTextos(texto,
                 {"CARTA DE CORREÇÃO ELETRÔNICA",
                  "Não possui valor fiscal, simples representação da CCe indicada abaixo.",
                  "CONSULTE A AUTENTICIDADE DA CARTA DE CORREÇÃO ELETÔNICA NO SITE DO  SEFAZ "
                  "AUTORIZADORA",
                  "CONHECIMENTO DE TRANSPORTE ELETRÔNICO - CTe",
                  "Modelo",
                  "57",
                  "Série",
                  "Número",
                  "000101",
                  "Data e hora de emissão",
                  "Chave de acesso",
                  "EMITENTE",
                  "NOME / RAZÃO SOCIAL",
                  "TRANSPORTES SERRA AZUL LTDA",
                  "ENDEREÇO",
                  "RUA UM Nº10 SALA 2",
                  "MUNICÍPIO",
                  "Campinas - SP",
                  "CNPJ",
                  "23.456.789/0001-95",
                  "INSCRIÇÃO ESTADUAL",
                  "ISENTO",
                  "BAIRRO",
                  "C.E.P.",
                  "13.010-100",
                  "FONE",
                  "(19)3251-4400",
                  "CARTA DE CORREÇÃO ELETRÔNICA - CCe",
                  "AMBIENTE",
                  "PRODUÇÃO",
                  "DATA E HORA DE AUTORIZAÇÃO",
                  "EVENTO",
                  "110110",
                  "DESCRIÇÃO DO EVENTO",
                  "CARTA DE CORREÇÃO",
                  "SEQUÊNCIA DO EVENTO",
                  "STATUS",
                  "135",
                  "Nº PROTOCOLO",
                  "135260000055555",
                  "CONDIÇÕES DE USO",
                  "Art. 58-B",
                  "III - a data de emissão ou de saída.",
                  "CORREÇÕES REALIZADAS",
                  "ITEM",
                  "GRUPO ALTERADO",
                  "CAMPO ALTERADO",
                  "VALOR ALTERADO",
                  "<xNome>",
                  "NOME CORRIGIDO 2",
                  "Data e Hora de impressão: 14/12/2026 10:20:30"});
    EXPECT_EQ(texto.find("AMBIENTEDEHOMOLOGAÇÃO-SEMVALORFISCAL"), std::string::npos);
}

// The letter of a CT-e whose emitter has an alphanumeric CNPJ prints its key with the letters,
// in groups of four and in the barcode, and the CNPJ in its mask; a numeric key as before.
TEST(CartaCorrecao, ChaveDeCNPJAlfanumericoComAsLetras) {
    struct Caso {
        std::string cnpj, documentoImpresso;
    };
    const Caso casos[] = {
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"23456789000195", "23.456.789/0001-95"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.cnpj);
        dacte::CartaCorrecaoImpressa c = carta(1);
        c.emitente.cnpjCpf = caso.cnpj;
        const std::string chave = cte::xml::MontarChaveAcesso(
            {.cUF = 35,
             .dhEmi = platform::encodeDateTime({2026, 12, 10, 14, 30, 0}),
             .CNPJ = caso.cnpj,
             .serie = 1,
             .nCT = 123,
             .cCT = 12345678});
        c.chave = chave;
        const report::PreparedReport relatorio = dacte::prepararCartaCorrecao(c, kHoje);
        esperaTextos(textoDe(relatorio, "CartaCorrecao-" + caso.cnpj),
                     {chave, dacte::formatarEmGruposDeQuatro(chave), caso.documentoImpresso});
        const PastaTemporaria pasta;
        const std::string imagem = (pasta.caminho() / "carta.png").string();
        report::writePageImage(relatorio, 0, 200, imagem);
        EXPECT_EQ(report_oracle::barcodes(imagem), chave + "\n");
    }
}

// A correction of 500 characters, each word telling which item and place it is.
std::string correcaoLonga(std::size_t item) {
    std::string texto;
    for (int palavra = 1; texto.size() < 500; ++palavra) {
        texto += fmt::format("I{:02}P{:03} ", item, palavra);
    }
    return texto.substr(0, 500);
}

TEST(CartaCorrecao, CorrecoesLongasContinuamNaPaginaSeguinte) {
    dacte::CartaCorrecaoImpressa c = carta(0);
    for (std::size_t i = 1; i <= 20; ++i) {
        c.itens.push_back({"infCTeNorm", "xObs", correcaoLonga(i)});
    }
    const report::PreparedReport relatorio = dacte::prepararCartaCorrecao(c, kHoje);
    ASSERT_GE(relatorio.pages.size(), 2u);
    const std::string paginas = std::to_string(relatorio.pages.size());
    for (std::size_t pagina = 0; pagina < relatorio.pages.size(); ++pagina) {
        report::writePageImage(
            relatorio, pagina, 100,
            (dacte_teste::pastaArtefatos() / fmt::format("CartaCorrecaoLonga-{}.png", pagina + 1))
                .string());
    }
    const std::string texto = textoDe(relatorio, "CartaCorrecaoLonga");
    for (std::size_t i = 1; i <= 20; ++i) {
        EXPECT_NE(texto.find(dacte_teste::semEspacos(correcaoLonga(i))), std::string::npos)
            << "correção " << i << " cortada";
    }
    for (std::size_t pagina = 1; pagina <= relatorio.pages.size(); ++pagina) {
        EXPECT_EQ(ocorrencias(texto, "Página" + std::to_string(pagina) + "de" + paginas), 1u)
            << pagina;
    }
    // The column titles come again over the rows that continue.
    EXPECT_EQ(ocorrencias(texto, "VALORALTERADO"), relatorio.pages.size());
}

TEST(CartaCorrecao, LinhasAte32EMarcaDeHomologacao) {
    for (const std::size_t itens : {std::size_t{3}, std::size_t{32}, std::size_t{33}}) {
        dacte::CartaCorrecaoImpressa c = carta(itens);
        c.cteSai = "H";
        const report::PreparedReport relatorio = dacte::prepararCartaCorrecao(c, kHoje);
        const std::string texto = textoDe(relatorio, "CartaCorrecao");
        EXPECT_EQ(ocorrencias(texto, "<xNome>"), itens);
        EXPECT_NE(texto.find("AMBIENTEDEHOMOLOGAÇÃO-SEMVALORFISCAL"), std::string::npos);
        EXPECT_NE(texto.find("HOMOLOGAÇÃO-SEMVALORFISCAL"), std::string::npos);
        // The padding to 32 lines never adds a page.
        if (itens <= 32) {
            EXPECT_EQ(relatorio.pages.size(), 1u) << itens;
        }
    }
    EXPECT_EQ(dacte::cepDaCarta("13010-100"), "13.010-100");
    EXPECT_EQ(dacte::foneDaCarta("(19) 3251-4400"), "(19)3251-4400");
    EXPECT_EQ(dacte::documentoDaCarta("123.456.789-09"), "123.456.789-09");
}

}  // namespace
