// The field reader: fields, groups, attributes, entities, encodings, splitting documents.
#include "cte/xml/xml_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cte/xml/dfe_exception.h"
#include "cte/xml/xml_documents.h"
#include "cte/xml/xml_reader_markup.h"
#include "cte/xml/xml_text.h"
#include "platform/date_time.h"

namespace {

using cte::model::Currency;
using cte::xml::CampoLido;
using cte::xml::DFeException;
using cte::xml::Leitor;
using cte::xml::TipoCampo;
using enum TipoCampo;

// Expected dates are built with the platform's own encoder, so they compare with what the reader
// returns. Time fields carry no date and are expected on 1899-12-30, day zero of TDateTime.
platform::TDateTime dataHora(int ano, int mes, int dia, int hora = 0, int minuto = 0,
                             int segundo = 0) {
    return platform::encodeDateTime({ano, mes, dia, hora, minuto, segundo, 0});
}

// Shared by the tests of good and of unreadable values, so changing an element may affect both.
// Several oddities are intended: nCT carries an attribute, Cmun closes with other capitals, xNome
// holds a doubly escaped sign, and nGrande has 20 digits, more than a 64-bit integer can hold.
constexpr const char* kGrupoCampos =
    "<ide><cUF>35</cUF><xNome> A &amp;lt; B &#xE3;&#x20AC; </xNome>"
    "<nCT versao=\"1\">9</nCT><vTPrest> 1234.50 </vTPrest><vNeg>-0.125</vNeg>"
    "<pICMS>12,5</pICMS><qCarga>1.23456</qCarga><qVaz>abc</qVaz><vMeio>.5</vMeio><vGrande>1.5e3</"
    "vGrande>"
    "<dEmi>2024-03-05</dEmi><dhEmi>2024-03-05T14:07:09-03:00</dhEmi><hProg>14:07:09</hProg>"
    "<dVenc>05/03/2024</dVenc><chave> 0123&amp; </chave><vazio>  </vazio><CFOP>5a3</CFOP>"
    "<dCFe>20240305</dCFe><hCFe>140709</hCFe><dhCFe>20240305140709</dhCFe>"
    "<Cmun>3550308</cMUN><nGrande>99999999999999999999</nGrande></ide>";

// One row gives a type and a tag, then every member of the CampoLido expected back. Members that
// do not belong to the type must stay at zero.
struct CasoCampo {
    const char* nome;
    TipoCampo tipo;
    const char* tag;
    // The trimmed text of the element, filled for numbers and dates as well. It is decoded once
    // for tcStr, so &amp;lt; reads as &lt;, while tcEsp keeps &amp; as written.
    std::string texto;
    std::int64_t inteiro;
    double numero;
    // Held in ten-thousandths: 1234.50 is 12345000 units. More decimals are rounded, so 1.23456
    // becomes 12346 units while numero keeps the full value.
    Currency moeda;
    platform::TDateTime dataHora;
};

// A missing or empty element is no error: it gives empty text and zeros. An element with an
// attribute also counts as missing, which is why nCT reads as empty although it holds 9.
TEST(LeitorRCampo, CadaTipoPresenteAusenteOuVazio) {
    // An integer fills both inteiro and numero, a decimal fills numero and moeda but not inteiro.
    // Decimals may use a point or a comma. The offset of a date and time is dropped without
    // conversion, so 14:07:09-03:00 stays 14:07:09.
    const CasoCampo casos[] = {
        {"inteiro", tcInt, "cUF", "35", 35, 35, {}, 0},
        {"inteiro ausente", tcInt, "serie", "", 0, 0, {}, 0},
        {"texto decodificado e aparado", tcStr, "xNome", "A &lt; B ã€", 0, 0, {}, 0},
        {"texto vazio", tcStr, "vazio", "", 0, 0, {}, 0},
        {"texto ausente", tcStr, "xFant", "", 0, 0, {}, 0},
        {"elemento com atributo nao e campo", tcInt, "nCT", "", 0, 0, {}, 0},
        {"tag sem caixa", tcInt, "CMUN", "3550308", 3550308, 3550308, {}, 0},
        {"especial nao decodifica", tcEsp, "chave", "0123&amp;", 0, 0, {}, 0},
        {"decimal", tcDe2, "vTPrest", "1234.50", 0, 1234.5, Currency::fromUnits(12345000), 0},
        {"decimal negativo", tcDe2, "vNeg", "-0.125", 0, -0.125, Currency::fromUnits(-1250), 0},
        {"decimal com virgula", tcDe2, "pICMS", "12,5", 0, 12.5, Currency::fromUnits(125000), 0},
        {"decimal com mais de quatro casas", tcDe4, "qCarga", "1.23456", 0, 1.23456,
         Currency::fromUnits(12346), 0},
        {"decimal sem parte inteira", tcDe2, "vMeio", ".5", 0, 0.5, Currency::fromUnits(5000), 0},
        {"decimal ausente", tcDe10, "vX", "", 0, 0, {}, 0},
        {"data", tcDat, "dEmi", "2024-03-05", 0, 0, {}, dataHora(2024, 3, 5)},
        {"data e hora sem o fuso",
         tcDatHor,
         "dhEmi",
         "2024-03-05T14:07:09-03:00",
         0,
         0,
         {},
         dataHora(2024, 3, 5, 14, 7, 9)},
        {"hora", tcHor, "hProg", "14:07:09", 0, 0, {}, dataHora(1899, 12, 30, 14, 7, 9)},
        {"vencimento", tcDatVcto, "dVenc", "05/03/2024", 0, 0, {}, dataHora(2024, 3, 5)},
        {"data compacta", tcDatCFe, "dCFe", "20240305", 0, 0, {}, dataHora(2024, 3, 5)},
        {"hora compacta", tcHorCFe, "hCFe", "140709", 0, 0, {}, dataHora(1899, 12, 30, 14, 7, 9)},
        {"data e hora compactas",
         tcDatHorCFe,
         "dhCFe",
         "20240305140709",
         0,
         0,
         {},
         dataHora(2024, 3, 5, 14, 7, 9)},
        {"data vazia", tcDat, "vazio", "", 0, 0, {}, 0},
        {"data ausente", tcDatHor, "dhCont", "", 0, 0, {}, 0},
    };
    // One reader serves all rows, which also shows that rCampo leaves Grupo intact for the next
    // search.
    Leitor leitor;
    // Assigning Grupo directly skips setArquivo, so the fields are read from this text exactly as
    // written.
    leitor.Grupo = kGrupoCampos;
    for (const auto& caso : casos) {
        const CampoLido campo = leitor.rCampo(caso.tipo, caso.tag);
        EXPECT_EQ(campo.texto, caso.texto) << caso.nome;
        EXPECT_EQ(campo.inteiro, caso.inteiro) << caso.nome;
        EXPECT_DOUBLE_EQ(campo.numero, caso.numero) << caso.nome;
        EXPECT_EQ(campo.moeda, caso.moeda) << caso.nome;
        // Dates are doubles, so they are compared with the few units of rounding that
        // EXPECT_DOUBLE_EQ allows, not bit by bit.
        EXPECT_DOUBLE_EQ(campo.dataHora, caso.dataHora) << caso.nome;
    }
}

// A number field whose text is no number stops the reading with the tag and the text; it
// never reads as 0.
TEST(LeitorRCampo, NumeroIlegivelEErro) {
    const struct {
        TipoCampo tipo;
        const char* tag;
        const char* mensagem;
    } casos[] = {
        {tcInt, "CFOP", "Tag <CFOP> com conteúdo inválido. 5a3"},
        {tcInt, "nGrande", "Tag <nGrande> com conteúdo inválido. 99999999999999999999"},
        {tcInt, "vTPrest", "Tag <vTPrest> com conteúdo inválido. 1234.50"},
        {tcDe2, "qVaz", "Tag <qVaz> com conteúdo inválido. abc"},
        {tcDe2, "vGrande", "Tag <vGrande> com conteúdo inválido. 1.5e3"},
    };
    Leitor leitor;
    leitor.Grupo = kGrupoCampos;
    for (const auto& caso : casos) {
        try {
            leitor.rCampo(caso.tipo, caso.tag);
            // Reached when no exception came. It is non-fatal, so the remaining rows still run.
            ADD_FAILURE() << caso.mensagem;
        } catch (const DFeException& erro) {
            EXPECT_EQ(std::string(erro.what()), caso.mensagem);
        }
    }
}

// Prefixes, stray blanks, comments and CDATA sections are removed from the markup so that the
// reader can search for plain "<tag>". Text between tags and attribute values must come through
// unchanged, including the > inside a="1>2" and the xmlns:ns2 declaration.
TEST(NormalizarMarcacao, SoAMarcacaoMuda) {
    const struct {
        const char* texto;
        // CDATA content returns escaped, because the reader decodes it later: a < b becomes a &lt;
        // b. Unfinished tags or CDATA sections stay as they are. In a tag, the blanks after the
        // name shrink to one and those before the > go, but two spaces between attributes remain.
        const char* lido;
    } casos[] = {
        {"\xEF\xBB\xBF<a>1</a>", "<a>1</a>"},
        {"<ns2:retEnviCte xmlns:ns2=\"x\"><ns2:cStat>103</ns2:cStat></ns2:retEnviCte>",
         "<retEnviCte xmlns:ns2=\"x\"><cStat>103</cStat></retEnviCte>"},
        {"< cStat >103</cStat\n>", "<cStat>103</cStat>"},
        {"<infCte\n\t versao=\"3.00\"  Id='CTe1' >", "<infCte versao=\"3.00\"  Id='CTe1'>"},
        {"<vazio /><outro\n/>", "<vazio/><outro/>"},
        {"<x><![CDATA[a < b && c]]></x>", "<x>a &lt; b &amp;&amp; c</x>"},
        {"<x><!-- <y>2</y> -->1</x>", "<x>1</x>"},
        {"<?xml version=\"1.0\"?><!DOCTYPE x><x a=\"1>2\">t</x>",
         "<?xml version=\"1.0\"?><!DOCTYPE x><x a=\"1>2\">t</x>"},
        {"texto  com  brancos e 1 < 2", "texto  com  brancos e 1 < 2"},
        {"<x>1</x><cortad", "<x>1</x><cortad"},
        {"<x><![CDATA[sem fim", "<x><![CDATA[sem fim"},
        // Not an element: joining its blank away would make a comment opener of it.
        {"<x>< !--></x>", "<x>< !--></x>"},
        {"<x><:!--></x>", "<x><:!--></x>"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(cte::xml::NormalizarMarcacao(caso.texto), caso.lido) << caso.texto;
        // The second variant changes its argument, so it gets a copy of its own. Both variants
        // must give the same result.
        std::string noTexto = caso.texto;
        cte::xml::NormalizarMarcacaoNoTexto(noTexto);
        EXPECT_EQ(noTexto, caso.lido) << caso.texto;
    }
}

// Fields of an answer written by another toolkit read as ours do.
TEST(LeitorRCampo, RespostaComPrefixosCDATAEReferencias) {
    Leitor leitor;
    // Goes through setArquivo because that is where the markup is normalised; with the prefixes
    // left in, searches for the plain names would find nothing.
    leitor.setArquivo(
        "\xEF\xBB\xBF<ns2:retEnviCte xmlns:ns2=\"http://www.portalfiscal.inf.br/cte\">\n"
        "  <ns2:cStat >103</ns2:cStat>\n  <ns2:xMotivo><![CDATA[Lote recebido & ok]]> "
        "Conex&#227;o</ns2:xMotivo>\n  <ns2:infRec><ns2:tMed>\n 2 \n</ns2:tMed></ns2:infRec>\n"
        "</ns2:retEnviCte>");
    // Fatal on purpose: rExtrai also sets the group that the next rCampo calls read, so without it
    // their results would mean nothing.
    ASSERT_FALSE(leitor.rExtrai(1, "retEnviCte").empty());
    EXPECT_EQ(leitor.rCampo(tcInt, "cStat").inteiro, 103);
    // Three sources join into one text: the CDATA part, whose & is escaped and then decoded again,
    // the blank after it, and the decimal reference &#227;, which is ã.
    EXPECT_EQ(leitor.rCampo(tcStr, "xMotivo").texto, "Lote recebido & ok Conexão");
    // Level 2 searches inside the group found at level 1, so the order of the two extractions
    // matters.
    ASSERT_FALSE(leitor.rExtrai(2, "infRec").empty());
    // The line breaks around the 2 have to be trimmed before the conversion, or it would be no
    // valid integer.
    EXPECT_EQ(leitor.rCampo(tcInt, "tMed").inteiro, 2);
}

// The stop tag keeps a field of a nested group from being taken for one of the outer group.
// Position decides: once the stop tag opens before the first fone, the result is empty, even if
// the outer group has its own fone further on.
TEST(LeitorRCampo, TagDeParadaAntesDoCampoOAnula) {
    struct Caso {
        const char* grupo;
        // Compared without regard to case, as the last row shows. If it is absent or comes after
        // the field, it has no effect.
        const char* parada;
        const char* texto;
    };
    const Caso casos[] = {
        {"<rem><enderReme><fone>1</fone></enderReme><fone>2</fone></rem>", "enderReme", ""},
        {"<rem><fone>2</fone><enderReme><fone>1</fone></enderReme></rem>", "enderReme", "2"},
        {"<rem><fone>2</fone></rem>", "enderReme", "2"},
        {"<rem><ENDERREME/><fone>2</fone></rem>", "enderreme", "2"},  // "<x/>" is no stop
        {"<rem><enderreme><fone>1</fone></enderreme></rem>", "enderReme", ""},
    };
    Leitor leitor;
    for (const auto& caso : casos) {
        // Replacing Grupo is enough to move to the next row; the reader needs no other reset.
        leitor.Grupo = caso.grupo;
        EXPECT_EQ(leitor.rCampo(tcStr, "fone", caso.parada).texto, caso.texto) << caso.grupo;
    }
}

// Date and time fields are cut at fixed positions, so a wrong layout shows up as a piece that is
// no number or as a value out of range. These conversions raise std::invalid_argument, and the
// message names the piece or the whole date.
TEST(LeitorRCampo, ConversoesQueLevantamErro) {
    struct Caso {
        TipoCampo tipo;
        const char* grupo;
        const char* mensagem;
    };
    // For tcDatVcto the year is taken from characters 7 to 10, so 2024-03-05 yields "3-05" and
    // fails there. A tcDatHor without a time fails on an empty hour. 2024-13-05 splits into valid
    // integers and fails later as a date, as does 29 February of 2023.
    const Caso casos[] = {
        {tcDat, "<d>2024-0a-05</d>", "'0a' não é um valor inteiro válido"},
        {tcDat, "<d>2024-13-05</d>", "Data ou hora inválida: 05/13/2024 00:00:00.000"},
        {tcDat, "<d>2023-02-29</d>", "Data ou hora inválida: 29/02/2023 00:00:00.000"},
        {tcDatHor, "<d>2024-03-05</d>", "'' não é um valor inteiro válido"},
        {tcHor, "<d>25:00:00</d>", "Data ou hora inválida: 30/12/1899 25:00:00.000"},
        {tcDatVcto, "<d>2024-03-05</d>", "'3-05' não é um valor inteiro válido"},
    };
    Leitor leitor;
    for (const auto& caso : casos) {
        leitor.Grupo = caso.grupo;
        try {
            leitor.rCampo(caso.tipo, "d");
            ADD_FAILURE() << "devia falhar: " << caso.grupo;
        } catch (const std::invalid_argument& erro) {
            EXPECT_EQ(std::string(erro.what()), caso.mensagem) << caso.grupo;
        }
    }
}

// Some types exist for writing but have no conversion on the reading side. Asking for one is an
// error instead of a silent empty value, so wrong use is noticed.
TEST(LeitorRCampo, TipoQueOLeitorNaoConverteLevantaErroComATag) {
    struct Caso {
        TipoCampo tipo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {tcBoolStr, "Tag <ind> com conteúdo inválido. true"},
        {tcStrOrig, "Tag <ind> com conteúdo inválido. true"},
        {tcNumStr, "Tag <ind> com conteúdo inválido. true"},
    };
    Leitor leitor;
    // The blanks around the value do not appear in the expected messages, because the text is
    // trimmed before it is reported.
    leitor.Grupo = "<x><ind> true </ind></x>";
    for (const auto& caso : casos) {
        try {
            leitor.rCampo(caso.tipo, "ind");
            ADD_FAILURE() << caso.mensagem;
        } catch (const DFeException& erro) {
            EXPECT_EQ(std::string(erro.what()), caso.mensagem);
        }
    }
    // The type is refused even when the tag is not there, so the mistake shows up without
    // depending on the document.
    EXPECT_THROW(leitor.rCampo(tcBoolStr, "ausente"), DFeException);
}

// Shared by the tests of groups, attributes and CNPJ or CPF. Its details are relied on: single
// quotes around the first versao, an entity in Id, repeated infPercurso, pass and ObsCont, an
// empty CNPJ beside a CPF in rem, and both filled in dest.
constexpr const char* kDocumento =
    "<cteProc versao='3.00' xmlns=\"http://www.portalfiscal.inf.br/cte\">"
    "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"
    "<infCte versao=\"3.00\" Id=\"CTe35&amp;1\">"
    "<ide><cUF>35</cUF><infPercurso><UFPer>MG</UFPer></infPercurso>"
    "<infPercurso><UFPer>RJ</UFPer></infPercurso><toma3><toma>0</toma></toma3></ide>"
    "<compl><fluxo><pass><xPass>A</xPass></pass><pass><xPass>B</xPass></pass></fluxo>"
    "<ObsCont xCampo=\"c1\"><xTexto>t1</xTexto></ObsCont>"
    "<ObsCont xCampo=\"c2\"><xTexto>t2</xTexto></ObsCont></compl>"
    "<rem><CNPJ></CNPJ><CPF>11144477735</CPF></rem>"
    "<dest><CNPJ>11222333000181</CNPJ><CPF>1</CPF></dest>"
    "</infCte></CTe>"
    "<protCTe versao=\"3.00\"><infProt><nProt>135</nProt></infProt></protCTe></cteProc>";

// A search at level n looks inside the group last found at level n - 1, and level 0 is the whole
// document. The steps therefore depend on their order: both infPercurso rows need the ide row
// before them, and infProt needs protCTe.
TEST(LeitorRExtrai, GruposAninhadosERepetidos) {
    struct Passo {
        int nivel;
        const char* tag;
        // Counted from 1. Asking for one past the last, such as the third infPercurso, gives an
        // empty group and no error.
        int ocorrencia;
        // Null means that the text is not compared directly, used for large groups; the checks on
        // Grupo and Nivel still apply to them.
        const char* grupo;
    };
    const Passo passos[] = {
        {1, "ide", 1,
         "<ide><cUF>35</cUF><infPercurso><UFPer>MG</UFPer></infPercurso>"
         "<infPercurso><UFPer>RJ</UFPer></infPercurso><toma3><toma>0</toma></toma3></ide>"},
        {2, "infPercurso", 1, "<infPercurso><UFPer>MG</UFPer></infPercurso>"},
        {2, "infPercurso", 2, "<infPercurso><UFPer>RJ</UFPer></infPercurso>"},
        {2, "infPercurso", 3, ""},
        {2, "toma3", 1, "<toma3><toma>0</toma></toma3>"},
        {2, "toma4", 1, ""},
        {1, "compl", 1, nullptr},  // checked below through its children
        {2, "fluxo", 1,
         "<fluxo><pass><xPass>A</xPass></pass><pass><xPass>B</xPass></pass></fluxo>"},
        {3, "pass", 2, "<pass><xPass>B</xPass></pass>"},
        {2, "ObsCont", 2, "<ObsCont xCampo=\"c2\"><xTexto>t2</xTexto></ObsCont>"},
        {1, "infCte", 1, nullptr},
        {1, "protCTe", 1,
         "<protCTe versao=\"3.00\"><infProt><nProt>135</nProt></infProt></protCTe>"},
        {2, "infProt", 1, "<infProt><nProt>135</nProt></infProt>"},
        {1, "infCteComp", 1, ""},
        {0, "ide", 1, ""},
        {11, "ide", 1, ""},
    };
    // A single reader runs through all steps, since the groups saved by earlier steps are part of
    // what is tested.
    Leitor leitor;
    leitor.setArquivo(kDocumento);
    for (const auto& passo : passos) {
        const std::string grupo = leitor.rExtrai(passo.nivel, passo.tag, {}, passo.ocorrencia);
        if (passo.grupo != nullptr) {
            EXPECT_EQ(grupo, passo.grupo) << passo.tag << " " << passo.ocorrencia;
        }
        // Levels outside 1 to 10 store no group, so for 0 and 11 just the empty result is checked.
        if (passo.nivel >= 1 && passo.nivel <= 10) {
            // Holds for failed searches too: after toma4 is not found, Grupo is empty, so later
            // field reads give nothing instead of values from the previous group.
            EXPECT_EQ(leitor.Grupo, grupo) << passo.tag;
            EXPECT_EQ(leitor.Nivel(passo.nivel), grupo) << passo.tag;
        }
    }
    // After all the searches the document at level 0 is unchanged, which lets a new level 1 search
    // start at any time.
    EXPECT_EQ(leitor.Nivel(0), kDocumento);
}

TEST(LeitorRExtrai, CamposLidosDoGrupoDeCadaNivel) {
    Leitor leitor;
    leitor.setArquivo(kDocumento);
    // The return values are not needed here; the calls matter for the groups they set, first compl
    // and then fluxo inside it.
    leitor.rExtrai(1, "compl");
    leitor.rExtrai(2, "fluxo");
    std::string passagens;
    // The usual way to read repeated groups: raise the occurrence until the result is empty. Here
    // pass 1 adds A, pass 2 adds B, and the third search ends the loop.
    for (int i = 1; !leitor.rExtrai(3, "pass", {}, i).empty(); ++i) {
        passagens += leitor.rCampo(tcStr, "xPass").texto;
    }
    EXPECT_EQ(passagens, "AB");
    // A sibling of level 2 is still found in the level 1 group after a level 3 search.
    EXPECT_EQ(leitor.rExtrai(2, "ObsCont", "ObsCont", 1),
              "<ObsCont xCampo=\"c1\"><xTexto>t1</xTexto></ObsCont>");
    // Attributes come from the current group, so the value belongs to the ObsCont just extracted
    // and not to the second one.
    EXPECT_EQ(leitor.rAtributo("xCampo="), "c1");
    EXPECT_EQ(leitor.rCampo(tcStr, "xTexto").texto, "t1");
}

// A group needs an opening tag and a closing tag after it; otherwise the result is empty.
TEST(LeitorRExtrai, TagNaoFechadaNaoEGrupo) {
    struct Caso {
        const char* texto;
        const char* tag;
        const char* grupo;
    };
    // The group ends at the first closing tag, so in <a><a>x</a></a> the outer element is cut at
    // the inner </a>. Names must match in full: "a" does not find <ab>. Prefixes are gone by then,
    // which is why "b" is found in <ns2:b>.
    const Caso casos[] = {
        {"<a><b>1</b>", "a", ""},
        {"<b>1</b><a>", "a", ""},
        {"</a><a>x</a>", "a", ""},  // the opening tag must come before the first closing tag
        {"<a><a>x</a></a>", "a", "<a><a>x</a>"},
        {"<ab>1</ab><a>2</a>", "a", "<a>2</a>"},
        {"<a x='1'>2</a:", "a", "<a x='1'>2</a:"},
        {"<a:b>2</a:b>", "a", ""},  // a prefix is no name: the element is "b"
        {"<ns2:b>2</ns2:b>", "b", "<b>2</b>"},
        {"", "a", ""},
    };
    Leitor leitor;
    for (const auto& caso : casos) {
        // Loading a new text replaces the previous document, so a group left by the row before
        // cannot satisfy this search.
        leitor.setArquivo(caso.texto);
        EXPECT_EQ(leitor.rExtrai(1, caso.tag), caso.grupo) << caso.texto;
    }
}

// The tag gives the point where the search for the attribute starts, and an empty tag means the
// start of the group. The search is not limited to that element, so the first match from there on
// is taken.
TEST(LeitorRAtributo, ValorEntreAspasAPartirDaTag) {
    struct Caso {
        // May be given with or without the "=". An empty name yields an empty value.
        const char* atributo;
        const char* tag;
        const char* valor;
    };
    const Caso casos[] = {
        {"versao", "", "3.00"},        // the first one, in single quotes
        {"versao", "infCte", "3.00"},  // the tag comes after: search again from it
        {"Id=", "infCte", "CTe35&1"},  // decoded
        {"Id=", "", "CTe35&1"},
        {"xmlns", "", "http://www.portalfiscal.inf.br/cte"},
        {"Id=", "protCTe", ""},  // the tag comes after: no Id from there on
        {"Nada=", "", ""},
        {"", "", ""},
    };
    Leitor leitor;
    // No rExtrai follows, so the attributes are searched in the whole document.
    leitor.setArquivo(kDocumento);
    for (const auto& caso : casos) {
        EXPECT_EQ(leitor.rAtributo(caso.atributo, caso.tag), caso.valor)
            << caso.atributo << " " << caso.tag;
    }
    // A value without quotes is not read: the result is empty, not 3.00.
    leitor.Grupo = "<infCte versao=3.00>";
    EXPECT_EQ(leitor.rAtributo("versao"), "");
    // The opening quote has no partner, so there is no end to the value and the result is empty.
    leitor.Grupo = "<infCte versao=\"3.00>";
    EXPECT_EQ(leitor.rAtributo("versao"), "");
}

// The CNPJ wins whenever it has content, so dest returns its CNPJ and ignores the CPF "1". In rem
// the CNPJ element exists but is empty, and the CPF is returned.
TEST(LeitorRCampoCNPJCPF, CPFQuandoOCNPJEstaVazio) {
    Leitor leitor;
    leitor.setArquivo(kDocumento);
    leitor.rExtrai(1, "rem");
    EXPECT_EQ(leitor.rCampoCNPJCPF(), "11144477735");
    leitor.rExtrai(1, "dest");
    EXPECT_EQ(leitor.rCampoCNPJCPF(), "11222333000181");
    // There is no exped in the document. The failed search clears the group, so the next call
    // returns empty instead of repeating the number from dest.
    leitor.rExtrai(1, "exped");
    EXPECT_EQ(leitor.rCampoCNPJCPF(), "");
}

// Each reference is decoded once and its result is not read again, so &amp;lt; ends as &lt;.
// Trimming comes after decoding: blanks written as &#x20; at the ends are removed too.
TEST(DecodificarEntidades, UmaPassadaEAparado) {
    struct Caso {
        const char* texto;
        const char* decodificado;
    };
    // References that name no valid character stay as written: zero, the surrogate 0xD800 (55296),
    // and 0x110000 (1114112), one past the last Unicode code point. The same goes for bad digits,
    // a missing semicolon and named entities such as &apos; and &eacute;.
    const Caso casos[] = {
        {"&amp;lt;", "&lt;"},
        {"&lt;a&gt; &quot;b&quot; &#39;c&#39;", "<a> \"b\" 'c'"},
        {"S&#xE3;o", "São"},
        {"&#x20AC;", "€"},
        {"&#x00E3;", "ã"},
        {"&#xZZ; &#x; &#x0; &#xD800; &#x110000;", "&#xZZ; &#x; &#x0; &#xD800; &#x110000;"},
        {"&#x41", "&#x41"},
        {"&apos; &eacute; & &#233;", "&apos; &eacute; & é"},
        {"&#65;&#0; &#55296; &#1114112; &#12a;", "A&#0; &#55296; &#1114112; &#12a;"},
        {"  a  ", "a"},
        {"&#x20;a&#x20;", "a"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(cte::xml::DecodificarEntidades(caso.texto), caso.decodificado) << caso.texto;
    }
}

TEST(LeitorCarregarArquivo, UTF8OuWindows1252) {
    const auto pasta = std::filesystem::path(testing::TempDir()) / "leitor_carregar";
    std::filesystem::create_directories(pasta);
    struct Caso {
        const char* nome;
        // Byte 0xE3 followed by "o" is not valid UTF-8, so that text is taken as Windows-1252,
        // where 0xE3 is ã. The pair C3 A3 is the same letter in UTF-8, and both files must read
        // alike.
        std::string bytes;
        std::string texto;
    };
    const Caso casos[] = {
        {"utf8.xml", "<x>S\xC3\xA3o</x>", "<x>São</x>"},
        {"ansi.xml", "<x>S\xE3o</x>", "<x>São</x>"},
    };
    for (const auto& caso : casos) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the reader opens the file.
        std::ofstream(pasta / caso.nome, std::ios::binary) << caso.bytes;
        Leitor leitor;
        leitor.CarregarArquivo(pasta / caso.nome);
        EXPECT_EQ(leitor.Arquivo(), caso.texto) << caso.nome;
        // Loading also makes the whole text the current group, so fields can be read without
        // extracting a group first.
        EXPECT_EQ(leitor.Grupo, caso.texto) << caso.nome;
        std::istringstream fluxo(caso.bytes);
        // The stream overload has to detect the encoding in the same way, and it replaces what the
        // file had loaded.
        leitor.CarregarArquivo(fluxo);
        EXPECT_EQ(leitor.Arquivo(), caso.texto) << caso.nome;
    }
    // Opening the stream is what creates the file. An empty file loads as empty text and is not an
    // error.
    std::ofstream(pasta / "vazio.xml", std::ios::binary).flush();
    Leitor leitor;
    leitor.CarregarArquivo(pasta / "vazio.xml");
    EXPECT_EQ(leitor.Arquivo(), "");
    // The second path is the folder itself: it exists but cannot be read as a file, and it must
    // fail with its path in the message just like the missing one.
    for (const auto& ilegivel : {pasta / "ausente.xml", pasta}) {
        try {
            Leitor().CarregarArquivo(ilegivel);
            ADD_FAILURE() << "devia falhar: " << ilegivel;
        } catch (const DFeException& erro) {
            EXPECT_NE(std::string(erro.what()).find(ilegivel.string()), std::string::npos)
                << erro.what();
        }
    }
}

// Input text and the documents expected from it, in their original order.
struct CasoSeparar {
    const char* nome;
    std::string texto;
    std::vector<std::string> documentos;
};

// An enveloped document is kept whole, from the envelope's opening tag to its closing tag, because
// the protocol sits after the inner CTe. A bare CTe ends at its own closing tag, even when an
// envelope follows.
TEST(SepararDocumentos, UmTextoPorDocumentoNaOrdem) {
    // What lies outside the documents is dropped: the declaration, line breaks and trailing text
    // such as "lixo". A document that is never closed yields no entry, and Windows-1252 bytes come
    // back as UTF-8.
    const CasoSeparar casos[] = {
        {"dois CT-e assinados seguidos",
         "<CTe><infCte Id=\"CTe1\"/><Signature/></CTe><CTe><infCte Id=\"CTe2\"/></CTe>",
         {"<CTe><infCte Id=\"CTe1\"/><Signature/></CTe>", "<CTe><infCte Id=\"CTe2\"/></CTe>"}},
        {"processado vai ate o fim do envelope",
         "<cteProc versao=\"3.00\"><CTe>A</CTe><protCTe><nProt>1</nProt></protCTe></cteProc>",
         {"<cteProc versao=\"3.00\"><CTe>A</CTe><protCTe><nProt>1</nProt></protCTe></cteProc>"}},
        {"envelope procCTe",
         "<procCTe><CTe>A</CTe><prot/></procCTe>",
         {"<procCTe><CTe>A</CTe><prot/></procCTe>"}},
        {"CT-e sem envelope antes de um processado",
         "<CTe>A</CTe><cteProc><CTe>B</CTe><protCTe/></cteProc>",
         {"<CTe>A</CTe>", "<cteProc><CTe>B</CTe><protCTe/></cteProc>"}},
        {"declaracao UTF-8 retirada e espacos entre documentos",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CTe>A</CTe>\r\n  <CTe>B</CTe>  lixo",
         {"<CTe>A</CTe>", "<CTe>B</CTe>"}},
        {"declaracao em minusculas",
         "<?xml version='1.0' encoding=\"utf-8\"?><CTe>A</CTe>",
         {"<CTe>A</CTe>"}},
        {"bytes Windows-1252", "<CTe><x>S\xE3o</x></CTe>", {"<CTe><x>São</x></CTe>"}},
        {"CT-e OS processado",
         "<cteOSProc><CTeOS>A</CTeOS><protCTe/></cteOSProc><CTeOS>B</CTeOS>",
         {"<cteOSProc><CTeOS>A</CTeOS><protCTe/></cteOSProc>", "<CTeOS>B</CTeOS>"}},
        {"sem documento fechado", "<CTe><infCte/>", {}},
        {"vazio", "", {}},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(cte::xml::SepararDocumentos(caso.texto), caso.documentos) << caso.nome;
    }
}

// One input gives three texts. XMLOriginal is for keeping and always declares UTF-8 in these rows;
// XMLAssinado repeats it for a signed document; textoLeitor is for reading, so it keeps the
// input's declaration or lack of one.
TEST(PrepararDocumento, TextoGuardadoEmUTF8ETextoDoLeitor) {
    struct Caso {
        const char* nome;
        const char* documento;
        const char* original;
        // True when the document contains a Signature element; otherwise XMLAssinado must be
        // empty.
        bool assinado;
        // Named accent entities are resolved here because DecodificarEntidades leaves them alone:
        // S&atilde;o becomes São. &amp; is resolved too, while numeric references such as &#xE3;
        // wait for the field reading.
        const char* leitor;
    };
    const Caso casos[] = {
        {"declara UTF-8: guardado como esta",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe>a</CTe>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe>a</CTe>", false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe>a</CTe>"},
        {"sem declaracao: ganha a de UTF-8", "<CTe>a</CTe>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe>a</CTe>", false, "<CTe>a</CTe>"},
        {"outra declaracao e trocada",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CTe>a</CTe>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe>a</CTe>", false,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CTe>a</CTe>"},
        {"assinado", "<CTe>a<Signature xmlns=\"x\"/></CTe>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe>a<Signature xmlns=\"x\"/></CTe>", true,
         "<CTe>a<Signature xmlns=\"x\"/></CTe>"},
        {"entidades e letras acentuadas",
         "<CTe>&amp;lt; S&atilde;o Jo&Atilde;O &ccedil; &#xE3; &eacute;&amp;</CTe>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<CTe>&amp;lt; S&atilde;o Jo&Atilde;O &ccedil; &#xE3; &eacute;&amp;</CTe>",
         false, "<CTe>&lt; São JoÃO ç &#xE3; é&</CTe>"},
    };
    for (const auto& caso : casos) {
        const auto carregado = cte::xml::PrepararDocumento(caso.documento);
        EXPECT_EQ(carregado.XMLOriginal, caso.original) << caso.nome;
        EXPECT_EQ(carregado.XMLAssinado, caso.assinado ? caso.original : "") << caso.nome;
        EXPECT_EQ(carregado.textoLeitor, caso.leitor) << caso.nome;
    }
}

// Two decodings in a row: PrepararDocumento turns &amp;lt; into &lt;, and rCampo turns that into
// <. A group assigned directly to the reader goes through just the second step and would give "a
// &lt; b".
TEST(PrepararDocumento, EntidadeDeEComercialSeguidaDeLtViraMenorQue) {
    Leitor leitor;
    leitor.setArquivo(
        cte::xml::PrepararDocumento("<CTe><xObs>a &amp;lt; b</xObs></CTe>").textoLeitor);
    EXPECT_EQ(leitor.rCampo(tcStr, "xObs").texto, "a < b");
}

}  // namespace
