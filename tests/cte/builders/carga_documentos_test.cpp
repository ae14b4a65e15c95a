// The cargo, invoice, earlier-document and insurance steps of the CT-e build.
#include "cte/builders/carga_documentos.h"

#include "linha_conhecimento.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cte::builders {
namespace {

using model::Currency;
using model::UnidMed;
using teste::com;
using teste::Construcao;
using teste::linhaConhecimento;
using teste::nota;
using teste::Registro;
using teste::texto;

// Feeds made-up rows to the steps that fill cargo, invoices, earlier documents and insurance, and
// checks the model they write. Construcao joins one bill's row with a back end and gives the steps
// their context; Documentos and Anteriores wrap it with the model part under test. Messages
// collect in Construcao, and a step that gives up sets its message before throwing
// AbandonoConstrucao, leaving what it had already filled. Many cases run on both DBF and Firebird,
// because the two follow different rules.
constexpr db::Banco kDbf = db::Banco::Dbf;
constexpr db::Banco kFirebird = db::Banco::Firebird;
// Exactly 44 characters; the key cases below cut, pad or extend it.
const std::string kChave = "35261223456789000195550010001234561123456780";
// Invoice messages put 33 blanks before the title, while those of earlier documents use 40.
const std::string kTituloNotas = std::string(33, ' ') + "A V I S O";

// One cargo quantity in comparable form. The value is held as text, so the four decimals are
// compared too, and the stream operator lets a failed check print the whole list.
struct Quantidade {
    UnidMed unidade;
    std::string medida;
    std::string valor;
    friend bool operator==(const Quantidade&, const Quantidade&) = default;
    friend std::ostream& operator<<(std::ostream& saida, const Quantidade& q) {
        return saida << "{" << static_cast<int>(q.unidade) << ", " << q.medida << ", " << q.valor
                     << "}";
    }
};

// alteracoes replaces columns of the standard bill row, so a case states only what differs from
// it.
struct CasoCarga {
    const char* descricao;
    db::Banco banco;
    Registro alteracoes;
    std::vector<Quantidade> esperadas;
};

class Carga : public testing::TestWithParam<CasoCarga> {};

TEST_P(Carga, QuantitiesFollowTheRateTypeAndTheBackEnd) {
    Construcao construcao(com(linhaConhecimento(), GetParam().alteracoes), GetParam().banco);
    model::InfCarga carga;
    preencherCarga(construcao.contexto(), carga);
    std::vector<Quantidade> obtidas;
    for (const auto& item : carga.infQ) {
        obtidas.push_back({item.cUnid, item.tpMed, item.qCarga.toString()});
    }
    // Whole lists are compared: an extra quantity, a missing one or another order fails the case.
    EXPECT_EQ(obtidas, GetParam().esperadas) << GetParam().descricao;
    // The cargo's value does not depend on the rate type, so it is the same in all cases.
    EXPECT_EQ(carga.vCarga, Currency::fromInteger(15000));
}

// On DBF the rate type picks the units: the unchanged row and type 2 give gross and checked weight
// in kilograms, 4 to 6 give one quantity in their own unit, and 9 or a blank gives none. A volume
// line is added when QTDVOL_NF is above zero, even for type 9. Firebird ignores both the type and
// SITUACAO, writes its volume even at zero, and spells the checked weight differently.
INSTANTIATE_TEST_SUITE_P(
    Casos, Carga,
    testing::Values(
        CasoCarga{
            "tonne",
            kDbf,
            {},
            {{UnidMed::uKG, "PESO BRUTO", "1234.5700"}, {UnidMed::uKG, "P. AFERIDO", "1200.0000"}}},
        CasoCarga{"kg with volumes",
                  kDbf,
                  {{"tp_fre_vr", texto("2")}, {"QTDVOL_NF", 12.0}},
                  {{UnidMed::uKG, "PESO BRUTO", "1234.5700"},
                   {UnidMed::uKG, "P. AFERIDO", "1200.0000"},
                   {UnidMed::uUNIDADE, "VOLUME", "12.0000"}}},
        CasoCarga{"m3", kDbf, {{"tp_fre_vr", texto("4")}}, {{UnidMed::uM3, "M3", "1234.5700"}}},
        CasoCarga{"litres",
                  kDbf,
                  {{"tp_fre_vr", texto("5")}},
                  {{UnidMed::uLITROS, "LITROS", "1234.5700"}}},
        CasoCarga{
            "mmbtu", kDbf, {{"tp_fre_vr", texto("6")}}, {{UnidMed::uMMBTU, "MMBTU", "1234.5700"}}},
        CasoCarga{"unknown type, volumes only",
                  kDbf,
                  {{"tp_fre_vr", texto("9")}, {"QTDVOL_NF", 3.0}},
                  {{UnidMed::uUNIDADE, "VOLUME", "3.0000"}}},
        CasoCarga{"no type", kDbf, {{"tp_fre_vr", texto(" ")}}, {}},
        CasoCarga{"firebird: always the same three",
                  kFirebird,
                  {{"tp_fre_vr", texto("4")}, {"SITUACAO", texto("T")}},
                  {{UnidMed::uKG, "PESO BRUTO", "1234.5700"},
                   {UnidMed::uKG, "PESO AFERIDO", "1200.0000"},
                   {UnidMed::uUNIDADE, "VOLUME", "0.0000"}}}));

// SITUACAO T empties the cargo on DBF: no value, no product and no quantities. The Firebird case
// above carries the same T and keeps its three quantities.
TEST(Carga, ComplementCarriesNoCargoOnDbf) {
    Construcao construcao(com(linhaConhecimento(), {{"SITUACAO", texto("T")}}));
    model::InfCarga carga;
    preencherCarga(construcao.contexto(), carga);
    EXPECT_EQ(carga.vCarga, Currency());
    EXPECT_EQ(carga.proPred, "");
    EXPECT_EQ(carga.infQ.Count(), 0u);
}

// Documents of a bill whose invoice query returns `notas`.
struct Documentos {
    explicit Documentos(std::vector<Registro> notas, db::Banco banco = kDbf,
                        Registro alteracoes = {})
        : construcao(com(linhaConhecimento(), alteracoes), banco) {
        // The fake database answers from this map, so the invoices must be in place before
        // preencher runs the query.
        construcao.banco.tabelas["SICTENF"] = std::move(notas);
    }
    void preencher() {
        auto contexto = construcao.contexto();
        preencherDocumentos(contexto, documentos);
    }
    Construcao construcao;
    model::InfDoc documentos;
};

// Models 01 and 04 go to infNF, 55 to infNFe and 99 to infOutros. Model 65 is dropped without a
// message. Within a group the query's order is kept, so the 04 comes after the 01 although other
// models lie between them.
TEST(Documentos, EachModelGoesToItsGroupInQueryOrder) {
    Documentos caso({nota("55", "3", kChave.c_str()), nota("01", "1"), nota("65", "9"),
                     nota("99", "DCL-2291"), nota("04", "2"), nota("55", "4", kChave.c_str())});
    caso.preencher();
    const auto& docs = caso.documentos;
    ASSERT_EQ(docs.infNF.Count(), 2u);
    EXPECT_EQ(docs.infNF[0].modelo, model::ModeloNF::moNF011AAvulsa);
    EXPECT_EQ(docs.infNF[0].nDoc, "1");
    EXPECT_EQ(docs.infNF[1].modelo, model::ModeloNF::moNFProdutor);
    EXPECT_EQ(docs.infNF[1].nDoc, "2");
    ASSERT_EQ(docs.infNFe.Count(), 2u);
    EXPECT_EQ(docs.infNFe[0].chave, kChave);
    ASSERT_EQ(docs.infOutros.Count(), 1u);
    EXPECT_EQ(docs.infOutros[0].tpDoc, model::TipoDocumento::tdOutros);
    EXPECT_EQ(docs.infOutros[0].nDoc, "DCL-2291");
    EXPECT_EQ(docs.infOutros[0].vDocFisc, *Currency::parse("1000.12"));
    EXPECT_EQ(docs.infOutros[0].dPrev,
              platform::encodeDateTime({.year = 2026, .month = 12, .day = 15}));
    EXPECT_EQ(caso.construcao.UltimaMensagem, "");
}

TEST(Documentos, PaperInvoiceValuesAreRoundedAndTheCfopLosesItsDot) {
    Documentos caso({nota("01", "123")});
    caso.preencher();
    const auto& nf = caso.documentos.infNF[0];
    EXPECT_EQ(nf.serie, "1");
    EXPECT_EQ(nf.dEmi, platform::encodeDateTime({.year = 2026, .month = 12, .day = 10}));
    EXPECT_EQ(nf.vBC, Currency::fromInteger(1000));
    EXPECT_EQ(nf.vICMS, Currency::fromInteger(120));
    EXPECT_EQ(nf.vProd, Currency::fromInteger(900));
    EXPECT_EQ(nf.vNF, *Currency::parse("1000.12"));
    EXPECT_EQ(nf.nPeso, *Currency::parse("10.5"));
    // The dot has to go before the text is read as a number, because the integer reader rejects a
    // text such as 6.353.
    EXPECT_EQ(nf.nCFOP, 5353);
}

// The number and the series are each bound twice, in the order the query needs them. The series
// keeps its trailing blanks; trimming it would change the value that is compared.
TEST(Documentos, TheBillsNumberAndSeriesAreBoundAsStored) {
    Documentos caso({nota("01", "1")}, kDbf,
                    {{"CODIGO_CRT", texto("000107")}, {"SERIE_CRT", texto("1  ")}});
    caso.preencher();
    const auto consultas = caso.construcao.banco.consultasDe("SICTENF");
    ASSERT_EQ(consultas.size(), 1u);
    EXPECT_EQ(consultas[0].parametros, (std::vector<db::Value>{texto("000107"), texto("1  "),
                                                               texto("000107"), texto("1  ")}));
}

// Two invoices lack a CFOP, one blank and one empty, and each adds its own report after the errors
// already collected. UltimaMensagem is then the title, once, followed by all the errors. The CFOP
// stays 0 and the electronic invoice after them is still added.
TEST(Documentos, MissingCfopIsReportedAndTheBuildGoesOn) {
    Documentos caso(
        {nota("01", "1", "", " "), nota("01", "2", "", ""), nota("55", "3", kChave.c_str())});
    caso.construcao.ErrosCadastro = "<REMETENTE>\r\n    Bairro Inválido\r\n";
    caso.preencher();
    const std::string peca =
        "CFOP da Nota Fiscal não informado.\r\nCaso exista mais de um CFOP, informe o "
        "predominate.";
    const std::string erros = "<REMETENTE>\r\n    Bairro Inválido\r\n" + peca + "\r\n" + peca;
    EXPECT_EQ(caso.construcao.ErrosCadastro, erros);
    EXPECT_EQ(caso.construcao.UltimaMensagem, kTituloNotas + "\r\n" + erros + "\r\n\r\n");
    EXPECT_EQ(caso.documentos.infNF[0].nCFOP, 0);
    EXPECT_EQ(caso.documentos.infNFe.Count(), 1u);
}

// A text that is present but not numeric is no registration error: the conversion's exception
// passes through, not AbandonoConstrucao.
TEST(Documentos, CfopThatIsNotANumberEndsTheBuild) {
    Documentos caso({nota("01", "1", "", "5.3X3")});
    EXPECT_THROW(caso.preencher(), std::invalid_argument);
}

// A key and whether both chaveNFeValida and the build accept it.
struct CasoChave {
    std::string chave;
    bool valida;
};

class ChaveNFe : public testing::TestWithParam<CasoChave> {};

TEST_P(ChaveNFe, OnlyFortyFourCharactersWithoutBlanksPass) {
    const std::string& chave = GetParam().chave;
    EXPECT_EQ(chaveNFeValida(chave), GetParam().valida);
    // The paper invoice comes first, to show below that it survives when the key after it stops
    // the build.
    Documentos caso({nota("01", "1"), nota("55", "2", chave.c_str())});
    if (GetParam().valida) {
        caso.preencher();
        EXPECT_EQ(caso.documentos.infNFe[0].chave, chave);
        return;
    }
    EXPECT_THROW(caso.preencher(), AbandonoConstrucao);
    // The rejected key is quoted as stored, with its blanks, and the word after the bracket
    // follows without a space.
    EXPECT_EQ(caso.construcao.UltimaMensagem,
              kTituloNotas + "\r\n<CHAVE NFe>\r\n    Chave da Nota Fiscal Eletrônica (" + chave +
                  ")inválida. \r\n\r\n");
    EXPECT_EQ(caso.documentos.infNF.Count(), 1u);  // what came before stays
}

// Length alone is not enough: 43 characters plus a blank make 44 and still fail, as do 44 blanks.
// A complete key with one more character, blank or digit, fails on its length of 45.
INSTANTIATE_TEST_SUITE_P(
    Chaves, ChaveNFe,
    testing::Values(CasoChave{kChave, true}, CasoChave{kChave.substr(0, 43), false},
                    CasoChave{kChave.substr(0, 43) + " ", false},  // padded by the column
                    CasoChave{kChave + " ", false}, CasoChave{kChave + "5", false},
                    CasoChave{" " + kChave.substr(1), false},
                    CasoChave{std::string(44, ' '), false}, CasoChave{"", false}));

// An empty result is an error once the invoices were looked for; the test below shows the cases
// where they are not and the build goes on.
TEST(Documentos, NoInvoiceAbandons) {
    Documentos caso({});
    EXPECT_THROW(caso.preencher(), AbandonoConstrucao);
    EXPECT_EQ(caso.construcao.UltimaMensagem,
              kTituloNotas + "\r\n<CHAVE NFe>\r\n    Nenhuma Nota Fiscal encontrada!\r\n\r\n");
}

// A blank sender skips the invoices on both back ends, a complement only on DBF. Counting the
// queries tells a skipped search from one that found nothing, and a skipped search does not
// abandon.
TEST(Documentos, WhenTheyAreNotLookedFor) {
    struct Caso {
        const char* descricao;
        db::Banco banco;
        Registro alteracoes;
        bool consulta;
    };
    const Caso casos[] = {
        {"blank sender", kDbf, {{"COD_REM", texto("      ")}}, false},
        {"complement on dbf", kDbf, {{"SITUACAO", texto("T")}}, false},
        {"complement on firebird", kFirebird, {{"SITUACAO", texto("T")}}, true},
        {"blank sender on firebird", kFirebird, {{"COD_REM", texto("")}}, false},
    };
    for (const auto& c : casos) {
        Documentos caso({nota("01", "1")}, c.banco, c.alteracoes);
        caso.preencher();
        EXPECT_EQ(caso.construcao.banco.consultasDe("SICTENF").size(), c.consulta ? 1u : 0u)
            << c.descricao;
        EXPECT_EQ(caso.documentos.infNF.Count(), c.consulta ? 1u : 0u) << c.descricao;
    }
}

TEST(Documentos, FirebirdKeepsOtherDocumentsWithoutTheirDeliveryDate) {
    Registro semEntrega = nota("99", "DCL-1");
    semEntrega.erase("DT_P_ENT");  // the Firebird form has no such column
    Documentos caso({semEntrega, nota("01", "1")}, kFirebird);
    caso.preencher();
    ASSERT_EQ(caso.documentos.infOutros.Count(), 1u);
    EXPECT_EQ(caso.documentos.infOutros[0].tpDoc, model::TipoDocumento::tdOutros);
    EXPECT_EQ(caso.documentos.infOutros[0].nDoc, "DCL-1");
    EXPECT_EQ(caso.documentos.infOutros[0].vDocFisc, *Currency::parse("1000.12"));
    // The date stays at its zero value, which stands for no date.
    EXPECT_EQ(caso.documentos.infOutros[0].dPrev, 0.0);
    EXPECT_EQ(caso.documentos.infNF.Count(), 1u);
}

// Previous documents of a bill with this service type and previous CT-e key.
struct Anteriores {
    Anteriores(Registro alteracoes, db::Banco banco = kDbf, const char* versaoLayout = "3")
        : construcao(com(linhaConhecimento(), alteracoes), banco) {
        // Set before preencher takes the context, so the step sees the layout of the case.
        construcao.empresa.VersaoLayout = versaoLayout;
    }
    void preencher() {
        auto contexto = construcao.contexto();
        preencherDocumentosAnteriores(contexto, anteriores);
    }
    Construcao construcao;
    model::DocAnt anteriores;
};

// Service types 1, 2 and 3 are the ones the tests below use to get an earlier document. The others
// listed here, a blank included, leave the group empty and raise nothing.
TEST(DocumentosAnteriores, OnlyForSubcontractingRedispatchAndIntermediate) {
    for (const char* tipo : {"0", " ", "4", "6"}) {
        Anteriores caso({{"TIPOSERV", texto(tipo)}});
        caso.preencher();
        EXPECT_EQ(caso.anteriores.emiDocAnt.Count(), 0u) << tipo;
    }
}

// A key of blanks counts as missing, on both back ends. The issuer is added before the key is
// examined, so its name and CNPJ are there when the build stops, but no paper document is.
TEST(DocumentosAnteriores, WithoutAKeyThePaperCtrcStopsWithAPlainMessage) {
    for (const db::Banco banco : {kDbf, kFirebird}) {
        Anteriores caso({{"TIPOSERV", texto("2")}, {"CTE_REDESP", texto("   ")}}, banco);
        EXPECT_THROW(caso.preencher(), AbandonoConstrucao);
        EXPECT_EQ(caso.construcao.UltimaMensagem,
                  std::string(40, ' ') +
                      "A V I S O\r\n\r\n Documento anterior em papel (CTRC 4567 série 1) não é "
                      "aceito no CT-e 3.00. Informe a chave do CT-e anterior!\r\n\r\n");
        ASSERT_EQ(caso.anteriores.emiDocAnt.Count(), 1u);
        const auto& emitente = caso.anteriores.emiDocAnt[0];
        EXPECT_EQ(emitente.CNPJCPF, "11222333000181");
        EXPECT_EQ(emitente.xNome, "TRANSPORTADORA ANTERIOR");
        EXPECT_EQ(emitente.idDocAnt[0].idDocAntPap.Count(), 0u) << "no type 00 is written";
    }
}

// The key is written to exactly one of two fields, and the other stays empty. DBF uses chCTe for
// layout 3 and chave when the layout is blank; Firebird uses chCTe even with a blank layout.
TEST(DocumentosAnteriores, TheKeyGoesToChCTeUnlessAnOlderLayoutOnDbf) {
    struct Caso {
        db::Banco banco;
        const char* versaoLayout;
        bool emChCTe;
    };
    const Caso casos[] = {{kDbf, "3", true}, {kDbf, "", false}, {kFirebird, "", true}};
    for (const auto& c : casos) {
        Anteriores caso({{"TIPOSERV", texto("1")}, {"CTE_REDESP", texto(kChave.c_str())}}, c.banco,
                        c.versaoLayout);
        caso.preencher();
        const auto& eletronicos = caso.anteriores.emiDocAnt[0].idDocAnt[0].idDocAntEle;
        ASSERT_EQ(eletronicos.Count(), 1u);
        EXPECT_EQ(eletronicos[0].chCTe, c.emChCTe ? kChave : "")
            << (c.banco == kDbf ? "DBF" : "Firebird") << c.versaoLayout;
        EXPECT_EQ(eletronicos[0].chave, c.emChCTe ? "" : kChave)
            << (c.banco == kDbf ? "DBF" : "Firebird") << c.versaoLayout;
        EXPECT_EQ(caso.anteriores.emiDocAnt[0].idDocAnt[0].idDocAntPap.Count(), 0u);
    }
}

// ISENTO counts as no registration in either case and with blanks around it, just like an empty or
// blank column.
TEST(DocumentosAnteriores, IssuerWithoutRegistrationAbandons) {
    for (const char* inscricao : {"ISENTO", "isento", "  ISENTO  ", "", "   "}) {
        Anteriores caso({{"TIPOSERV", texto("3")}, {"INSEST_EDA", texto(inscricao)}});
        EXPECT_THROW(caso.preencher(), AbandonoConstrucao) << inscricao;
        EXPECT_EQ(caso.construcao.UltimaMensagem,
                  std::string(40, ' ') +
                      "A V I S O\r\n\r\n Inscrição Estadual do Emitente do CT-e Anterior "
                      "inválida!\r\n\r\n");
        // The issuer's entry had already been added when the registration was checked.
        EXPECT_EQ(caso.anteriores.emiDocAnt.Count(), 1u);
    }
}

// One responsibility code and the insurance it should give. When item is false nothing may be
// added, and esperado and vCarga are not looked at.
struct CasoSeguro {
    const char* responsavel;
    double valorCarga;
    bool item;
    model::RspSeg esperado;
    const char* vCarga;
};

class Seguro : public testing::TestWithParam<CasoSeguro> {};

TEST_P(Seguro, ResponsibilityCodeSelectsTheItem) {
    teste::LinhasFalsas linha(
        {com(linhaConhecimento(), {{"RESP_SEG", texto(GetParam().responsavel)},
                                   {"SEG_VCARGA", GetParam().valorCarga}})});
    // Moves the fake result to its only row; preencherSeguro reads the current row.
    linha.next();
    model::Collection<model::SegCollectionItem> seg;
    preencherSeguro(linha, seg);
    // An assertion, so that seg[0] is not read from an empty collection.
    ASSERT_EQ(seg.Count(), GetParam().item ? 1u : 0u);
    if (!GetParam().item) {
        return;
    }
    EXPECT_EQ(seg[0].respSeg, GetParam().esperado);
    EXPECT_EQ(seg[0].xSeg, "SEGURADORA DEMO");
    EXPECT_EQ(seg[0].nApol, "APOL-1");
    EXPECT_EQ(seg[0].nAver, "AVERB-1");
    EXPECT_EQ(seg[0].vCarga, *Currency::parse(GetParam().vCarga));
}

// Codes 0, 3, 4 and 5 name the sender, recipient, CT-e issuer and service taker; 9 and a blank add
// no insurance. The cargo value keeps four decimals, as in 1234.5678, and a negative one such as
// -3 is written as 0.
INSTANTIATE_TEST_SUITE_P(
    Responsaveis, Seguro,
    testing::Values(CasoSeguro{"4", 1234.5678, true, model::RspSeg::rsEmitenteCTe, "1234.5678"},
                    CasoSeguro{"0", 0, true, model::RspSeg::rsRemetente, "0"},
                    CasoSeguro{"5", -3, true, model::RspSeg::rsTomadorServico, "0"},
                    CasoSeguro{"3", 10, true, model::RspSeg::rsDestinatario, "10"},
                    CasoSeguro{"9", 10, false, {}, "0"}, CasoSeguro{" ", 10, false, {}, "0"}));

}  // namespace
}  // namespace cte::builders
