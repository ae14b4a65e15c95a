// The XML generator: fields of each type, groups, indentation, warnings and saving.
#include "cte/xml/xml_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cte/xml/dfe_exception.h"
#include "platform/date_time.h"

namespace {

using cte::model::Currency;
using cte::xml::Gerador;
using cte::xml::MsgOcorrenciasMaximo;
using cte::xml::TipoCampo;
using cte::xml::ValorCampo;
using enum TipoCampo;

// The parse result is dereferenced unchecked, so the text has to be a number Currency accepts,
// such as "0.125". Going through text keeps the half-cent cases exact, where a double might fall
// just below or above the half.
Currency moeda(std::string_view texto) {
    return *Currency::parse(texto);
}

// The time defaults to midnight, so date cases pass three numbers. A bare time is built on
// 1899-12-30, day zero of TDateTime, which leaves just the fraction of the day: noon there is 0.5.
platform::TDateTime dataHora(int ano, int mes, int dia, int hora = 0, int minuto = 0,
                             int segundo = 0) {
    return platform::encodeDateTime({ano, mes, dia, hora, minuto, segundo, 0});
}

// A row holds the arguments of one wCampo call followed by what the call must leave behind. The
// last two members have defaults, so a row names them just when it turns text processing off or
// adds an attribute.
struct CasoCampo {
    const char* nome;
    TipoCampo tipo;
    const char* tag;
    // Lower bound on the length, which also sets zero padding for numeric types: 42 with a minimum
    // of 8 becomes 00000042. For text, one character under a minimum of 2 raises no alert, while
    // three under a minimum of 5 do.
    int minimo;
    // Counted in characters before escaping, so "a&b" fits a maximum of 3 although it is written
    // as a&amp;b. Going over it raises an alert but does not cut the value.
    int maximo;
    // With 1 the element is written even when empty, and an alert follows unless the minimum is 0.
    // With 0 an empty text, a zero number or a zero date writes nothing, but a false boolean is
    // still written.
    int ocorrencias;
    ValorCampo valor;
    const char* xml;
    const char* alerta;  // "" when none
    // When false, the text goes out without escaping, so "a<b" reaches the XML unchanged and the
    // caller answers for its being well formed.
    bool processarTexto = true;
    // Goes inside the opening tag. Blanks around it are trimmed, leaving one space between the tag
    // name and the attribute.
    const char* atributo = "";
};

// One element per case on a fresh generator with the default options: its exact bytes and
// its alert line (the empty TagNivel shows as nothing after "TAG:").
TEST(GeradorWCampo, TextoEAlertaDeCadaTipo) {
    // Decimal limits allow one extra character for the separator: 1.5 with a minimum of 4 is
    // padded to five characters, 01.50, and 123456.78 has nine, over 5 + 1, so it alerts. Rounding
    // goes away from zero, and a double is first taken at 15 significant digits: 1.005 is stored
    // slightly below that value, yet gives 1.01. For dates the day part decides emptiness, so 0.5
    // counts as no date; for times the fraction decides, so midnight of a real day counts as no
    // time.
    const CasoCampo casos[] = {
        {"nome com acento, cedilha, e comercial e sinais", tcStr, "xNome", 2, 60, 1,
         "Sã Cão & <Cia> Ltda", "<xNome>Sa Cao &amp; &lt;Cia&gt; Ltda</xNome>", ""},
        {"CR LF vira ponto e virgula", tcStr, "xObs", 1, 2000, 0, "Linha 1\r\nLinha 2",
         "<xObs>Linha 1;Linha 2</xObs>", ""},
        {"CR e LF soltos", tcStr, "xObs", 1, 2000, 0, "a\rb\nc", "<xObs>a;b;c</xObs>", ""},
        {"aspas e apostrofo", tcStr, "xObs", 1, 2000, 0, "\"O'Neil\"",
         "<xObs>&quot;O&#39;Neil&quot;</xObs>", ""},
        {"espacos repetidos e bordas", tcStr, "xObs", 1, 2000, 0, "  a    b  ", "<xObs>a b</xObs>",
         ""},
        {"letras sem acento pelo Windows-1252", tcStr, "xObs", 1, 2000, 0,
         "ÀÉÎÕÜ çñ ÿý Øø÷×ß Þþ Ðð", "<xObs>AEIOU cn yy 00/xB bb Do</xObs>", ""},
        {"simbolos fora do ASCII viram espaco, fora do 1252 viram ?", tcStr, "xObs", 1, 2000, 0,
         "Nº 5 € 日", "<xObs>N 5 ?</xObs>", ""},
        {"tabulacao e backspace viram espaco", tcStr, "xObs", 1, 2000, 0, "a\tb\bc",
         "<xObs>a b c</xObs>", ""},
        {"texto obrigatorio vazio", tcStr, "xNome", 2, 60, 1, "", "<xNome/>",
         "TAG: ID:#001/xNome(Nome) - Nenhum valor informado."},
        {"texto obrigatorio so de espacos", tcStr, "xNome", 2, 60, 1, "   ", "<xNome/>",
         "TAG: ID:#001/xNome(Nome) - Nenhum valor informado."},
        {"obrigatorio vazio com minimo zero", tcStr, "xNome", 0, 60, 1, "", "<xNome/>", ""},
        {"texto opcional vazio", tcStr, "xFant", 2, 60, 0, "", "", ""},
        {"um caractere abaixo do minimo 2", tcStr, "xNome", 2, 60, 1, "A", "<xNome>A</xNome>", ""},
        {"tres caracteres abaixo do minimo 5", tcStr, "xNome", 5, 60, 1, "ABC",
         "<xNome>ABC</xNome>",
         "TAG: ID:#001/xNome(Nome) - Tamanho menor que o mínimo permitido [ABC]."},
        {"acima do maximo e escrito inteiro", tcStr, "xNome", 1, 5, 1, "ABCDEF",
         "<xNome>ABCDEF</xNome>",
         "TAG: ID:#001/xNome(Nome) - Tamanho maior que o máximo permitido [ABCDEF]."},
        {"tamanho conta caracteres, nao bytes", tcStr, "xNome", 1, 3, 1, "ãéí",
         "<xNome>aei</xNome>", ""},
        {"tamanho antes do escape", tcStr, "xNome", 1, 3, 1, "a&b", "<xNome>a&amp;b</xNome>", ""},
        {"atributo", tcStr, "xTexto", 1, 160, 1, "v", "<xTexto xCampo=\"Obs\">v</xTexto>", "", true,
         " xCampo=\"Obs\" "},
        {"sem tratamento de texto", tcStr, "xTexto", 1, 160, 1, "a<b", "<xTexto>a<b</xTexto>", "",
         false},
        {"texto original nao aparado", tcStrOrig, "xTexto", 1, 160, 1, "  a  ",
         "<xTexto>  a  </xTexto>", "", false},
        {"texto numerico com zeros", tcNumStr, "cCT", 8, 8, 1, " 42 ", "<cCT>00000042</cCT>", ""},
        {"inteiro obrigatorio zero com zeros", tcInt, "cUF", 2, 2, 1, 0, "<cUF>00</cUF>", ""},
        {"inteiro opcional zero", tcInt, "CEP", 8, 8, 0, 0, "", ""},
        {"inteiro", tcInt, "nCT", 1, 9, 1, 1234, "<nCT>1234</nCT>", ""},
        {"inteiro de texto", tcInt, "nCT", 1, 9, 1, " 77 ", "<nCT>77</nCT>", ""},
        {"texto que nao e numero vira 0", tcInt, "nCT", 1, 9, 1, "12a", "<nCT>0</nCT>", ""},
        {"inteiro acima do maximo", tcInt, "cDV", 1, 1, 1, 12, "<cDV>12</cDV>",
         "TAG: ID:#001/cDV(Nome) - Tamanho maior que o máximo permitido [12]."},
        {"1234.5 com duas casas", tcDe2, "vTPrest", 1, 15, 1, moeda("1234.5"),
         "<vTPrest>1234.50</vTPrest>", ""},
        {"decimal opcional zero", tcDe2, "vTotTrib", 1, 15, 0, Currency(), "", ""},
        {"decimal obrigatorio zero", tcDe2, "vRec", 1, 15, 1, Currency(), "<vRec>0.00</vRec>", ""},
        {"meio centavo arredonda para longe do zero", tcDe2, "v", 1, 15, 1, moeda("0.125"),
         "<v>0.13</v>", ""},
        {"negativo arredonda para longe do zero", tcDe2, "v", 1, 15, 1, moeda("-0.125"),
         "<v>-0.13</v>", ""},
        {"negativo que arredonda a zero nao tem sinal", tcDe2, "v", 1, 15, 1, moeda("-0.001"),
         "<v>0.00</v>", ""},
        {"double com 15 digitos significativos", tcDe2, "v", 1, 15, 1, 1.005, "<v>1.01</v>", ""},
        {"tres casas", tcDe3, "nPeso", 1, 15, 1, 2.0005, "<nPeso>2.001</nPeso>", ""},
        {"quatro casas", tcDe4, "qCarga", 1, 15, 1, moeda("12.3456"), "<qCarga>12.3456</qCarga>",
         ""},
        {"seis casas de moeda", tcDe6, "v", 1, 20, 1, moeda("12.3456"), "<v>12.345600</v>", ""},
        {"dez casas de double", tcDe10, "v", 1, 20, 1, 0.1, "<v>0.1000000000</v>", ""},
        {"decimal de texto", tcDe2, "v", 1, 15, 1, "7.5", "<v>7.50</v>", ""},
        {"decimal de inteiro", tcDe2, "v", 1, 15, 1, 7, "<v>7.00</v>", ""},
        {"decimal com zeros ate o minimo mais um", tcDe2, "v", 4, 15, 1, moeda("1.5"),
         "<v>01.50</v>", ""},
        {"decimal acima do maximo mais um", tcDe2, "v", 1, 5, 1, moeda("123456.78"),
         "<v>123456.78</v>",
         "TAG: ID:#001/v(Nome) - Tamanho maior que o máximo permitido [123456,78]."},
        {"decimal que nao e numero", tcDe2, "v", 1, 15, 1, "abc", "<v>0.00</v>",
         "TAG: ID:#001/v(Nome) - Conteúdo inválido [abc]."},
        {"decimal de quatro casas que nao e numero", tcDe4, "v", 1, 15, 1, "x", "<v>0.0000</v>",
         "TAG: ID:#001/v(Nome) - Conteúdo inválido [x]."},
        {"data", tcDat, "dEmi", 10, 10, 1, dataHora(2024, 3, 5, 14, 7, 9),
         "<dEmi>2024-03-05</dEmi>", ""},
        {"data zero opcional", tcDat, "dPrev", 10, 10, 0, 0.0, "", ""},
        {"data zero obrigatoria", tcDat, "dEmi", 10, 10, 1, 0.5, "<dEmi/>",
         "TAG: ID:#001/dEmi(Nome) - Nenhum valor informado."},
        {"data e hora", tcDatHor, "dhEmi", 19, 19, 1, dataHora(2024, 3, 5, 14, 7, 9),
         "<dhEmi>2024-03-05T14:07:09</dhEmi>", ""},
        {"hora", tcHor, "hProg", 8, 8, 1, dataHora(1899, 12, 30, 14, 7, 9),
         "<hProg>14:07:09</hProg>", ""},
        {"hora zero opcional", tcHor, "hProg", 8, 8, 0, dataHora(2024, 3, 5), "", ""},
        {"vencimento", tcDatVcto, "dVenc", 10, 10, 1, dataHora(2024, 3, 5),
         "<dVenc>05/03/2024</dVenc>", ""},
        {"data compacta", tcDatHorCFe, "dh", 14, 14, 1, dataHora(2024, 3, 5, 14, 7, 9),
         "<dh>20240305140709</dh>", ""},
        {"somente digitos", tcEsp, "chave", 1, 44, 1, " 0123 ", "<chave>0123</chave>", ""},
        {"digitos com letra", tcEsp, "nDoc", 1, 20, 1, "12A", "<nDoc>12A</nDoc>",
         "TAG: ID:#001/nDoc(Nome) - Conteúdo inválido [12A]."},
        {"digitos opcionais vazios", tcEsp, "nDoc", 1, 20, 0, "", "", ""},
        {"logico verdadeiro", tcBoolStr, "ind", 1, 5, 1, true, "<ind>true</ind>", ""},
        {"logico falso opcional ainda e escrito", tcBoolStr, "ind", 1, 5, 0, false,
         "<ind>false</ind>", ""},
    };
    // Expectations are non-fatal and carry the row name, so one failing row does not hide the ones
    // after it.
    for (const auto& caso : casos) {
        // A new generator for each row, because both the XML and the alert list grow from call to
        // call and would carry over into the next comparison.
        Gerador gerador;
        // The blanks around the ID are deliberate: the alerts expect "ID:#001", which shows that
        // it is trimmed.
        gerador.wCampo(caso.tipo, " #001 ", caso.tag, caso.minimo, caso.maximo, caso.ocorrencias,
                       caso.valor, "Nome", caso.processarTexto, caso.atributo);
        EXPECT_EQ(gerador.ArquivoFormatoXML, caso.xml) << caso.nome;
        // The first character tells whether an alert is expected, so a row must use "" and not a
        // null pointer for none. Comparing whole lists also catches an unexpected second alert.
        const std::vector<std::string> alertas =
            *caso.alerta ? std::vector<std::string>{caso.alerta} : std::vector<std::string>{};
        EXPECT_EQ(gerador.ListaDeAlertas, alertas) << caso.nome;
    }
}

// One row changes the options before a single field is written. Here the alerts are just counted,
// since their wording is covered by the table of field types.
struct CasoOpcao {
    const char* nome;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // with a capture would not convert to it.
    void (*configurar)(cte::xml::GeradorOpcoes&);
    TipoCampo tipo;
    int minimo;
    int maximo;
    int ocorrencias;
    ValorCampo valor;
    const char* xml;
    std::size_t alertas;
};

// Each row starts from default options and applies its own change, so a difference in the output
// comes from that option alone.
TEST(GeradorWCampo, Opcoes) {
    // With SuprimirDecimais the maximum gets no extra character for the separator: 10.50 has five,
    // which would pass a maximum of 4 + 1 but alerts against a plain 4. The value 10 loses its
    // decimals and fits a maximum of 2. SomenteValidar still alerts while writing nothing. The
    // literal holding byte 0xFF is split because the following b would otherwise be read as part
    // of the hex escape.
    const CasoOpcao casos[] = {
        {"espacos mantidos", [](auto& o) { o.RetirarEspacos = false; }, tcStr, 1, 60, 1, "a   b",
         "<t>a   b</t>", 0},
        {"acentos mantidos, controles ainda trocados", [](auto& o) { o.RetirarAcentos = false; },
         tcStr, 1, 60, 1, "São\x01João\tfim", "<t>São João\tfim</t>", 0},
        {"acentos mantidos, bytes que nao sao UTF-8 viram ?",
         [](auto& o) { o.RetirarAcentos = false; }, tcStr, 1, 60, 1,
         "a\xff"
         "b",
         "<t>a?b</t>", 0},
        {"decimais suprimidos em valor inteiro", [](auto& o) { o.SuprimirDecimais = true; }, tcDe2,
         1, 2, 1, moeda("10"), "<t>10</t>", 0},
        {"decimais suprimidos so em valor inteiro", [](auto& o) { o.SuprimirDecimais = true; },
         tcDe2, 1, 15, 1, moeda("10.5"), "<t>10.50</t>", 0},
        {"decimais suprimidos nao somam o separador ao maximo",
         [](auto& o) { o.SuprimirDecimais = true; }, tcDe2, 1, 4, 1, moeda("10.5"), "<t>10.50</t>",
         1},
        {"separador decimal configurado", [](auto& o) { o.DecimalChar = ','; }, tcDe2, 1, 15, 1,
         moeda("3.1"), "<t>3,10</t>", 0},
        {"somente validar nao escreve", [](auto& o) { o.SomenteValidar = true; }, tcStr, 2, 60, 1,
         "", "", 1},
        {"tag vazia na forma longa", [](auto& o) { o.TagVaziaNoFormatoResumido = false; }, tcStr, 2,
         60, 1, "", "<t></t>", 1},
        {"indentado",
         [](auto& o) {
             // Both settings are needed: the first turns on indentation and line ends, the second
             // gives the depth. Three spaces per level make six at level 2, and the line closes
             // with CR LF.
             o.IdentarXML = true;
             o.NivelIdentacao = 2;
         },
         tcStr, 1, 60, 1, "x", "      <t>x</t>\r\n", 0},
    };
    for (const auto& caso : casos) {
        Gerador gerador;
        // Must run before wCampo, which reads the options while it writes the field.
        caso.configurar(gerador.Opcoes);
        gerador.wCampo(caso.tipo, "#1", "t", caso.minimo, caso.maximo, caso.ocorrencias, caso.valor,
                       "d");
        EXPECT_EQ(gerador.ArquivoFormatoXML, caso.xml) << caso.nome;
        EXPECT_EQ(gerador.ListaDeAlertas.size(), caso.alertas) << caso.nome;
    }
}

// Opening a group raises the level and a name starting with "/" lowers it, so the calls must come
// in document order. The field takes the level of the innermost open group: ide sits at level 1
// with three spaces, cUF at level 2 with six.
TEST(GeradorWGrupo, IndentacaoComNiveisEIgnorados) {
    Gerador gerador;
    gerador.Opcoes.IdentarXML = true;
    // Entries sit between bars and match the start of the group text. The XML declaration has no
    // closing call, so if it counted as a level, CTe and everything below would shift three spaces
    // right.
    gerador.IgnorarTagIdentacao = "|?xml version|";
    gerador.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?");
    gerador.wGrupo("CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"");
    gerador.wGrupo("ide");
    gerador.wCampo(tcInt, "#1", "cUF", 2, 2, 1, 35);
    gerador.wGrupo("/ide");
    gerador.wGrupo("/CTe");
    EXPECT_EQ(gerador.ArquivoFormatoXML,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">\r\n"
              "   <ide>\r\n"
              "      <cUF>35</cUF>\r\n"
              "   </ide>\r\n"
              "</CTe>\r\n");
    // The level lives in the options and outlasts each call, so an unmatched opening or closing
    // would show here as a value other than 0.
    EXPECT_EQ(gerador.Opcoes.NivelIdentacao, 0);
}

// With default options no spaces or line ends are added between tags, so the result is the plain
// concatenation of what each call wrote.
TEST(GeradorWGrupo, SemIndentacaoNadaAlemDasTags) {
    Gerador gerador;
    gerador.wGrupo("infCte versao=\"3.00\" Id=\"CTe1\"");
    // Group text is written as given: the & in the attribute stays bare, unlike a field value. A
    // caller with such characters has to escape them first.
    gerador.wGrupo("ObsCont xCampo=\"a&b\"");
    gerador.wCampo(tcStr, "#1", "xTexto", 1, 160, 1, "t");
    gerador.wGrupo("/ObsCont");
    // wTexto appends ready-made XML without escaping and without touching the open groups.
    gerador.wTexto("<raw>&</raw>");
    gerador.wGrupo("/infCte");
    EXPECT_EQ(gerador.ArquivoFormatoXML,
              "<infCte versao=\"3.00\" Id=\"CTe1\"><ObsCont xCampo=\"a&b\"><xTexto>t</xTexto>"
              "</ObsCont><raw>&</raw></infCte>");
}

// The path in an alert is built from the groups open at that moment, minus those on the ignore
// list. The calls here open and close groups in the order of a real document to check both growth
// and shrinkage of the path.
TEST(GeradorAlertas, TagNivelSegueOsGruposAbertosForaDaListaIgnorada) {
    Gerador gerador;
    // Entries match without regard to case and by the start of the group text: "infCTe versao"
    // covers the group "infCte versao=...", and "obsCont" covers "ObsCont xCampo=...".
    gerador.IgnorarTagNivel = "|?xml version|CTe xmlns|infCTe versao|obsCont|obsFisco|";
    gerador.wGrupo("CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"");
    gerador.wGrupo("infCte versao=\"3.00\" Id=\"CTe35\"");
    gerador.wGrupo("rem");
    gerador.wGrupo("enderReme");
    EXPECT_EQ(gerador.TagNivel(), "<rem><enderReme>");
    // An empty mandatory field is the simplest way to raise an alert while two groups are open.
    gerador.wCampo(tcStr, "#072", "xLgr", 2, 255, 1, "", "Logradouro");
    gerador.wGrupo("/enderReme");
    gerador.wGrupo("/rem");
    // An ignored group leaves the path empty, so the next alert shows nothing after "TAG:",
    // although ObsCont is open.
    gerador.wGrupo("ObsCont xCampo=\"x\"");
    gerador.wCampo(tcStr, "#092", "xTexto", 1, 160, 1, "", "Texto");
    gerador.wGrupo("/ObsCont");
    gerador.wGrupo("/infCte");
    gerador.wGrupo("/CTe");
    EXPECT_EQ(gerador.TagNivel(), "");
    // The path is fixed when the alert is raised: the first line keeps <rem><enderReme> even
    // though both groups were closed afterwards.
    EXPECT_EQ(gerador.ListaDeAlertas,
              (std::vector<std::string>{
                  "TAG:<rem><enderReme> ID:#072/xLgr(Logradouro) - Nenhum valor informado.",
                  "TAG: ID:#092/xTexto(Texto) - Nenhum valor informado.",
              }));
}

// A format without any known marker would lose the whole alert, so the default is used in its
// place. One marker is enough for a custom format to be kept, as the row with just %TAG% shows.
TEST(GeradorAlertas, FormatoConfiguradoSemMarcadorUsaOPadrao) {
    struct Caso {
        const char* formato;
        const char* linha;
    };
    // The final period belongs to the default format, not to the message, so it is missing from
    // the first row. Repeated markers are each replaced.
    const Caso casos[] = {
        {"%ID% %MSG% (%DESCRICAO%)", "#9 Nenhum valor informado (Desc %MSG%)"},
        {"sem marcadores", "TAG: ID:#9/xNome(Desc %MSG%) - Nenhum valor informado."},
        {"%TAG%|%TAG%", "xNome|xNome"},
    };
    for (const auto& caso : casos) {
        Gerador gerador;
        gerador.Opcoes.FormatoAlerta = caso.formato;
        // The description contains a marker on purpose. It has to survive as literal text, which
        // proves that inserted values are not expanded again; its outer blanks are trimmed.
        gerador.wCampo(tcStr, "#9", "xNome", 2, 60, 1, "", " Desc %MSG% ");
        EXPECT_EQ(gerador.ListaDeAlertas, std::vector<std::string>{caso.linha}) << caso.formato;
    }
}

// A message of blanks counts as no message, so wAlerta adds no line, whatever the ID, tag and
// description say.
TEST(GeradorAlertas, MensagemEmBrancoNaoEntra) {
    Gerador gerador;
    gerador.wAlerta("#1", "t", "   ", "d");
    EXPECT_TRUE(gerador.ListaDeAlertas.empty());
}

TEST(GeradorAlertas, OcorrenciasComDoisDigitosAoMenos) {
    // Padding reaches two digits and stops there: 2 becomes 02, while 990 stays as it is.
    EXPECT_EQ(MsgOcorrenciasMaximo(2),
              "Número de ocorrências maior que o máximo permitido - Máximo 02");
    EXPECT_EQ(MsgOcorrenciasMaximo(990),
              "Número de ocorrências maior que o máximo permitido - Máximo 990");
}

// Input for wCampoCNPJCPF and its result. The alerts are listed in the order they are raised,
// because one bad document can produce two.
struct CasoDocumento {
    const char* nome;
    const char* documento;
    bool obrigatorio;
    // Decides whether missing leading zeros are restored. It affects validity too: 1234567890
    // passes as 01234567890 but fails with its ten digits.
    bool preencherZeros;
    const char* xml;
    std::vector<std::string> alertas;
};

// The count of digits picks the element: 11 or fewer give a CPF, 12 or more a CNPJ. A mandatory
// empty document is the exception, as it becomes a CNPJ of 14 zeros and is then reported invalid.
TEST(GeradorDocumento, CNPJOuCPFPeloTamanho) {
    // Punctuation is dropped and letters of an alphanumeric CNPJ are raised to capitals. Text that
    // is no such CNPJ keeps just its digits, and 15 digits are cut to 14. An invalid document is
    // still written, with an alert.
    const CasoDocumento casos[] = {
        {"10 digitos viram CPF de 11", "1234567890", true, true, "<CPF>01234567890</CPF>", {}},
        {"12 digitos viram CNPJ de 14",
         "360305000104",
         true,
         true,
         "<CNPJ>00360305000104</CNPJ>",
         {}},
        {"CNPJ pontuado", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        {"CPF pontuado", "111.444.777-35", true, true, "<CPF>11144477735</CPF>", {}},
        {"CNPJ com digito errado",
         "11222333000182",
         true,
         true,
         "<CNPJ>11222333000182</CNPJ>",
         {"TAG: ID:#1/CNPJ(CNPJ) - Conteúdo inválido."}},
        {"obrigatorio vazio vira zeros e e invalido",
         "",
         true,
         true,
         "<CNPJ>00000000000000</CNPJ>",
         {"TAG: ID:#1/CNPJ(CNPJ) - Conteúdo inválido."}},
        {"opcional vazio nao escreve", "", false, true, "", {}},
        {"CNPJ alfanumerico pontuado",
         "12.abc.345/01DE-35",
         true,
         true,
         "<CNPJ>12ABC34501DE35</CNPJ>",
         {}},
        {"texto com letras que nao e CNPJ fica nos digitos",
         "CNPJ 11.222.333/0001-81",
         true,
         true,
         "<CNPJ>11222333000181</CNPJ>",
         {}},
        {"mais de 14 digitos sao cortados",
         "112223330001810",
         true,
         true,
         "<CNPJ>11222333000181</CNPJ>",
         {}},
        {"sem preencher zeros",
         "1234567890",
         true,
         false,
         "<CPF>1234567890</CPF>",
         {"TAG: ID:#2/CPF(CPF) - Conteúdo inválido.",
          "TAG: ID:#1-#2/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
    };
    for (const auto& caso : casos) {
        Gerador gerador;
        // Two IDs are passed because the element is not known yet: #1 labels a CNPJ, #2 a CPF, and
        // the combined alert names both.
        gerador.wCampoCNPJCPF("#1", "#2", caso.documento, caso.obrigatorio, caso.preencherZeros);
        EXPECT_EQ(gerador.ArquivoFormatoXML, caso.xml) << caso.nome;
        EXPECT_EQ(gerador.ListaDeAlertas, caso.alertas) << caso.nome;
    }
}

// Input for wCampoCNPJ, which handles a CNPJ alone and looks at the country as well.
struct CasoCNPJ {
    const char* nome;
    const char* documento;
    bool obrigatorio;
    // Rows with 1058 are treated as Brazilian. With 249 the given number is discarded and an empty
    // element is written without an alert, even though the field is mandatory.
    int pais;
    const char* xml;
    std::vector<std::string> alertas;
};

// Unlike the CNPJ/CPF method, this one does not fill with zeros: 13 digits stay 13 and raise a
// length alert followed by a content alert, and a mandatory empty value stays empty instead of
// turning into zeros.
TEST(GeradorDocumento, CNPJDoBrasilOuVazioDoExterior) {
    const CasoCNPJ casos[] = {
        {"brasileiro", "11.222.333/0001-81", true, 1058, "<CNPJ>11222333000181</CNPJ>", {}},
        {"estrangeiro", "11222333000181", true, 249, "<CNPJ/>", {}},
        {"alfanumérico", "12.ABC.345/01DE-35", true, 1058, "<CNPJ>12ABC34501DE35</CNPJ>", {}},
        {"alfanumérico com dígito errado",
         "12ABC34501DE36",
         true,
         1058,
         "<CNPJ>12ABC34501DE36</CNPJ>",
         {"TAG: ID:#1/CNPJ(CNPJ(MF)) - Conteúdo inválido."}},
        {"digito errado",
         "11222333000182",
         true,
         1058,
         "<CNPJ>11222333000182</CNPJ>",
         {"TAG: ID:#1/CNPJ(CNPJ(MF)) - Conteúdo inválido."}},
        {"curto",
         "1122233300018",
         true,
         1058,
         "<CNPJ>1122233300018</CNPJ>",
         {"TAG: ID:#1/CNPJ(CNPJ(MF)) - Tamanho menor que o mínimo permitido [1122233300018].",
          "TAG: ID:#1/CNPJ(CNPJ(MF)) - Conteúdo inválido."}},
        {"obrigatorio vazio",
         "",
         true,
         1058,
         "<CNPJ/>",
         {"TAG: ID:#1/CNPJ(CNPJ(MF)) - Nenhum valor informado."}},
        {"opcional vazio", "", false, 1058, "", {}},
    };
    for (const auto& caso : casos) {
        Gerador gerador;
        gerador.wCampoCNPJ("#1", caso.documento, caso.obrigatorio, caso.pais);
        EXPECT_EQ(gerador.ArquivoFormatoXML, caso.xml) << caso.nome;
        EXPECT_EQ(gerador.ListaDeAlertas, caso.alertas) << caso.nome;
    }
}

TEST(GeradorArquivo, SalvaOsBytesOuDizQualArquivoFalhou) {
    const auto pasta = std::filesystem::path(testing::TempDir()) / "gerador_salvar";
    // Succeeds when the folder is left from an earlier run, so the test can be repeated.
    std::filesystem::create_directories(pasta);
    Gerador gerador;
    gerador.wCampo(tcStr, "#1", "xNome", 1, 60, 1, "Ação\r\nFim");
    const auto arquivo = pasta / "saida.xml";
    gerador.SalvarArquivo(arquivo);
    // Binary mode keeps the platform from translating line ends, so the comparison sees the bytes
    // as they were saved.
    std::ifstream entrada(arquivo, std::ios::binary);
    const std::string lido{std::istreambuf_iterator<char>(entrada), {}};
    EXPECT_EQ(lido, "<xNome>Acao;Fim</xNome>");

    // The parent folder is missing, and SalvarArquivo is expected to fail instead of creating it.
    const auto semPasta = pasta / "nao_existe" / "saida.xml";
    try {
        gerador.SalvarArquivo(semPasta);
        // FAIL records the failure and returns from the test, so a save that wrongly succeeds does
        // not reach the check on the message.
        FAIL() << "devia falhar";
    } catch (const cte::xml::DFeException& erro) {
        // Looks for the path inside the message and leaves the rest of the wording free, since
        // that may depend on the system.
        EXPECT_NE(std::string(erro.what()).find(semPasta.string()), std::string::npos)
            << erro.what();
    }
}

}  // namespace
