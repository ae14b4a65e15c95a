// The DACTE renderer: templates, one PDF per document, preview, events, safe file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "dacte/dacte_fr.h"
#include "dacte/dacte_test_apoio.h"
#include "dacte/exportar_dacte.h"
#include "dacte/modelos_dacte.h"
#include "dacte/visualizador_pdf.h"
#include "report/report_error.h"
#include "report/template_loader.h"
#include "support/cte_exemplos.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

using testing_support::PastaTemporaria;
namespace fs = std::filesystem;

// The renderers of these tests share this clock, which is set to 14/12/2026 09:00, so the time
// they are given does not depend on the machine running them.
const testing_support::RelogioManual kRelogio(platform::encodeDateTime({2026, 12, 14, 9, 0, 0}));
const std::string kChave(cte_exemplos::kChaveRodoviario);

// Runs an action and gives back the text of the std::exception it throws. When nothing is thrown
// it returns a fixed phrase, so a comparison with the expected message fails and shows that phrase
// instead of passing unnoticed. An exception of another kind is not caught here.
std::string mensagemDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& falha) {
        return falha.what();
    }
    return "(nenhuma falha)";
}

// The value of one "Campo:   valor" line of pdfinfo.
std::string campoInfo(const std::string& info, const std::string& campo) {
    // The newline put in front lets the first field be found like the others, and ties the search
    // to the start of a line: "\nTitle:" cannot match inside "Subtitle:".
    const std::string linhas = "\n" + info;
    const std::size_t inicio = linhas.find("\n" + campo + ":");
    if (inicio == std::string::npos) {
        return {};
    }
    // The 2 skips the newline and the colon: for "\nTitle:   X" found at 0, the search for the
    // value starts at 0 + 5 + 2 = 7, just after the colon. A field left blank stops at its own
    // newline, so the length is 0 and the result is empty. A field that is not there at all gives
    // empty too.
    const std::size_t valor = linhas.find_first_not_of(' ', inicio + campo.size() + 2);
    return linhas.substr(valor, linhas.find('\n', valor) - valor);
}

TEST(DacteRenderizador, CaminhoDoModeloEmBrancoOuInvalido) {
    dacte::CTeDACTEFR renderizador(kRelogio);
    const cte::model::CTe cte = dacte_teste::cteDeTeste();
    struct Caso {
        std::string fastFile;
        std::string mensagem;
    };
    // A path of spaces only counts as no path, so it gets the same message as the empty one; a
    // path that names no file is quoted in the message.
    const Caso casos[] = {
        {"", "Caminho do arquivo de impressão do DACTE não assinalado."},
        {"   ", "Caminho do arquivo de impressão do DACTE não assinalado."},
        {"/nao/existe/DACTE_3_02.fr3",
         "Caminho do arquivo de impressão do DACTE \"/nao/existe/DACTE_3_02.fr3\" inválido."},
    };
    for (const Caso& caso : casos) {
        // One renderer goes through the three cases, so the path has to be checked again on each
        // call, and the two ways of asking for the print must give the same message.
        renderizador.FastFile = caso.fastFile;
        EXPECT_EQ(mensagemDe([&] { renderizador.GetPreparedReport(&cte); }), caso.mensagem);
        EXPECT_EQ(mensagemDe([&] { renderizador.ImprimirDACTEPDF(&cte); }), caso.mensagem);
    }
    // Events and number invalidations have template settings of their own, which are left empty
    // here. FastFile still holds the invalid path of the last case, yet the message must speak of
    // the event or of the INUTILIZAÇÃO and not of the DACTE.
    dacte::DadosEvento evento;
    evento.Id = "ID1101103526";
    EXPECT_EQ(mensagemDe([&] { renderizador.ImprimirEVENTOPDF(evento); }),
              "Caminho do arquivo de impressão do EVENTO não assinalado.");
    EXPECT_EQ(mensagemDe([&] { renderizador.ImprimirINUTILIZACAOPDF({}); }),
              "Caminho do arquivo de impressão do INUTILIZAÇÃO não assinalado.");
}

TEST(DacteRenderizador, ModeloDadoComoTextoEhUsadoDiretamente) {
    dacte::CTeDACTEFR renderizador(kRelogio);
    // FastFile takes either the path of a template or the template's own text. The document is
    // passed in the call, so no component list has to be set.
    renderizador.FastFile = dacte_teste::modeloEmbutido("DACTE_OS.fr3");
    const cte::model::CTe cte = cte_exemplos::cteOS();
    EXPECT_EQ(renderizador.GetPreparedReport(&cte).pages.size(), 1u);
}

// A field that cannot fit is told before the print, by name; the real templates tell nothing
// for an ordinary document.
TEST(DacteRenderizador, CampoQueNaoCabeViraAvisoAntesDaImpressao) {
    const cte::model::CTe cte = cte_exemplos::cteRodoviario();
    dacte::CTeDACTEFR apertado(kRelogio);
    // Both texts print the same company name: the first has a width of 8 and may not wrap, the
    // second has 100. Only the first can be cut, so exactly one warning is expected.
    apertado.FastFile = R"(<report><band name="Emitente" height="10">
        <text name="NomeEmitente" width="8" height="4" wrap="false">[Emitente."XNome"]</text>
        <text name="Folga" x="10" width="100" height="4">[Emitente."XNome"]</text>
        </band></report>)";
    apertado.GetPreparedReport(&cte);
    ASSERT_EQ(apertado.avisos().size(), 1u);
    // rfind from position 0 returns 0 only when the warning begins with this text. The comparison
    // stops after the first 10 bytes of the name, so the test does not settle how much of the
    // field the warning quotes.
    EXPECT_EQ(apertado.avisos()[0].rfind("O DACTE " + kChave +
                                             ": o campo \"NomeEmitente\" "
                                             "(banda \"Emitente\", folha 1) não cabe no seu espaço "
                                             "e sairá cortado: \"" +
                                             cte.emit.xNome.substr(0, 10),
                                         0),
              0u)
        << apertado.avisos()[0];
    // The next print tells its own warnings only.
    apertado.FastFile = dacte_teste::modeloEmbutido("DACTE_3_02.fr3");
    apertado.GetPreparedReport(&cte);
    EXPECT_TRUE(apertado.avisos().empty()) << apertado.avisos()[0];

    for (const char* modelo : {"DACTE_3_02.fr3", "DACTE_3_00-Contig.fr3", "DACTE2Vias_3_00.fr3"}) {
        // A new renderer for each template, so a warning seen here can only come from the print
        // just made.
        dacte::CTeDACTEFR renderizador(kRelogio);
        renderizador.FastFile = dacte_teste::modeloEmbutido(modelo);
        renderizador.GetPreparedReport(&cte);
        EXPECT_TRUE(renderizador.avisos().empty())
            << modelo << ": " << (renderizador.avisos().empty() ? "" : renderizador.avisos()[0]);
    }
}

// The IBS/CBS box of a 4.00 document holds the largest service values and rates of four
// decimals without cutting any of them.
TEST(DacteRenderizador, IBSCBSDeValoresGrandesCabeNosModelos) {
    using cte::model::Currency;
    const auto milhoes = Currency::fromUnits(99999999999);  // 9,999,999.9999
    struct Modelo {
        const char* nome;
        cte::model::CTe documento;
    };
    // Each element is taken by value because the members of an initializer list are const and the
    // document is changed below.
    for (Modelo modelo : {Modelo{"DACTE_3_02.fr3", cte_exemplos::cteRodoviario()},
                          Modelo{"DACTE_3_00-Contig.fr3", cte_exemplos::cteRodoviario()},
                          Modelo{"DACTE_Rascunho.fr3", cte_exemplos::cteRodoviario()},
                          Modelo{"DACTE2Vias_3_00.fr3", cte_exemplos::cteRodoviario()},
                          Modelo{"DACTE_OS.fr3", cte_exemplos::cteOS()},
                          Modelo{"DACTE_OS_Rascunho.fr3", cte_exemplos::cteOS()}}) {
        SCOPED_TRACE(modelo.nome);
        // The move to layout 4.00 comes before the amounts are set, so nothing it writes into the
        // tax group can replace the large values under test.
        cte_exemplos::leiaute400(modelo.documento);
        cte::model::IBSCBS& tributo = modelo.documento.imp.IBSCBS;
        tributo.cClassTrib = "200034";
        tributo.vBC = tributo.vIBSUF = tributo.vIBSMun = tributo.vIBS = tributo.vCBS = milhoes;
        // Units are ten-thousandths, so 999999 is 99.9999, the widest rate with two digits before
        // the decimal point.
        tributo.pIBSUF = tributo.pIBSMun = tributo.pCBS = Currency::fromUnits(999999);
        modelo.documento.imp.vTotDFe = milhoes;
        dacte::CTeDACTEFR renderizador(kRelogio);
        renderizador.FastFile = dacte_teste::modeloEmbutido(modelo.nome);
        renderizador.GetPreparedReport(&modelo.documento);
        EXPECT_TRUE(renderizador.avisos().empty())
            << (renderizador.avisos().empty() ? "" : renderizador.avisos()[0]);
    }
}

TEST(DacteRenderizador, SemDocumentoNemComponente) {
    const PastaTemporaria pasta;
    dacte::CTeDACTEFR renderizador(kRelogio);
    renderizador.FastFile = dacte_teste::modeloEmbutido("DACTE_3_02.fr3");
    renderizador.PathPDF = pasta.str();
    // The template is valid, so the check goes on to the next thing needed: with neither a
    // document in the call nor a component list there is nothing to print. The empty folder
    // afterwards shows that the failure comes before any file is written.
    EXPECT_EQ(mensagemDe([&] { renderizador.ImprimirDACTEPDF(); }),
              "Propriedade ComponenteCTe não assinalada.");
    EXPECT_TRUE(fs::is_empty(pasta.caminho()));
    // The template's fault is told first.
    renderizador.FastFile.clear();
    EXPECT_EQ(mensagemDe([&] { renderizador.ImprimirDACTE(); }),
              "Caminho do arquivo de impressão do DACTE não assinalado.");
}

TEST(DacteRenderizador, OperacoesDaClasseBaseSoFalham) {
    dacte::CTeDACTEClass base;
    // The base class draws nothing: each operation tried here throws the bare name of what was
    // asked, "Imprimir" for a print and "ImprimirPDF" for a PDF.
    EXPECT_EQ(mensagemDe([&] { base.ImprimirDACTE(); }), "Imprimir");
    EXPECT_EQ(mensagemDe([&] { base.ImprimirDACTEPDF(); }), "ImprimirPDF");
    EXPECT_EQ(mensagemDe([&] { base.ImprimirEVENTO({}); }), "Imprimir");
    EXPECT_EQ(mensagemDe([&] { base.ImprimirINUTILIZACAOPDF({}); }), "ImprimirPDF");
}

// Every document of the component's list gets its own PDF, named by its key, in a folder
// created on the way, with the fields a mail client shows.
TEST(DacteRenderizador, PdfDeCadaDocumentoDaLista) {
    const PastaTemporaria pasta;
    cte::model::Conhecimentos lista;
    lista.Add().CTe = dacte_teste::cteDeTeste();
    lista.Add().CTe = cte_exemplos::cteOS();
    dacte::CTeDACTEFR renderizador(kRelogio);
    renderizador.ComponenteCTe = &lista;
    renderizador.FastFile = dacte_teste::modeloEmbutido("DACTE_3_02.fr3");
    renderizador.Sistema = "QV Sistemas Ltda";
    renderizador.PathPDF = (pasta.caminho() / "CTe" / "PDF").string();
    renderizador.ImprimirDACTEPDF();

    // The generated files are reported in the order of the list. Each name is the document's key
    // followed by "-cte.pdf", so different keys keep two documents from writing to the same file.
    const std::vector<std::string> esperados = {
        (pasta.caminho() / "CTe" / "PDF" / (kChave + "-cte.pdf")).string(),
        (pasta.caminho() / "CTe" / "PDF" / (std::string(cte_exemplos::kChaveOS) + "-cte.pdf"))
            .string()};
    EXPECT_EQ(renderizador.arquivosGerados(), esperados);
    const std::string info = report_oracle::info(esperados[0]);
    // The three descriptive fields carry the same fixed title, while Author and Creator below come
    // from the Sistema setting.
    for (const char* campo : {"Title", "Subject", "Keywords"}) {
        EXPECT_EQ(campoInfo(info, campo), "Conhecimento de Transporte Eletrônico") << campo;
    }
    EXPECT_EQ(campoInfo(info, "Author"), "QV Sistemas Ltda");
    EXPECT_EQ(campoInfo(info, "Creator"), "QV Sistemas Ltda");
}

// Each document of one print decides for itself whether the lotação block shows.
TEST(DacteRenderizador, BlocoDeLotacaoPorDocumento) {
    cte::model::Conhecimentos lista;
    // The values alternate so that a choice left over from the page before would show: if the
    // block stayed as the second document left it, the third page would be wrong. Each document
    // has the same CIOT, so whether it appears depends on lota alone.
    for (const auto lotacao :
         {cte::model::Lotacao::ltSim, cte::model::Lotacao::ltNao, cte::model::Lotacao::ltSim}) {
        lista.Add().CTe = dacte_teste::cteDeTeste();
        lista[lista.Count() - 1].CTe.infCTeNorm.rodo.lota = lotacao;
        lista[lista.Count() - 1].CTe.infCTeNorm.rodo.CIOT = "123456789012";
    }
    dacte::CTeDACTEFR renderizador(kRelogio);
    renderizador.ComponenteCTe = &lista;
    renderizador.FastFile = dacte_teste::modeloEmbutido("DACTE_3_02.fr3");
    const report::PreparedReport paginas = renderizador.GetPreparedReport();
    ASSERT_EQ(paginas.pages.size(), 3u);
    for (std::size_t pagina = 0; pagina < 3; ++pagina) {
        bool ciot = false;
        for (const report::PlacedObject& objeto : paginas.pages[pagina].objects) {
            ciot = ciot || objeto.text == "123456789012";
        }
        // The CIOT must stand on page index 1 only, that of the ltNao document.
        EXPECT_EQ(ciot, pagina == 1) << pagina;
    }
}

// The texts of each page, in order.
std::vector<std::vector<std::string>> textosPorPagina(const report::PreparedReport& relatorio) {
    std::vector<std::vector<std::string>> paginas;
    for (const report::PreparedPage& pagina : relatorio.pages) {
        // The page gets its entry before its objects are read, so a page without objects still
        // counts and the indexes stay equal to the page numbers.
        paginas.emplace_back();
        for (const report::PlacedObject& objeto : pagina.objects) {
            paginas.back().push_back(objeto.text);
        }
    }
    return paginas;
}

// Pages laid out for the preview are given again to the PDF of the same document only: the
// other documents of the list are laid out from their own data.
TEST(DacteRenderizador, PaginasReaproveitadasSoDoMesmoDocumento) {
    cte::model::Conhecimentos lista;
    lista.Add().CTe = dacte_teste::cteDeTeste();
    lista.Add().CTe = cte_exemplos::cteOS();
    const PastaTemporaria pasta;
    ui::ScriptedUi tela;
    dacte::VisualizadorPDF visualizador(pasta.str(), tela);
    dacte::CTeDACTEFR renderizador(kRelogio, &visualizador);
    // This second renderer never shows a preview and does not reuse pages, so what it lays out is
    // the reference for the other one.
    dacte::CTeDACTEFR semReaproveitar(kRelogio);
    for (dacte::CTeDACTEFR* cada : {&renderizador, &semReaproveitar}) {
        cada->ComponenteCTe = &lista;
        cada->FastFile = dacte_teste::modeloEmbutido("DACTE_3_02.fr3");
    }
    renderizador.ReaproveitarPaginas = true;
    // The second document of the list is previewed, through the address it has in the list. Its
    // kept pages must then serve for position 1 and not be handed to position 0.
    renderizador.ImprimirDACTE(&lista[1].CTe);

    const auto esperadas = textosPorPagina(semReaproveitar.GetPreparedReport());
    ASSERT_EQ(esperadas.size(), 2u);
    // If the two documents had the same texts, pages given to the wrong one would go unnoticed by
    // the comparison below.
    EXPECT_NE(esperadas[0], esperadas[1]);
    EXPECT_EQ(textosPorPagina(renderizador.GetPreparedReport()), esperadas);
}

TEST(DacteRenderizador, PastaPdfEmBrancoFicaNaPastaDoPrograma) {
    const PastaTemporaria pasta;
    dacte::CTeDACTEFR renderizador(kRelogio);
    renderizador.PastaPrograma = pasta.str() + "/";
    EXPECT_EQ(renderizador.pastaPDF(), pasta.str() + "/pdf/");
    // A folder set in PathPDF takes the place of the program's "pdf" folder. Backslashes become
    // slashes and the result ends with one, so a file name can be appended directly.
    renderizador.PathPDF = pasta.str() + "\\CTe\\PDF";
    EXPECT_EQ(renderizador.pastaPDF(), pasta.str() + "/CTe/PDF/");
}

// The preview without a window: the pages become a PDF whose path the user is told.
TEST(DacteRenderizador, VisualizacaoGravaOPdfEMostraOCaminho) {
    const PastaTemporaria pasta;
    ui::ScriptedUi tela;
    dacte::VisualizadorPDF visualizador(pasta.str(), tela);
    dacte::CTeDACTEFR renderizador(kRelogio, &visualizador);
    renderizador.FastFile = dacte_teste::modeloEmbutido("DACTE_3_02.fr3");
    const cte::model::CTe cte = dacte_teste::cteDeTeste();
    renderizador.ImprimirDACTE(&cte);
    // The same document is shown again while the renderer's clock stands still, and the second
    // preview must still get a file name of its own.
    renderizador.ImprimirDACTE(&cte);
    ASSERT_EQ(tela.informacoes.size(), 2u);
    const std::string arquivo = visualizador.ultimoArquivo();
    EXPECT_EQ(tela.informacoes[1], "Conhecimento de Transporte Eletrônico gravado em " + arquivo);
    EXPECT_NE(tela.informacoes[0], tela.informacoes[1]);  // a second preview keeps the first
    EXPECT_NE(report_oracle::layoutText(arquivo).find("DACTE"), std::string::npos);
}

// Previews do not pile up: the ten latest stay, the last one among them.
TEST(DacteRenderizador, VisualizacoesAntigasSaemDaPasta) {
    const PastaTemporaria pasta;
    ui::ScriptedUi tela;
    dacte::VisualizadorPDF visualizador(pasta.str(), tela);
    // The pages are laid out once and outlive both the renderer and the document they came from,
    // which are gone when the lambda returns.
    const report::PreparedReport paginas = [] {
        dacte::CTeDACTEFR renderizador(kRelogio);
        renderizador.FastFile = dacte_teste::modeloEmbutido("DACTE_3_02.fr3");
        const cte::model::CTe cte = dacte_teste::cteDeTeste();
        return renderizador.GetPreparedReport(&cte);
    }();
    testing_support::gravarArquivo(pasta.caminho() / "outro.pdf", "de outra pessoa");
    // Twelve previews are two more than the folder keeps, so the two oldest must go. The file
    // "outro.pdf" lacks the "visualizacao-" prefix and has to survive the cleaning.
    for (int i = 0; i < 12; ++i) {
        visualizador.mostrar(paginas, "DACTE");
    }
    int visualizacoes = 0;
    for (const auto& item : fs::directory_iterator(pasta.caminho())) {
        visualizacoes += item.path().filename().string().starts_with("visualizacao-") ? 1 : 0;
    }
    EXPECT_EQ(visualizacoes, 10);
    EXPECT_TRUE(fs::exists(visualizador.ultimoArquivo()));
    EXPECT_TRUE(fs::exists(pasta.caminho() / "outro.pdf"));
}

// A template for the event print, given as text, with the objects a correction letter hides.
const char* kModeloEvento = R"(<report>
  <band name="Evento" height="20">
    <text x="0" y="0" width="150" height="5">[Eventos."DescricaoTipoEvento"] [Eventos."ChaveAcesso"]</text>
    <text name="JustTit" x="0" y="5" width="50" height="5">JUSTIFICATIVA</text>
    <text x="0" y="10" width="150" height="5">[Eventos."grupoAlterado"]-[Eventos."campoAlterado"]</text>
  </band>
</report>)";

TEST(DacteRenderizador, EventoEmPdfComONomeDoIdentificador) {
    const PastaTemporaria pasta;
    dacte::CTeDACTEFR renderizador(kRelogio);
    renderizador.FastFileEvento = kModeloEvento;
    renderizador.PathPDF = pasta.str();
    dacte::DadosEvento evento;
    // The identifier is "ID", the event code 110110, the 44 digits of the key and the sequence
    // "01"; the file name uses it whole, followed by "-procEventoCTe.pdf".
    evento.Id = "ID110110" + kChave + "01";
    evento.tipo = dacte::TipoEventoImpresso::CartaCorrecao;
    evento.chave = kChave;
    evento.correcoes = {{"rem", "xNome", "NOVO NOME", 0}};
    renderizador.ImprimirEVENTOPDF(evento);
    const std::string arquivo = (pasta.caminho() / (evento.Id + "-procEventoCTe.pdf")).string();
    ASSERT_EQ(renderizador.arquivosGerados(), std::vector<std::string>{arquivo});
    const std::string texto = report_oracle::layoutText(arquivo);
    EXPECT_NE(texto.find("CARTA DE CORREÇÃO ELETRÔNICA"), std::string::npos) << texto;
    EXPECT_NE(texto.find("rem-xNome"), std::string::npos) << texto;
    // The heading is fixed text in the template, so it can be missing only because the object
    // named JustTit was hidden for a correction letter.
    EXPECT_EQ(texto.find("JUSTIFICATIVA"), std::string::npos) << texto;
    EXPECT_EQ(campoInfo(report_oracle::info(arquivo), "Title"),
              "Conhecimento de Transporte Eletrônico - Evento");
}

// An identifier comes from outside: it may only name a file in the PDF folder.
TEST(DacteRenderizador, IdentificadorQueSairiaDaPastaEhRecusado) {
    const PastaTemporaria pasta;
    dacte::CTeDACTEFR renderizador(kRelogio);
    renderizador.FastFileInutilizacao =
        R"(<report><band height="5"><text x="0" y="0" width="50" height="5">[Inutilizacao."ID"]</text></band></report>)";
    renderizador.PathPDF = (pasta.caminho() / "pdf").string();
    dacte::DadosInutilizacao inutilizacao;
    // Two identifiers hold path separators with "..", and the third is empty, which would leave a
    // file name made of the suffix alone. All three must be refused with the same phrase.
    for (const char* id : {"../../etc/x", "ID35/..", ""}) {
        inutilizacao.ID = id;
        EXPECT_NE(mensagemDe([&] {
                      renderizador.ImprimirINUTILIZACAOPDF(inutilizacao);
                  }).find("inválido para o nome do arquivo PDF"),
                  std::string::npos)
            << id;
    }
    // The refusal comes before the output folder is created, so a bad identifier leaves nothing on
    // the disk. The same renderer then accepts a good one and creates the folder.
    EXPECT_FALSE(fs::exists(pasta.caminho() / "pdf"));
    inutilizacao.ID = "ID352345678900019557001000000101000000110";
    renderizador.ImprimirINUTILIZACAOPDF(inutilizacao);
    EXPECT_TRUE(fs::exists(pasta.caminho() / "pdf" / (inutilizacao.ID + "-procInutCTe.pdf")));
}

// A clock that moves by a fixed step each time it is read.
class RelogioQueAnda final : public platform::Clock {
  public:
    // TDateTime counts days, so the step is divided by the 86400 seconds of a day: 5 seconds
    // become about 0.0000579.
    explicit RelogioQueAnda(double passoSegundos) : passo_(passoSegundos / 86400.0) {}
    platform::TDateTime now() const override {
        // The time advances before it is returned, so the first reading is already one step after
        // 09:00 and two readings in a row are one step apart. The field is mutable because now()
        // is const.
        agora_ += passo_;
        return agora_;
    }

  private:
    double passo_;
    mutable platform::TDateTime agora_ = platform::encodeDateTime({2026, 12, 14, 9, 0, 0});
};

TEST(ExportarDactePDF, AvisaSoQuandoPassaDeQuatroSegundos) {
    struct Caso {
        double segundos;
        bool aviso;
    };
    // The cases around the limit show that whole seconds count: 4.9 is still 4 and gives no
    // notice, while 5.0 is the first value above four.
    for (const Caso caso : {Caso{0.2, false}, Caso{4.0, false}, Caso{4.9, false}, Caso{5.0, true},
                            Caso{61.0, true}}) {
        const PastaTemporaria pasta;
        cte::model::Conhecimentos lista;
        lista.Add().CTe = dacte_teste::cteDeTeste();
        dacte::CTeDACTEFR renderizador(kRelogio);
        renderizador.ComponenteCTe = &lista;
        renderizador.FastFile = dacte_teste::modeloEmbutido("DACTE_3_02.fr3");
        renderizador.PathPDF = pasta.str();
        ui::ScriptedUi tela;
        // Only the export function reads this moving clock. The renderer keeps the still one, so
        // its own readings do not lengthen the measured time.
        const RelogioQueAnda relogio(caso.segundos);
        EXPECT_EQ(dacte::ExportarDactePDF(renderizador, relogio, tela), caso.aviso)
            << caso.segundos;
        EXPECT_EQ(tela.informacoes.size(), caso.aviso ? 1u : 0u);
        if (caso.aviso) {
            EXPECT_EQ(tela.informacoes[0],
                      "A exportação do DACTE para PDF está demorando!\r\n\r\n"
                      "Verique com o suporte para analisar este problema!");
        }
        // The notice does not stop the export: the PDF must exist in the slow cases as well as in
        // the quick ones.
        EXPECT_TRUE(fs::exists(pasta.caminho() / (kChave + "-cte.pdf")));
    }
}

TEST(ModelosDACTE, GravaSoOsQueFaltamNaOrdemDaPartida) {
    const PastaTemporaria pasta;
    const std::string report = (pasta.caminho() / "QV" / "CTE" / "Report").string();
    // One already there under another case: the user's copy stays as it is.
    testing_support::gravarArquivo(fs::path(report) / "dacte_3_02.FR3", "<report/>");
    const std::vector<std::string> gravados = dacte::salvarModelosDACTE(report);
    // Five names and not six: "dacte_3_02.FR3" already counts as DACTE_3_02.fr3, whatever the case
    // of its letters, even where the file system tells the two apart.
    EXPECT_EQ(gravados, (std::vector<std::string>{"DACTE2Vias_3_00.fr3", "DACTE_3_00-Contig.fr3",
                                                  "DACTE_Rascunho.fr3", "DACTE_OS.fr3",
                                                  "DACTE_OS_Rascunho.fr3"}));
    EXPECT_EQ(testing_support::lerArquivo(fs::path(report) / "dacte_3_02.FR3"), "<report/>");
    for (const std::string& nome : gravados) {
        const fs::path arquivo = fs::path(report) / nome;
        // Each file must hold the embedded template unchanged, and the loader must accept it from
        // the disk.
        EXPECT_EQ(testing_support::lerArquivo(arquivo), dacte_teste::modeloEmbutido(nome));
        EXPECT_NO_THROW(report::loadTemplate(arquivo.string(), "DACTE")) << nome;
    }
    // With the templates in place a second run writes nothing, so it can be repeated at each start
    // without touching the user's changes.
    EXPECT_TRUE(dacte::salvarModelosDACTE(report).empty());
}

}  // namespace
