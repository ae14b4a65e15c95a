// Operations 5 and 20 end to end: the real VAREr2 on the demo company, on the DBF tables and on
// a Firebird database. The DACTE of a bill authorised by operation 1 printed again, the
// refusals of a bill that cannot be printed, the cancellation notice and the travel report,
// their PDFs read back by pdftotext.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "integration/teste_varer2.h"
#include "support/cups_privado.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

using platform::trim;
using testing_support::BaseDemo;

// The PDF's text with each run of blanks made one, so that a label and its value read
// "PLACA: BRA-2E19" wherever the layout puts them.
std::string textoDoPdf(const fs::path& pdf) {
    const auto saida =
        testing_support::executarPrograma("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"});
    EXPECT_EQ(saida.status, 0) << saida.err;
    std::string texto;
    for (const char c : saida.out) {
        if (c != ' ' || texto.empty() || texto.back() != ' ') {
            texto += c;
        }
    }
    return texto;
}

class ReimpressaoVarer2 : public testing_support::TesteVarer2 {
  protected:
    // Every run answers the console's questions: "N" unless the test says otherwise.
    std::string executar(const std::string& operacao, const std::string& numero,
                         const std::string& respostas = "N") const {
        return TesteVarer2::executar(operacao, numero, {"--respostas=" + respostas});
    }

    std::string chaveDe(const std::string& numero) const {
        auto linha = banco()->select("SELECT CH_CTE FROM SICRTC WHERE CODIGO_CRT = ?", {numero});
        return linha->next() ? trim(linha->text("CH_CTE")) : std::string();
    }

    // The text of the one preview that holds `marca`; empty when none does.
    std::string visualizacaoCom(const std::string& marca) const {
        for (const fs::path& pdf : pdfsEm("visualizar")) {
            if (const std::string texto = textoDoPdf(pdf); contem(texto, marca)) {
                return texto;
            }
        }
        return {};
    }
};

TEST_P(ReimpressaoVarer2, AutorizadoTemODACTEEOPdfDeNovo) {
    const std::string envio = executar("1", "000101");
    EXPECT_TRUE(contem(envio, "Deseja visualizar o Relatório de Viagem?")) << envio;
    EXPECT_TRUE(visualizacaoCom("Relatório de Viagem").empty()) << "relatório sem o Sim";
    const std::string chave = chaveDe("000101");
    ASSERT_EQ(chave.size(), 44u);
    removerPdfs();

    const std::string saida = executar("5", "000101");
    const std::vector<fs::path> pdfs = pdfsEm("pdf");
    ASSERT_EQ(pdfs.size(), 1u) << saida;
    EXPECT_EQ(pdfs[0].filename(), chave + "-cte.pdf");
    auto registro = banco()->select("SELECT PROT_CTE FROM SICTEREG WHERE CODIGO_CTE = '000000101'");
    ASSERT_TRUE(registro->next());
    const std::string dacte = textoDoPdf(pdfs[0]);
    for (const std::string& texto :
         {std::string("DACTE"), std::string("Nº. 000.000.101"),
          std::string("PROTOCOLO DE AUTORIZAÇÃO DE USO"), trim(registro->text("PROT_CTE")),
          std::string("AV PAULISTA, Nº 1578"), std::string("1.237,00")}) {
        EXPECT_TRUE(contem(dacte, texto)) << texto << "\n" << dacte;
    }
    EXPECT_FALSE(visualizacaoCom("DACTE").empty()) << "o DACTE não foi visualizado\n" << saida;
    EXPECT_FALSE(contem(saida, "ainda não enviado")) << saida;
}

// The page text of a printed document without the print's own date and time.
std::string textoImpresso(const testing_support::TrabalhoImpresso& trabalho, const fs::path& pasta,
                          const std::string& nome) {
    const fs::path pdf = pasta / nome;
    testing_support::gravarArquivo(pdf, trabalho.documento);
    std::string texto;
    std::istringstream linhas(textoDoPdf(pdf));
    for (std::string linha; std::getline(linhas, linha);) {
        if (linha.find("DATA E HORA DA IMPRESSÃO") == std::string::npos) {
            texto += linha + "\n";
        }
    }
    return texto;
}

// Without a window the DACTE goes to the (default) CUPS printer with the copies of
// VeroviRI.ini, and the reprint from the stored XML prints what the emission printed.
TEST_P(ReimpressaoVarer2, EmissaoEReimpressaoNaImpressoraComAsMesmasPaginas) {
    testing_support::CupsPrivado cups;
    ::setenv("CUPS_SERVER", cups.socket().c_str(), 1);
    const fs::path ini = pastaEmpresa() / "VeroviRI.ini";
    std::string configuracao = testing_support::lerArquivo(ini);
    configuracao =
        contem(configuracao, "NumCopias=")
            ? std::regex_replace(configuracao, std::regex("NumCopias=[^\r\n]*"), "NumCopias=2")
            : std::regex_replace(configuracao, std::regex("\\[CTe\\]\r?\n"),
                                 "[CTe]\r\nNumCopias=2\r\n");
    testing_support::gravarArquivo(ini, configuracao);

    const std::string envio = executar("1", "000101");
    const std::string reimpressao = executar("5", "000101");
    ::unsetenv("CUPS_SERVER");
    const std::vector<testing_support::TrabalhoImpresso> trabalhos = cups.trabalhos(2);
    ASSERT_EQ(trabalhos.size(), 2u) << envio << reimpressao;
    EXPECT_EQ(trabalhos[0].copias, 2);
    EXPECT_EQ(trabalhos[1].copias, 2);
    const testing_support::PastaTemporaria pasta;
    const std::string primeiro = textoImpresso(trabalhos[0], pasta.caminho(), "1.pdf");
    const std::string segundo = textoImpresso(trabalhos[1], pasta.caminho(), "2.pdf");
    EXPECT_TRUE(contem(primeiro, "Nº. 000.000.101")) << primeiro;
    EXPECT_EQ(primeiro, segundo);
    EXPECT_TRUE(pdfsEm("visualizar").empty()) << "impresso, sem visualização";
}

TEST_P(ReimpressaoVarer2, NaoAutorizadoAvisaENaoImprime) {
    const std::string saida = executar("5", "000102");
    EXPECT_TRUE(contem(saida, "Impressão CTe")) << saida;
    EXPECT_TRUE(contem(saida, "CTe de Código: 000102 e Série: 001 sem o protocolo de autorização!"))
        << saida;
    EXPECT_TRUE(contem(saida, "É necessário autorizar o CTe para reimprimi-lo.")) << saida;
    EXPECT_TRUE(pdfsEm("pdf").empty());
    EXPECT_TRUE(pdfsEm("visualizar").empty());
}

// The demo's authorised 000110 has its registration but no stored XML; its registration is
// then changed step by step into the states operation 5 tells apart.
TEST_P(ReimpressaoVarer2, RegistroDecideOQueSeImprime) {
    struct Passo {
        const char* descricao;
        const char* alteracao;  // SICTEREG change before the run; none for the first step
        std::vector<db::Value> valores;
        std::vector<std::string> textos;
        bool comprovante;
    };
    const Passo passos[] = {
        {"XML ausente",
         nullptr,
         {},
         {"Impressão CTe",
          "O arquivo XML do CTe de Código: 000110 e Série: 001 não existe no "
          "diretório",
          "Para recriar o XML basta realizar a Consulta deste CTe."},
         false},
        {"ainda não enviado",
         "UPDATE SICTEREG SET RECIBO = '', MENSAGEM = ?",
         {std::string("Rejeição: Duplicidade de CT-e")},
         {"Conhecimento Eletrônico Transporte ainda não enviado."},
         false},
        {"cancelado",
         "UPDATE SICTEREG SET CANCELADA = 'S', MOTIVO = ?, PROT_CAN = ?, DATA_CAN = ?",
         {std::string("Erro no valor do frete informado"), std::string("135260004567999"),
          db::Date{2026, 12, 12}},
         {},
         true},
    };
    const std::string chave = chaveDe("000110");
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.descricao);
        if (passo.alteracao != nullptr) {
            banco()->execute(std::string(passo.alteracao) + " WHERE CODIGO_CTE = '000000110'",
                             passo.valores);
        }
        const std::string saida = executar("5", "000110");
        EXPECT_FALSE(contem(saida, "Relatório de Viagem?")) << "oferecido fora do envio";
        for (const std::string& texto : passo.textos) {
            EXPECT_TRUE(contem(saida, texto)) << texto << "\n" << saida;
        }
        const std::vector<fs::path> pdfs = pdfsEm("pdf");
        if (!passo.comprovante) {
            EXPECT_TRUE(pdfs.empty()) << saida;
            EXPECT_TRUE(pdfsEm("visualizar").empty()) << saida;
            continue;
        }
        ASSERT_EQ(pdfs.size(), 1u) << saida;
        EXPECT_EQ(pdfs[0].filename(), chave + "CAN.pdf");
        const std::string comprovante = textoDoPdf(pdfs[0]);
        for (const char* texto :
             {"Comprovante Conhecimento Transporte Eletrônico Cancelado",
              "TRANSPORTES SERRA AZUL LTDA - CNPJ: 23.456.789/0001-95", "000110 - Série 001",
              "001 - FRETE NORMAL", "MERCANTIL NORDESTE DE ELETROS LTDA", "1.237,00",
              "Protocolo de Autorização: 135260004567891",
              "Protocolo de Cancelamento: 135260004567999", "Data Cancelamento: 12/12/2026",
              "Motivo: Erro no valor do frete informado"}) {
            EXPECT_TRUE(contem(comprovante, texto)) << texto << "\n" << comprovante;
        }
        EXPECT_TRUE(contem(comprovante, chave)) << comprovante;
        EXPECT_FALSE(visualizacaoCom("Cancelado").empty()) << saida;
    }
}

TEST_P(ReimpressaoVarer2, Operacao20MostraORelatorioDeViagem) {
    const std::string saida = executar("20", "000101");
    const std::string relatorio = visualizacaoCom("Relatório de Viagem");
    ASSERT_FALSE(relatorio.empty()) << saida;
    for (const char* texto :
         {"Empresa: TRANSPORTES SERRA AZUL LTDA", "RELATÓRIO Nº: 000101", "PLACA: BRA-2E19",
          "MOTORISTA: JOSÉ CARLOS PEREIRA", "INDÚSTRIA METALÚRGICA PAULISTA LTDA", "Curitiba",
          "PEÇAS E COMPONENTES METÁLICOS", "1480,5", "FRETE/TN: 850,00", "FRETE TOTAL: 1.237,00"}) {
        EXPECT_TRUE(contem(relatorio, texto)) << texto << "\n" << relatorio;
    }
    std::size_t origens = 0;
    for (auto pos = relatorio.find("ORIGEM:"); pos != std::string::npos;
         pos = relatorio.find("ORIGEM:", pos + 1)) {
        ++origens;
    }
    EXPECT_EQ(origens, 7u);
    EXPECT_TRUE(pdfsEm("pdf").empty());
}

TEST_P(ReimpressaoVarer2, EnvioAutorizadoOfereceORelatorioDeViagem) {
    const std::string saida = executar("1", "000101", "S");
    EXPECT_TRUE(contem(saida, "Deseja visualizar o Relatório de Viagem?")) << saida;
    EXPECT_TRUE(contem(visualizacaoCom("Relatório de Viagem"), "PLACA: BRA-2E19")) << saida;
}

// The view button after a consultation by key prints the authorised CT-e's DACTE; after any
// other operation it prints the memo as the error report.
TEST_P(ReimpressaoVarer2, BotaoVisualizar) {
    executar("1", "000101");
    removerPdfs();
    const std::string consulta = executar("3", "000101", "S");
    EXPECT_TRUE(contem(consulta, "Visualizar DACTe?")) << consulta;
    EXPECT_TRUE(contem(visualizacaoCom("DACTE"), "Nº. 000.000.101")) << consulta;

    removerPdfs();
    banco()->execute("UPDATE SICTEREG SET RECIBO = '', MENSAGEM = ? WHERE CODIGO_CTE = '000000110'",
                     {std::string("Rejeição: Duplicidade de CT-e")});
    const std::string naoEnviado = executar("5", "000110", "S");
    EXPECT_TRUE(contem(visualizacaoCom("Erro CTe"),
                       "Conhecimento Eletrônico Transporte ainda não enviado."))
        << naoEnviado;
}

INSTANTIATE_TEST_SUITE_P(Bancos, ReimpressaoVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird),
                         testing_support::nomeDaBase);

}  // namespace
