// Printed DACTEs read back: the texts of each section, continuation page, key barcode.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "cte/xml/access_key.h"
#include "dacte/dacte_dados.h"
#include "dacte/dacte_test_apoio.h"
#include "dacte/dacte_textos.h"
#include "report/report_layout.h"
#include "report/template_loader.h"
#include "support/cte_exemplos.h"

namespace {

using cte::model::CTe;
using testing_support::PastaTemporaria;
using namespace cte::model;

const std::string kChave(cte_exemplos::kChaveRodoviario);

// Splits a text at its newlines and drops the empty pieces, so the final newline of a tool's
// output adds no entry. "A\n\nB" gives "A" and "B".
std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> resultado;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        // With no newline left, find returns npos and min turns it into the end of the text, so a
        // last piece without a newline is kept.
        const std::size_t fim = std::min(texto.find('\n', inicio), texto.size());
        if (fim > inicio) {
            resultado.push_back(texto.substr(inicio, fim - inicio));
        }
        inicio = fim + 1;
    }
    return resultado;
}

// Pixels dark in `sem` (content, darker than the watermark's grey) that are lighter in `com`.
int pixelsEncobertos(const std::string& sem, const std::string& com) {
    cairo_surface_t* a = cairo_image_surface_create_from_png(sem.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png(com.c_str());
    // The count stays at -1 when an image cannot be read or the sizes differ. A caller that
    // expects 0 then fails, instead of taking a comparison that never took place for a good
    // result.
    int encobertos = -1;
    if (cairo_surface_status(a) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(b) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(a) == cairo_image_surface_get_width(b) &&
        cairo_image_surface_get_height(a) == cairo_image_surface_get_height(b)) {
        encobertos = 0;
        const int largura = cairo_image_surface_get_width(a);
        const int altura = cairo_image_surface_get_height(a);
        const auto luz = [](cairo_surface_t* s, int x, int y) {
            // A row starts at a multiple of the stride, which cairo may make longer than the width
            // times 4. The first three bytes of a pixel are its colours, and their order does not
            // matter to an average; the fourth is left out.
            const unsigned char* p =
                cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
            return (p[0] + p[1] + p[2]) / 3;
        };
        for (int y = 0; y < altura; ++y) {
            for (int x = 0; x < largura; ++x) {
                const int antes = luz(a, x, y);
                // Only pixels darker than 128 count as content, and they must become lighter by
                // more than 16 to be counted: a pixel of 20 that turns into 40 counts, one that
                // turns into 30 does not.
                if (antes < 128 && luz(b, x, y) > antes + 16) {
                    ++encobertos;
                }
            }
        }
    }
    // Cairo returns an error surface and not a null pointer when a PNG cannot be read, so both can
    // be asked for their status and released on every path.
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    return encobertos;
}

CTe comDocumentos(int quantidade) {
    CTe cte = dacte_teste::cteDeTeste();
    // The whole group is replaced, so the documents of the example do not take up room on the
    // page. The notes are numbered from 7001: with 29 of them the last is 7029, printed as
    // 00000000000000007029, and finding a number tells which page a given note reached.
    cte.infCTeNorm.infDoc = InfDoc();
    for (int i = 1; i <= quantidade; ++i) {
        InfNFCollectionItem& nf = cte.infCTeNorm.infDoc.infNF.Add();
        nf.serie = "1";
        nf.nDoc = fmt::format("{}", 7000 + i);
    }
    return cte;
}

CTe comComponentes(int quantidade) {
    CTe cte = dacte_teste::cteDeTeste();
    cte.vPrest.Comp.Clear();
    for (int i = 1; i <= quantidade; ++i) {
        // The value equals the number in the name, so COMPONENTE17 costs 17,00 and both can be
        // looked for. The two digits matter to the search: an unpadded COMPONENTE1 would also be
        // found inside COMPONENTE17.
        cte.vPrest.Comp.Add() = {.xNome = fmt::format("COMPONENTE{:02d}", i),
                                 .vComp = Currency::fromInteger(i)};
    }
    return cte;
}

CTe emHomologacao() {
    CTe cte = dacte_teste::cteSemProtocolo();
    // The test environment is set on a document without protocol, so the print has no
    // authorisation to show.
    cte.ide.tpAmb = TipoAmbiente::taHomologacao;
    return cte;
}

CTe emEPEC() {
    CTe cte = dacte_teste::cteSemProtocolo();
    cte.ide.tpEmis = TipoEmissao::teDPEC;
    return cte;
}

CTe canceladoPelaSefaz() {
    CTe cte = dacte_teste::cteDeTeste();
    // Only the status in the protocol changes. The print must call the document cancelled from the
    // 101 alone, without the renderer's CTeCancelada being set.
    cte.procCTe.cStat = 101;
    return cte;
}

CTe redespacho() {
    CTe cte = dacte_teste::cteDeTeste();
    // Nothing but the service type changes, so the previous carrier and its documents are already
    // in the example. They are printed only for this type of service: the plain road case expects
    // the same section to be absent.
    cte.ide.tpServ = TipoServico::tsRedespacho;
    return cte;
}

CTe aereo() {
    CTe cte = dacte_teste::cteDeTeste();
    // The road data of the example stays in the document. The print must choose its sections by
    // the modal, not by which data happens to be filled in.
    cte.ide.modal = Modal::mdAereo;
    cte.infCTeNorm.aereo.nOCA = "OCA-77123";
    cte.infCTeNorm.aereo.nMinu = "123456789";
    return cte;
}

// In layout 4.00, from a normal-regime carrier: the IBS/CBS of 2026 on the service's value.
CTe emLeiaute400(CTe cte) {
    cte_exemplos::leiaute400(cte);
    return cte;
}

CTe rodoviario400() {
    return emLeiaute400(dacte_teste::cteDeTeste());
}

CTe os400() {
    return emLeiaute400(cte_exemplos::cteOS());
}

// A Simples Nacional carrier in 4.00 carries no IBS/CBS group.
CTe rodoviario400SimplesNacional() {
    CTe cte = rodoviario400();
    // The regime code changes together with the group and the document total, which rodoviario400
    // had filled. With both back to their empty state, the print must show neither \"IBS\" nor
    // \"CBS\" anywhere.
    cte.emit.CRT = 1;
    cte.imp.IBSCBS = IBSCBS();
    cte.imp.vTotDFe = Currency();
    return cte;
}

// Rates of four decimals and a municipal IBS.
CTe rodoviario400QuatroCasas() {
    CTe cte = rodoviario400();
    IBSCBS& tributo = cte.imp.IBSCBS;
    // Rates are kept in ten-thousandths and printed with two to four decimals: 1234 appears as
    // 0,1234, 8750 as 0,875 and 500 as 0,05. The municipal amount agrees with its rate: 0.05% of
    // 1,850.00 is 0.925, rounded to 0.93.
    tributo.pIBSUF = Currency::fromUnits(1234);   // 0.1234%
    tributo.pIBSMun = Currency::fromUnits(500);   // 0.05%
    tributo.vIBSMun = Currency::fromUnits(9300);  // 0.93
    tributo.pCBS = Currency::fromUnits(8750);     // 0.875%
    return cte;
}

CTe rodoviario400Homologacao() {
    return emLeiaute400(emHomologacao());
}

CTe os400Homologacao() {
    CTe cte = os400();
    // The environment is changed after the layout, on a document that is otherwise the production
    // one of os400, so the case isolates the effect of the environment on the texts.
    cte.ide.tpAmb = TipoAmbiente::taHomologacao;
    return cte;
}

CTe rodoviario400ComDocumentos(int quantidade) {
    return emLeiaute400(comDocumentos(quantidade));
}

// One printed document and what must be read on it. The fields are filled by position in the table
// below, so a new one belongs at the end, with a default value, as the page count has.
struct Caso {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* nome;
    const char* modelo;
    // A function and not a ready document, so each one is built when its test runs and not while
    // the program's static objects are being initialised.
    std::function<CTe()> documento;
    // Changes the renderer's settings before the print. An empty function means that the usual
    // settings are kept.
    std::function<void(dacte::CTeDACTEFR&)> ajuste;
    std::vector<std::string> presentes;
    // These texts may not appear on any page. They are looked for as parts of words too, so
    // \"IBS\" here forbids each label that contains it.
    std::vector<std::string> ausentes;
    std::size_t paginas = 1;
};

// Sections of the model 57 layout by their fixed texts, and the document's own values.
const std::vector<std::string> kTextosDACTE = {
    // stub
    "DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO PELO QUE DOU POR "
    "CUMPRIDO O PRESENTE CONTRATO DE TRANSPORTE",
    "NOME:",
    "RG:",
    "ASSINATURA / CARIMBO",
    "CHEGADA DATA / HORA",
    "SAÍDA DATA / HORA",
    "Nº. 000.000.101",
    "Série. 1",
    // header
    "TRANSPORTES SERRA AZUL LTDA",
    "RUA BARÃO DE JAGUARA, Nº 1481",
    "CENTRO - Campinas - SP",
    "Fone: (19) 3251-4400 CEP: 13010-100",
    "CNPJ: 23.456.789/0001-95 IE: 244123456119",
    "DACTE",
    "Documento Auxiliar do Conhecimento de Transporte Eletrônico",
    "MODAL",
    "RODOVIÁRIO",
    "MODELO",
    "SÉRIE",
    "NÚMERO",
    "FL",
    "1/1",
    "DATA E HORA EMISSÃO",
    "10/12/2026 14:30:00",
    "INSC. SUFRAMA DESTINATÁRIO",
    "CHAVE DE ACESSO",
    "3526 1223 4567 8900 0195 5700 1000 0001 0112 4681 3574",
    "Consulta de autenticidade no portal nacional do CT-e",
    "TIPO DO CT-E",
    "TIPO DO SERVIÇO",
    "IND. CT-E GLOBALIZADO",
    "TOMADOR DO SERVIÇO",
    "CFOP - NATUREZA DA OPERAÇÃO",
    "6353 - PRESTACAO DE SERVICO DE TRANSPORTE",
    "PROTOCOLO DE AUTORIZAÇÃO DE USO",
    "135260000012345 10/12/2026 14:31:05",
    "INFORMAÇÕES DO CT-E GLOBALIZADO",
    // parties and route
    "INÍCIO DA PRESTAÇÃO",
    "São Paulo - SP",
    "TÉRMINO DA PRESTAÇÃO",
    "Curitiba - PR",
    "REMETENTE:",
    "DESTINATÁRIO:",
    "EXPEDIDOR:",
    "RECEBEDOR:",
    "TOMADOR DO SERVIÇO:",
    "ENDEREÇO:",
    "AV PAULISTA, Nº 1578",
    "BAIRRO:",
    "MUNICÍPIO:",
    "CNPJ/CPF:",
    "43.215.678/0001-02",
    "UF:",
    "PAÍS:",
    "CEP:",
    "01310-200",
    "FONE:",
    "(11)3287-4500",
    "INSCR. EST.:",
    "PRODUTO PREDOMINANTE",
    "PEÇAS METÁLICAS",
    "OUTRAS  CARACTERISTICAS DA CARGA",
    "VALOR TOTAL DA MERCADORIA",
    "48.750,00",
    // quantities
    "TIPO MEDIDA",
    "QTD/UN.MEDIDA",
    "PESO BRUTO",
    "3.250,5000/KG",
    "CUBAGEM (M³)",
    "QUANTIDADE DE VOLUMES (UND)",
    "42,0000",
    // components and taxes
    "COMPONENTES DO VALOR DA PRESTAÇÃO DE SERVIÇO",
    "FRETE PESO",
    "1.500,00",
    "VALOR TOTAL DA PRESTAÇÃO DO  SERVIÇO",
    "VALOR A RECEBER",
    "1.850,00",
    "INFORMAÇÕES RELATIVAS AO IMPOSTO",
    "CLASSIFICAÇÃO TRIBUTÁRIA DO SERVIÇO",
    "00 - TRIBUTAÇÃO NORMAL DO ICMS",
    "BASE DE CÁLCULO",
    "1850,00",
    "AL ICMS (%)",
    "12,00",
    "VALOR ICMS",
    "222,00",
    "% RED.BC.CÁLC",
    "ICMS ST",
    // documents
    "DOCUMENTOS ORIGINÁRIOS",
    "TIPO     NÚM. NOTA             CHAVE DE ACESSO NF-E",
    "NF-e 000004512      35261243215678000102550010000045121104578212",
    "1  /  00000000000000004471",
    "Declaração",
    // observations, modal, fiscal, footer
    "OBSERVAÇÕES",
    "Entrega no recebimento, doca 4.",
    "PEDIDO : PED-2026-4471",
    "INFORMAÇÕES ESPECÍFICAS DO MODAL RODOVIÁRIO",
    "RNTRC DA EMPRESA",
    "45871236",
    "RESPONSÁVEL",
    "NOME DA SEGURADORA",
    "PORTO SEGURO CIA DE SEGUROS GERAIS",
    "NÚMERO DA APÓLICE",
    "NÚMERO DA AVERBAÇÃO",
    "USO EXCLUSIVO DO EMISSOR DO CT-e",
    "RESERVADO AO FISCO",
    "DATA E HORA DA IMPRESSÃO: 14/12/2026 10:20:30 OPERADOR",
    "QV Sistemas",
    "3.00",
};

// The sections of the CT-e OS. The last entry is there because the example carries no
// authorisation, and the layout has to say so.
const std::vector<std::string> kTextosOS = {
    "DECLARO QUE RECEBI OS SERVIÇOS DESTE CONHECIMENTO EM PERFEITO ESTADO PELO QUE DOU POR "
    "CUMPRIDO O PRESENTE CONTRATO DE TRANSPORTE",
    "INÍCIO DA PRESTAÇÃO - DATA / HORA",
    "TÉRMINO DA PRESTAÇÃO - DATA / HORA",
    "CT-e OS",
    "Nº. 000.000.108",
    "DACTE OS",
    "Documento Auxiliar do Conhecimento de Transporte Eletrônico para Outros Serviços",
    "RODOVIÁRIO",
    "Código de Barra da Chave Acesso",
    "3526 1223 4567 8900 0195 6700 1000 0001 0813 5792 4688",
    "TIPO DO SERVIÇO",
    "Transporte de Pessoas",
    "TIPO DO CT-E",
    "CFOP - NATUREZA DA OPERAÇÃO",
    "TOMADOR / USUÁRIO DO SERVIÇO",
    "NOME/RAZÃO:",
    "ENDEREÇO:",
    "MUNICÍPIO:",
    "UF:",
    "CEP:",
    "CNPJ/CPF:",
    "INSC.EST.:",
    "FONE:",
    "PAÍS:",
    "EMAIL:",
    "PERCURSO DO VEÍCULO",
    "Campinas - SP",
    "Belo Horizonte - MG",
    "INFORMAÇÕES DA PRESTAÇÃO DO SERVIÇO",
    "DESCRIÇÃO DO SERVIÇO PRESTADO",
    "QUANTIDADE",
    "COMPONENTES DO VALOR DA PRESTAÇÃO DE SERVIÇO",
    "VALOR TOTAL DA PRESTAÇÃO DO  SERVIÇO",
    "VALOR A RECEBER",
    "INFORMAÇÕES RELATIVAS AO IMPOSTO",
    "OBSERVAÇÕES",
    "Saída às 06h00 do pátio da contratante.",
    "SEGURO DA VIAGEM",
    "RESPONSÁVEL",
    "NOME DA SEGURADORA",
    "NÚMERO DA APÓLICE",
    "INFORMAÇÕES ESPECÍFICAS DO MODAL RODOVIÁRIO",
    "TERMO DE AUTORIZAÇÃO DE FRETAMENTO",
    "Nº DO REGISTRO ESTADUAL",
    "PLACA DO VEÍCULO",
    "RENAVAN DO VEÍCULO",
    "UF DE LICENCIAMENTO DO VEÍCULO",
    "USO EXCLUSIVO DO EMISSOR DO CT-e OS",
    "RESERVADO AO FISCO",
    "CT-e OS sem Autorização de Uso da SEFAZ",
};

// What the two proof templates add to their layouts, kept apart so that the cases for both can
// join it to a few texts of their own.
const std::vector<std::string> kTextosRascunho = {"RASCUNHO. Não tem validade fiscal e jurídica.",
                                                  "VERSÃO RASCUNHO", "NÃO TEM VALOR FISCAL"};

// The IBS/CBS box of a 4.00 document: 0.1% state IBS and 0.9% CBS of 1,850.00.
const std::vector<std::string> kTextosIBSCBS = {
    "INFORMAÇÕES RELATIVAS AO IBS E À CBS",
    "CST / CLASS. TRIB.",
    "000 / 000001",
    "BASE DE CÁLCULO",
    "AL. IBS UF (%)",
    "VALOR IBS UF",
    "AL. IBS MUN (%)",
    "VALOR IBS MUN",
    "VALOR DO IBS",
    "AL. CBS (%)",
    "VALOR DA CBS",
    "VALOR TOTAL DO DOCUMENTO",
    "1.850,00",
    "0,10",
    "1,85",
    "0,90",
    "16,65",
    "Versão 4.00",
};

// The same box of the 4.00 CT-e OS: 4,200.00 of service.
const std::vector<std::string> kTextosIBSCBSOS = {"INFORMAÇÕES RELATIVAS AO IBS E À CBS",
                                                  "000 / 000001",
                                                  "4.200,00",
                                                  "0,10",
                                                  "4,20",
                                                  "0,90",
                                                  "37,80",
                                                  "VALOR TOTAL DO DOCUMENTO"};

// The model 57 texts of a document in another layout version than 3.00.
std::vector<std::string> semVersao300(std::vector<std::string> base) {
    // Removes only the entry that is exactly \"3.00\"; one that merely contains those characters
    // would stay. The list comes by value, so the shared constant is not changed.
    std::erase(base, "3.00");
    return base;
}

// Each row becomes a test of its own. Neighbouring rows fix how much the first page holds: 28
// notes fit in layout 3.00 and the 29th opens a second page, while in 4.00 the tax box leaves room
// for 20 and the 21st opens it. The component box lists 17, so the eighteenth is not expected. A
// template change that moves one of these limits has to move its rows too, as well as the
// continuation test, which relies on the 28.
const Caso kCasos[] = {
    {"Rodoviario",
     "DACTE_3_02.fr3",
     dacte_teste::cteDeTeste,
     {},
     kTextosDACTE,
     {"DOCUMENTOS DE TRANSPORTE ANTERIOR", "CHAVE DO CT-E COMPLEMENTADO", "CT-e Cancelado",
      "sem Valor Fiscal", "sem Autorização de Uso"}},
    {"Contingencia", "DACTE_3_00-Contig.fr3", dacte_teste::cteDeTeste, {}, kTextosDACTE, {}},
    {"Leiaute300SemIBSCBS",
     "DACTE_3_02.fr3",
     dacte_teste::cteDeTeste,
     {},
     {"Versão 3.00"},
     {"IBS", "CBS", "VALOR TOTAL DO DOCUMENTO", "Versão 4.00"}},
    {"Leiaute400",
     "DACTE_3_02.fr3",
     rodoviario400,
     {},
     dacte_teste::mais(semVersao300(kTextosDACTE), kTextosIBSCBS),
     {}},
    {"Leiaute400QuatroCasas",
     "DACTE_3_02.fr3",
     rodoviario400QuatroCasas,
     {},
     {"0,1234", "0,05", "0,93", "0,875"},
     {}},
    {"Leiaute400Contingencia", "DACTE_3_00-Contig.fr3", rodoviario400, {}, kTextosIBSCBS, {}},
    {"Leiaute400Rascunho", "DACTE_Rascunho.fr3", rodoviario400, {}, kTextosIBSCBS, {}},
    {"Leiaute400SimplesNacional",
     "DACTE_3_02.fr3",
     rodoviario400SimplesNacional,
     {},
     {"Versão 4.00", "INFORMAÇÕES RELATIVAS AO IMPOSTO"},
     {"IBS", "CBS"}},
    {"Leiaute400CTeOS",
     "DACTE_OS.fr3",
     os400,
     {},
     dacte_teste::mais(kTextosOS, kTextosIBSCBSOS),
     {}},
    {"Leiaute400CTeOSRascunho", "DACTE_OS_Rascunho.fr3", os400, {}, kTextosIBSCBSOS, {}},
    {"Leiaute400DuasVias",
     "DACTE2Vias_3_00.fr3",
     rodoviario400,
     {},
     {"IBS/CBS 000 / 000001 IBS: 1,85 CBS: 16,65", "VALOR TOTAL DO DOCUMENTO: 1.850,00"},
     {}},
    {"Leiaute300DuasViasSemIBSCBS",
     "DACTE2Vias_3_00.fr3",
     dacte_teste::cteDeTeste,
     {},
     {},
     {"IBS", "CBS", "VALOR TOTAL DO DOCUMENTO"}},
    // A 4.00 test document says so instead of the consultation address; 3.00 keeps both.
    {"Leiaute400Homologacao",
     "DACTE_3_02.fr3",
     rodoviario400Homologacao,
     {},
     {"EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL"},
     {"Consulta de autenticidade no portal nacional do CT-e"}},
    {"Leiaute400HomologacaoCTeOS",
     "DACTE_OS.fr3",
     os400Homologacao,
     {},
     {"EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL"},
     {"Consulta de autenticidade no portal nacional do CT-e"}},
    {"Leiaute400HomologacaoRascunho",
     "DACTE_Rascunho.fr3",
     rodoviario400Homologacao,
     {},
     {"EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL"},
     {"Consulta de autenticidade no portal nacional do CT-e"}},
    {"Leiaute300Homologacao",
     "DACTE_3_02.fr3",
     emHomologacao,
     {},
     {"Consulta de autenticidade no portal nacional do CT-e"},
     {"EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO"}},
    {"Leiaute400Producao",
     "DACTE_OS.fr3",
     os400,
     {},
     {"Consulta de autenticidade no portal nacional do CT-e"},
     {"EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO"}},
    // The box takes the room of eight documents from the first page.
    {"Leiaute400VinteDocumentos",
     "DACTE_3_02.fr3",
     [] { return rodoviario400ComDocumentos(20); },
     {},
     {"1/1", "00000000000000007020", "INFORMAÇÕES RELATIVAS AO IBS E À CBS"},
     {"1/2"}},
    {"Leiaute400VinteEUmDocumentos",
     "DACTE_3_02.fr3",
     [] { return rodoviario400ComDocumentos(21); },
     {},
     {"1/2", "2/2", "00000000000000007021"},
     {},
     2},
    {"Rascunho",
     "DACTE_Rascunho.fr3",
     dacte_teste::cteDeTeste,
     {},
     dacte_teste::mais(kTextosRascunho, {"DOCUMENTOS ORIGINÁRIOS", "Nº. 000.000.101"}),
     {}},
    {"CTeOS", "DACTE_OS.fr3", cte_exemplos::cteOS, {}, kTextosOS, {"REMETENTE:"}},
    {"CTeOSRascunho",
     "DACTE_OS_Rascunho.fr3",
     cte_exemplos::cteOS,
     {},
     dacte_teste::mais(kTextosRascunho, {"DACTE OS", "TOMADOR / USUÁRIO DO SERVIÇO"}),
     {}},
    {"DuasVias",
     "DACTE2Vias_3_00.fr3",
     dacte_teste::cteDeTeste,
     {},
     {"D A C T E",
      "CÓDIGO BARRA  DA CHAVE ACESSO",
      "CNPJ:",
      "Inscr. Estadual:",
      "Fone:",
      "COMPOSIÇÃO DO FRETE (R$)",
      "MERCADORIA",
      "PRODUTO PREDOMINANTE:",
      "TOTAL DA MERC.(R$):",
      "IMPOSTOS",
      "Tipo Doc",
      "N° Nota Fiscal",
      "Chave de acesso / Emitente",
      "Origem da Prestação",
      "Destino da Prestação",
      "REMETENTE",
      "DESTINATÁRIO",
      "EXPEDIDOR",
      "RECEBEDOR",
      "TOMADOR DO SERVIÇO",
      "Resp. Seguro:",
      "Seguradora:",
      "Apólice:",
      "RNTRC:",
      "Motorista",
      "JOSÉ CARLOS PEREIRA",
      "Tipo Veículo",
      "Placa",
      "ABC1D23",
      "Observações:",
      "Nome Legível",
      "3526 1223 4567 8900 0195 5700 1000 0001 0112 4681 3574"},
     {"sem Valor Fiscal"}},
    {"Homologacao",
     "DACTE_3_02.fr3",
     emHomologacao,
     {},
     {"CT-e sem Valor Fiscal - HOMOLOGAÇÃO"},
     {}},
    {"DuasViasHomologacao",
     "DACTE2Vias_3_00.fr3",
     emHomologacao,
     {},
     {"CT-e sem Valor Fiscal - HOMOLOGAÇÃO"},
     {}},
    {"SemProtocolo",
     "DACTE_3_02.fr3",
     dacte_teste::cteSemProtocolo,
     {},
     {"CT-e sem Autorização de Uso da SEFAZ", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
     {}},
    {"CanceladoInformado",
     "DACTE_3_02.fr3",
     dacte_teste::cteDeTeste,
     [](dacte::CTeDACTEFR& r) { r.CTeCancelada = true; },
     {"CT-e Cancelado", "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO",
      "135260000012345 10/12/2026 14:31:05"},
     {}},
    {"CanceladoPelaSefaz",
     "DACTE_3_02.fr3",
     canceladoPelaSefaz,
     {},
     {"CT-e Cancelado", "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO"},
     {}},
    {"ProtocoloInformado",
     "DACTE_3_02.fr3",
     dacte_teste::cteSemProtocolo,
     [](dacte::CTeDACTEFR& r) { r.ProtocoloCTE = "135269999999999 11/12/2026 08:00:00"; },
     {"135269999999999 11/12/2026 08:00:00"},
     {"sem Autorização de Uso"}},
    {"EPEC",
     "DACTE_3_02.fr3",
     emEPEC,
     {},
     {"NÚMERO DE REGISTRO DPEC",
      "Agendar com 24h de antecedência.\nDACTE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE "
      "RECEBIDA PELA RECEITA FEDERAL DO BRASIL"},
     {}},
    {"Complemento",
     "DACTE_3_02.fr3",
     cte_exemplos::cteComplemento,
     {},
     {"CHAVE DO CT-E COMPLEMENTADO", std::string(cte_exemplos::kChaveComplementada),
      "Complemento de Valores"},
     {"INFORMAÇÕES ESPECÍFICAS DO MODAL RODOVIÁRIO", "CHAVE DO CT-E ANULADO"}},
    {"Redespacho",
     "DACTE_3_02.fr3",
     redespacho,
     {},
     {"DOCUMENTOS DE TRANSPORTE ANTERIOR", "RODOVIÁRIO BANDEIRANTES TRANSPORTES LTDA",
      "61.234.570/0001-30", "CTRC", "55120", "28/11/2026",
      std::string(cte_exemplos::kChaveCTeAnterior)},
     {}},
    {"Aereo",
     "DACTE_3_02.fr3",
     aereo,
     {},
     {"EXPEDIDOR / REMETENTE", "DESTINATÁRIO / RECEBEDOR", "NÚMERO OPERACIONAL:", "OCA-77123",
      "CHAVE DE ACESSO:", "DATA / HORA EMISSÃO:", "LEI Nº 7.565, DE 19/12/1986", "AÉREO",
      "INFORMAÇÕES ESPECÍFICAS DO MODAL AÉREO", "123456789"},
     {"CHEGADA DATA / HORA", "INFORMAÇÕES ESPECÍFICAS DO MODAL RODOVIÁRIO"}},
    {"ResumoNoCanhoto",
     "DACTE_3_02.fr3",
     dacte_teste::cteDeTeste,
     [](dacte::CTeDACTEFR& r) { r.ExibirResumoCanhoto = true; },
     {"EMIT: TRANSPORTES SERRA AZUL LTDA - EMISSÃO: 10/12/2026  - TOMADOR: INDÚSTRIA "
      "METALÚRGICA PAULISTA LTDA - VALOR A RECEBER: R$ 1.850,00"},
     {}},
    {"VinteOitoDocumentos",
     "DACTE_3_02.fr3",
     [] { return comDocumentos(28); },
     {},
     {"1/1", "00000000000000007028"},
     {"1/2"}},
    {"VinteNoveDocumentos",
     "DACTE_3_02.fr3",
     [] { return comDocumentos(29); },
     {},
     {"1/2", "2/2", "00000000000000007029"},
     {},
     2},
    {"DezoitoComponentes",
     "DACTE_3_02.fr3",
     [] { return comComponentes(18); },
     {},
     {"COMPONENTE01", "COMPONENTE17", "17,00"},
     {"COMPONENTE18", "18,00"}},
};

// Holds no state: it exists so that the table can be run with one test per row, and a failing row
// does not hide the others.
class DacteImpresso : public testing::TestWithParam<Caso> {};

TEST_P(DacteImpresso, TextosDoDocumento) {
    const Caso& caso = GetParam();
    const PastaTemporaria pasta;
    const dacte_teste::Impressao impressao =
        dacte_teste::imprimir(caso.documento(), caso.modelo, pasta, caso.ajuste);
    // Spaces are removed from the printed text and from each expected one, because text read from
    // a PDF may be broken or spaced differently from the template. \"Nº. 000.000.101\" is
    // therefore looked for as \"Nº.000.000.101\".
    const std::string texto = dacte_teste::semEspacos(impressao.texto);
    for (const std::string& esperado : caso.presentes) {
        EXPECT_NE(texto.find(dacte_teste::semEspacos(esperado)), std::string::npos)
            << "falta: " << esperado;
    }
    // With the spaces gone, neighbouring fields run together, and a short forbidden text could be
    // found across two of them or inside a larger number, as 18,00 in 118,00. Choose texts for
    // this list that the rest of the document cannot form.
    for (const std::string& ausente : caso.ausentes) {
        EXPECT_EQ(texto.find(dacte_teste::semEspacos(ausente)), std::string::npos)
            << "sobra: " << ausente;
    }
    // The page count is checked on its own, since a text that moved to an extra page would still
    // be found by the searches above.
    EXPECT_EQ(impressao.paginas.pages.size(), caso.paginas);
}

INSTANTIATE_TEST_SUITE_P(Modelos, DacteImpresso, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso>& parametro) {
                             // Names each test after its row instead of its position, so a row can
                             // be inserted without renaming the ones after it.
                             return parametro.param.nome;
                         });

// The continuation page repeats the header and the documents' column header and carries the
// documents the first page had no room for, and only those.
TEST(DacteContinuacao, SegundaPaginaComOsDocumentosQueSobraram) {
    const PastaTemporaria pasta;
    // Of the 31 notes, 7001 to 7028 fill the first page, which leaves 7029, 7030 and 7031 for the
    // second.
    const dacte_teste::Impressao impressao =
        dacte_teste::imprimir(comDocumentos(31), "DACTE_3_02.fr3", pasta);
    // A form feed separates the pages in the text that was read back, so the first one marks the
    // end of page 1. Without it there is only one page and the rest of the test has nothing to
    // compare.
    const std::size_t quebra = impressao.texto.find('\f');
    ASSERT_NE(quebra, std::string::npos);
    const std::string primeira = dacte_teste::semEspacos(impressao.texto.substr(0, quebra));
    const std::string segunda = dacte_teste::semEspacos(impressao.texto.substr(quebra));
    // The last note of one page and the first of the next are checked on both sides, so a note
    // that is lost or printed twice at the break is noticed.
    EXPECT_NE(primeira.find("00000000000000007028"), std::string::npos);
    EXPECT_EQ(primeira.find("00000000000000007029"), std::string::npos);
    // The expected texts are written without spaces because both halves had theirs removed.
    for (const char* esperado : {"DACTE", "2/2", "TIPONÚM.NOTACHAVEDEACESSONF-E",
                                 "00000000000000007029", "00000000000000007031"}) {
        EXPECT_NE(segunda.find(esperado), std::string::npos) << esperado;
    }
    EXPECT_EQ(segunda.find("00000000000000007028"), std::string::npos);
    // The observation and fiscal sections stay on the first page.
    EXPECT_NE(primeira.find("RESERVADOAOFISCO"), std::string::npos);
    EXPECT_EQ(segunda.find("RESERVADOAOFISCO"), std::string::npos);
}

// Where the contributor's observations go: the observation box, or the fiscal area of the
// contingency layout and of model 67.
TEST(DacteSecoes, ObservacoesDoContribuinteNoLugarDeCadaModelo) {
    struct Local {
        const char* modelo;
        bool noFisco;
    };
    for (const Local local : {Local{"DACTE_3_02.fr3", false}, Local{"DACTE_3_00-Contig.fr3", true},
                              Local{"DACTE_OS.fr3", true}}) {
        SCOPED_TRACE(local.modelo);
        const PastaTemporaria pasta;
        // The model 67 template needs a model 67 document, and it is recognised by the \"OS\" in
        // its file name.
        CTe cte = std::string(local.modelo).find("OS") != std::string::npos
                      ? cte_exemplos::cteOS()
                      : dacte_teste::cteDeTeste();
        // The example's own observations are cleared, so the pair looked for is the only one and
        // its position cannot be confused with another's.
        cte.compl_.ObsCont.Clear();
        cte.compl_.ObsCont.Add() = {.xCampo = "CAMPOTESTE", .xTexto = "VALORTESTE"};
        const std::string texto =
            dacte_teste::semEspacos(dacte_teste::imprimir(cte, local.modelo, pasta).texto);
        const std::size_t obs = texto.find("CAMPOTESTE:VALORTESTE");
        const std::size_t fisco = texto.find("RESERVADOAOFISCO");
        // Both texts must be present before their positions are compared: npos is the largest
        // value, so a missing observation would look as if it stood after the fiscal heading.
        ASSERT_NE(obs, std::string::npos);
        ASSERT_NE(fisco, std::string::npos);
        // The position in the text stands for the place on the page: after the heading means
        // inside the fiscal area, before it means in the observation box.
        EXPECT_EQ(obs > fisco, local.noFisco);
    }
}

TEST(DacteSecoes, CanhotoNoRodapeDepoisDaAreaDoFisco) {
    for (const char* modelo : {"DACTE_3_02.fr3", "DACTE_OS.fr3"}) {
        SCOPED_TRACE(modelo);
        const PastaTemporaria pasta;
        const CTe cte = std::string(modelo) == "DACTE_OS.fr3" ? cte_exemplos::cteOS()
                                                              : dacte_teste::cteDeTeste();
        // The first print leaves PosCanhoto alone and shows that the stub comes at the top by
        // default; the second differs from it in that setting only.
        const auto noCabecalho =
            dacte_teste::semEspacos(dacte_teste::imprimir(cte, modelo, pasta).texto);
        const auto noRodape = dacte_teste::semEspacos(
            dacte_teste::imprimir(cte, modelo, pasta, [](dacte::CTeDACTEFR& r) {
                r.PosCanhoto = dacte::PosicaoCanhoto::Rodape;
            }).texto);
        EXPECT_LT(noCabecalho.find("DECLAROQUERECEBI"), noCabecalho.find("RESERVADOAOFISCO"));
        EXPECT_GT(noRodape.find("DECLAROQUERECEBI"), noRodape.find("RESERVADOAOFISCO"));
        // The first and the last occurrence are the same one, so the stub moves to the foot and is
        // not printed at both ends.
        EXPECT_EQ(noRodape.find("DECLAROQUERECEBI"), noRodape.rfind("DECLAROQUERECEBI"));
    }
}

// What zbarimg reads on the first page at 200 dpi: the key's barcode (none on the proof
// copies) and the QR code with the production address of the state's portal.
TEST(DacteCodigoDeBarras, DecodificaAChaveEOQRCode) {
    struct Leitura {
        const char* modelo;
        std::function<CTe()> documento;
        std::string chave;
        // Whether the key's bars are expected. The two proof templates leave them out but still
        // print the QR code.
        bool barrasDaChave;
    };
    const std::string chaveOS(cte_exemplos::kChaveOS);
    const Leitura leituras[] = {
        {"DACTE_3_02.fr3", dacte_teste::cteDeTeste, kChave, true},
        {"DACTE_3_00-Contig.fr3", dacte_teste::cteDeTeste, kChave, true},
        {"DACTE2Vias_3_00.fr3", dacte_teste::cteDeTeste, kChave, true},
        {"DACTE_OS.fr3", cte_exemplos::cteOS, chaveOS, true},
        {"DACTE_Rascunho.fr3", dacte_teste::cteDeTeste, kChave, false},
        {"DACTE_OS_Rascunho.fr3", cte_exemplos::cteOS, chaveOS, false},
    };
    for (const Leitura& leitura : leituras) {
        SCOPED_TRACE(leitura.modelo);
        const PastaTemporaria pasta;
        const dacte_teste::Impressao impressao =
            dacte_teste::imprimir(leitura.documento(), leitura.modelo, pasta);
        const std::string imagem = (pasta.caminho() / "pagina.png").string();
        report::writePageImage(impressao.paginas, 0, 200, imagem);
        const std::vector<std::string> lidos = linhas(report_oracle::barcodes(imagem));
        // The address is put together from the key, and tpAmb=1 marks production, so a QR code
        // with another document's key or another environment would not match.
        std::vector<std::string> esperados = {
            "https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=" + leitura.chave + "&tpAmb=1"};
        if (leitura.barrasDaChave) {
            esperados.push_back(leitura.chave);
        }
        // The order in which the decoder reports the codes does not matter, but the set must be
        // exact: an additional code on the page fails the test as much as a missing one.
        EXPECT_THAT(lidos, testing::UnorderedElementsAreArray(esperados));
    }
}

// The QR code printed is the one the document carries: a contingency one keeps its sign.
TEST(DacteCodigoDeBarras, QRCodeGuardadoNoDocumento) {
    CTe cte = dacte_teste::cteDeTeste();
    // The address ends with a sign parameter that cannot be worked out from the key, so finding it
    // on paper shows that the stored text was printed and not one composed for the occasion.
    cte.infCTeSupl.qrCodCTe = "https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=" + kChave +
                              "&tpAmb=1&sign=QUJDREVGR0g=";
    const PastaTemporaria pasta;
    const dacte_teste::Impressao impressao = dacte_teste::imprimir(cte, "DACTE_3_02.fr3", pasta);
    const std::string imagem = (pasta.caminho() / "pagina.png").string();
    report::writePageImage(impressao.paginas, 0, 200, imagem);
    // The key's barcode is read from the same image, so the stored address only has to be among
    // the results.
    EXPECT_THAT(linhas(report_oracle::barcodes(imagem)),
                testing::Contains(cte.infCTeSupl.qrCodCTe));
}

// Part of a page image, in millimetres from its top-left corner, written as another PNG.
void recortar(const std::string& origem, const std::string& destino, double x, double y,
              double largura, double altura, int dpi) {
    // An inch has 25.4 mm, and the fraction of a pixel is dropped: 175 mm at 200 dpi are 1377.95,
    // so 1377.
    const auto pixels = [dpi](double mm) { return static_cast<int>(mm * dpi / 25.4); };
    cairo_surface_t* pagina = cairo_image_surface_create_from_png(origem.c_str());
    cairo_surface_t* recorte =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels(largura), pixels(altura));
    cairo_t* cairo = cairo_create(recorte);
    // The page is placed at a negative offset, which brings the point (x, y) to the corner of the
    // small surface; what falls outside its edges is not painted.
    cairo_set_source_surface(cairo, pagina, -pixels(x), -pixels(y));
    cairo_paint(cairo);
    cairo_destroy(cairo);
    // The drawing context is released first and the cut-out is written before its surface is,
    // while the pixels still exist.
    cairo_surface_write_to_png(recorte, destino.c_str());
    cairo_surface_destroy(recorte);
    cairo_surface_destroy(pagina);
}

// A 4.00 document prints the QR code it carries at the header's right-hand corner, beside the
// key's barcode, and the key's barcode as before.
TEST(DacteCodigoDeBarras, QRCodeDoLeiaute400NoCantoDoCabecalho) {
    struct Leitura {
        const char* modelo;
        std::function<CTe()> documento;
        std::string chave;
    };
    const Leitura leituras[] = {
        {"DACTE_3_02.fr3", rodoviario400, kChave},
        {"DACTE_3_00-Contig.fr3", rodoviario400, kChave},
        {"DACTE_OS.fr3", os400, std::string(cte_exemplos::kChaveOS)},
    };
    for (const Leitura& leitura : leituras) {
        SCOPED_TRACE(leitura.modelo);
        CTe cte = leitura.documento();
        // The document gets its own QR text, a test environment address with its key, so the code
        // that is read can be compared with a known value.
        cte.infCTeSupl.qrCodCTe = cte_exemplos::qrCodeHomologacaoSP(leitura.chave);
        const PastaTemporaria pasta;
        const dacte_teste::Impressao impressao = dacte_teste::imprimir(cte, leitura.modelo, pasta);
        const std::string imagem = (pasta.caminho() / "pagina.png").string();
        report::writePageImage(impressao.paginas, 0, 200, imagem);
        EXPECT_THAT(linhas(report_oracle::barcodes(imagem)),
                    testing::UnorderedElementsAre(cte.infCTeSupl.qrCodCTe, leitura.chave));
        // The stub (21 mm) and the page margin (7 mm) are above the header; its right-hand
        // 30 mm hold the QR code alone.
        const std::string canto = (pasta.caminho() / "canto.png").string();
        // The cut-out goes from 175 to 210 mm across, the right-hand edge of an A4 page, and from
        // 26 to 62 mm down. It starts 2 mm above the 28 mm where the header begins, which leaves
        // the QR code some white around it.
        recortar(imagem, canto, 175, 26, 35, 36, 200);
        // Exactly one code may be read here. If the bars of the key reached into this corner, they
        // would be read as a second one and the test would fail.
        EXPECT_THAT(linhas(report_oracle::barcodes(canto)),
                    testing::ElementsAre(cte.infCTeSupl.qrCodCTe));
    }
}

// A 4.00 document from an emitter with an alphanumeric CNPJ, its key built from the CNPJ's
// letters as the writer builds it.
CTe comCNPJAlfanumerico(CTe cte) {
    cte_exemplos::leiaute400(cte);
    // The CNPJ changes before the key is assembled, because the key contains it, and with it the
    // check digit at the end of the key changes.
    cte.emit.CNPJ = "12ABC34501DE35";
    const std::string chave = cte::xml::MontarChaveAcesso({.cUF = cte.ide.cUF,
                                                           .dhEmi = cte.ide.dhEmi,
                                                           .CNPJ = cte.emit.CNPJ,
                                                           .modelo = cte.ide.modelo,
                                                           .serie = cte.ide.serie,
                                                           .nCT = cte.ide.nCT,
                                                           .tpEmis = 1,
                                                           .cCT = cte.ide.cCT});
    // The key is stored in three places, and they are changed together: the identifier, where
    // \"CTe\" goes before it, the protocol, and the address of the QR code. If one kept the old
    // key, the printed digits and the codes would disagree.
    cte.infCTe.Id = "CTe" + chave;
    cte.procCTe.chCTe = chave;
    cte.infCTeSupl.qrCodCTe = cte_exemplos::qrCodeHomologacaoSP(chave);
    return cte;
}

// The key of an alphanumeric CNPJ prints with its letters, in groups of four, beside the
// emitter's CNPJ in its mask, and its barcode reads back as the key; a numeric key as before.
TEST(DacteCodigoDeBarras, ChaveDeCNPJAlfanumericoComAsLetras) {
    struct Leitura {
        const char* modelo;
        std::function<CTe()> documento;
        // The CNPJ as it must be printed, in its mask: 12ABC34501DE35 becomes 12.ABC.345/01DE-35.
        // A null pointer marks the case of the ordinary numeric key, where this check is skipped.
        const char* cnpj;
    };
    const Leitura leituras[] = {
        {"DACTE_3_02.fr3", [] { return comCNPJAlfanumerico(dacte_teste::cteDeTeste()); },
         "12.ABC.345/01DE-35"},
        {"DACTE_OS.fr3", [] { return comCNPJAlfanumerico(cte_exemplos::cteOS()); },
         "12.ABC.345/01DE-35"},
        {"DACTE_3_02.fr3",
         [] {
             CTe cte = rodoviario400();
             cte.infCTeSupl.qrCodCTe = cte_exemplos::qrCodeHomologacaoSP(kChave);
             return cte;
         },
         nullptr},
    };
    for (const Leitura& leitura : leituras) {
        SCOPED_TRACE(leitura.modelo);
        const CTe cte = leitura.documento();
        // Drops the three letters \"CTe\" that come before the key in the identifier.
        const std::string chave = cte.infCTe.Id.substr(3);
        // The key itself is checked first, so that a later failure speaks of the print and not of
        // badly built test data.
        ASSERT_TRUE(cte::xml::ConferirChaveAcesso(chave)) << chave;
        const PastaTemporaria pasta;
        const dacte_teste::Impressao impressao = dacte_teste::imprimir(cte, leitura.modelo, pasta);
        // Here the text keeps its spaces, since the grouping by four is part of what is being
        // checked.
        EXPECT_THAT(impressao.texto, testing::HasSubstr(dacte::formatarEmGruposDeQuatro(chave)));
        if (leitura.cnpj != nullptr) {
            EXPECT_THAT(impressao.texto, testing::HasSubstr(leitura.cnpj));
        }
        // The picture goes to the artefacts folder and outlives the test. DACTE_3_02 is printed
        // twice, so the prefix separates chave-alfanumerica-DACTE_3_02.png from
        // chave-numerica-DACTE_3_02.png.
        const std::string imagem =
            (dacte_teste::pastaArtefatos() /
             fmt::format("chave-{}{}.png", leitura.cnpj ? "alfanumerica-" : "numerica-",
                         std::filesystem::path(leitura.modelo).stem().string()))
                .string();
        report::writePageImage(impressao.paginas, 0, 200, imagem);
        EXPECT_THAT(linhas(report_oracle::barcodes(imagem)),
                    testing::UnorderedElementsAre(chave, cte.infCTeSupl.qrCodCTe));
    }
}

// The FS-DA print carries the additional barcode of the contingency data, and it says what the
// protocol box prints as digits: 36 of them, with the form (5) after the state.
TEST(DacteContingencia, SegundoCodigoDeBarrasDoFSDA) {
    for (const char* modelo :
         {"DACTE_3_00-Contig.fr3", "DACTE_3_02.fr3", "DACTE_OS.fr3", "DACTE2Vias_3_00.fr3"}) {
        SCOPED_TRACE(modelo);
        CTe cte = std::string(modelo) == "DACTE_OS.fr3" ? cte_exemplos::cteOS()
                                                        : dacte_teste::cteSemProtocolo();
        // The protocol is emptied for both kinds of document, so the protocol box is free to show
        // the contingency data instead of an authorisation.
        cte.procCTe = ProcCTe();
        cte.ide.tpEmis = TipoEmissao::teFSDA;
        const PastaTemporaria pasta;
        const dacte_teste::Impressao impressao = dacte_teste::imprimir(cte, modelo, pasta);
        const std::string imagem = (pasta.caminho() / "pagina.png").string();
        report::writePageImage(impressao.paginas, 0, 200, imagem);
        // A second, smaller picture for a person to look at; the decoder reads the one at 200 dpi.
        report::writePageImage(impressao.paginas, 0, 100,
                               (dacte_teste::pastaArtefatos() /
                                ("fsda-" + std::filesystem::path(modelo).stem().string() + ".png"))
                                   .string());
        std::string dados;
        for (const std::string& lido : linhas(report_oracle::barcodes(imagem))) {
            // Length is what tells the codes apart: the key has 44 characters and the QR code
            // holds an address, so 36 can only be the contingency data. If none is found the text
            // stays empty and the assertion after the loop stops the test before its third
            // character is read.
            if (lido.size() == 36) {
                dados = lido;
            }
        }
        ASSERT_EQ(dados.size(), 36u);
        // The longer contents of the protocol box must still fit, so the prepared pages may not
        // list a field that was cut.
        EXPECT_TRUE(impressao.paginas.clipped.empty())
            << impressao.paginas.clipped[0].band << " " << impressao.paginas.clipped[0].textStart;
        // The first two digits are the state's code, which puts the type of emission at index 2.
        EXPECT_EQ(dados[2], '5');
        // The box may print the digits in groups, so they are compared with the spaces removed.
        EXPECT_NE(dacte_teste::semEspacos(impressao.texto).find(dados), std::string::npos)
            << "os dígitos impressos no quadro não são os do código de barras";
    }
}

// The EPEC print keeps the consultation sentence: the additional barcode is the form's alone.
TEST(DacteContingencia, EPECSemSegundoCodigoDeBarras) {
    const PastaTemporaria pasta;
    const dacte_teste::Impressao impressao =
        dacte_teste::imprimir(emEPEC(), "DACTE_3_00-Contig.fr3", pasta);
    const std::string imagem = (pasta.caminho() / "pagina.png").string();
    report::writePageImage(impressao.paginas, 0, 200, imagem);
    for (const std::string& lido : linhas(report_oracle::barcodes(imagem))) {
        // Looks at each code on the page, since the additional barcode is recognised by its 36
        // digits and not by its place.
        EXPECT_NE(lido.size(), 36u) << lido;
    }
    EXPECT_NE(dacte_teste::semEspacos(impressao.texto).find("Consultadeautenticidade"),
              std::string::npos);
}

// The watermark lies beneath the content: every pixel the content darkens without it is just
// as dark with it, on each template.
TEST(DacteMarcaDagua, NaoEncobreOConteudo) {
    struct Marcado {
        const char* modelo;
        std::function<CTe()> documento;
    };
    const Marcado casos[] = {{"DACTE_3_02.fr3", emHomologacao},
                             {"DACTE_Rascunho.fr3", dacte_teste::cteSemProtocolo},
                             {"DACTE2Vias_3_00.fr3", emHomologacao},
                             {"DACTE_OS_Rascunho.fr3", cte_exemplos::cteOS}};
    for (const Marcado& caso : casos) {
        SCOPED_TRACE(caso.modelo);
        const PastaTemporaria pasta;
        const std::string comMarca = (pasta.caminho() / "com.png").string();
        const std::string semMarca = (pasta.caminho() / "sem.png").string();
        // The first picture comes from the renderer as it is normally used, watermark included.
        report::writePageImage(dacte_teste::imprimir(caso.documento(), caso.modelo, pasta).paginas,
                               0, 100, comMarca);
        const PastaTemporaria outra;
        // The second picture is made without the renderer, because the watermark has to be hidden
        // in the loaded template before the pages are prepared. The loader is given a path here,
        // so the embedded text is first written to a file, in a separate folder from that of the
        // first print.
        report::Template modelo = report::loadTemplate(
            [&] {
                const std::string caminho = (outra.caminho() / caso.modelo).string();
                testing_support::gravarArquivo(caminho, dacte_teste::modeloEmbutido(caso.modelo));
                return caminho;
            }(),
            "DACTE");
        // Hiding acts on the template, so it must come before prepareReport; pages already laid
        // out would keep the mark.
        modelo.hide("MarcaDagua");
        // System, user and time have to be the ones the first print uses, the same that the
        // expected footer shows: 14/12/2026 10:20:30, OPERADOR, QV Sistemas. With any other value
        // the two pictures would differ in their texts, and the comparison would count pixels that
        // have nothing to do with the watermark.
        dacte::ParametrosDACTE parametros;
        parametros.Sistema = "QV Sistemas";
        parametros.Usuario = "OPERADOR";
        const report::DataSources dados = dacte::dadosDACTE(
            caso.documento(), parametros, platform::encodeDateTime({2026, 12, 14, 10, 20, 30}));
        report::writePageImage(report::prepareReport(modelo, dados), 0, 100, semMarca);
        // Exactly 0: a positive count means content made lighter by the mark, and -1 means that
        // the pictures could not be compared.
        EXPECT_EQ(pixelsEncobertos(semMarca, comMarca), 0);
    }
}

// A picture of the first page of each template, kept for a person to look at.
TEST(DacteArtefatos, UmaImagemDePaginaDeCadaModelo) {
    struct Artefato {
        const char* modelo;
        std::function<CTe()> documento;
        // Keeps pictures of the same template apart: DACTE_3_02 appears three times and gives
        // DACTE_3_02.png, leiaute400-DACTE_3_02.png and leiaute400-homologacao-DACTE_3_02.png.
        std::string prefixo;
    };
    const Artefato artefatos[] = {
        {"DACTE_3_02.fr3", dacte_teste::cteDeTeste, ""},
        {"DACTE_3_00-Contig.fr3", emEPEC, ""},
        {"DACTE_Rascunho.fr3", dacte_teste::cteSemProtocolo, ""},
        {"DACTE2Vias_3_00.fr3", emHomologacao, ""},
        {"DACTE_OS.fr3", cte_exemplos::cteOS, ""},
        {"DACTE_OS_Rascunho.fr3", cte_exemplos::cteOS, ""},
        {"DACTE_3_02.fr3", rodoviario400, "leiaute400-"},
        {"DACTE_OS.fr3", os400, "leiaute400-"},
        {"DACTE_3_02.fr3", rodoviario400Homologacao, "leiaute400-homologacao-"},
        {"DACTE2Vias_3_00.fr3", rodoviario400, "leiaute400-"},
    };
    for (const Artefato& artefato : artefatos) {
        SCOPED_TRACE(artefato.modelo);
        const PastaTemporaria pasta;
        // The user name is cleared for these pictures, so they also show the footer of a print
        // without an operator.
        const dacte_teste::Impressao impressao =
            dacte_teste::imprimir(artefato.documento(), artefato.modelo, pasta,
                                  [](dacte::CTeDACTEFR& r) { r.Usuario.clear(); });
        const std::string nome =
            artefato.prefixo + std::filesystem::path(artefato.modelo).stem().string();
        const std::string png = (dacte_teste::pastaArtefatos() / (nome + ".png")).string();
        report::writePageImage(impressao.paginas, 0, 110, png);
        // Only the existence of a picture with some content is checked; what it shows is left to
        // the person who opens it.
        EXPECT_TRUE(std::filesystem::file_size(png) > 0);
    }
}

}  // namespace

namespace {

// A 4x4 red picture in each format the logo setting may name: PNG from cairo, JPEG from
// poppler's pdftoppm and BMP written here byte by byte.
std::string logoVermelho(const testing_support::PastaTemporaria& pasta, const std::string& tipo) {
    // The PNG is drawn whatever type is asked for, and it is returned only for \"png\". It
    // measures 40 x 40 pixels and is filled with pure red, so one pixel is enough to recognise it
    // on the page.
    const std::string png = (pasta.caminho() / "logo.png").string();
    cairo_surface_t* superficie = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
    cairo_t* cairo = cairo_create(superficie);
    cairo_set_source_rgb(cairo, 1, 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_write_to_png(superficie, png.c_str());
    cairo_surface_destroy(superficie);
    if (tipo == "png") {
        return png;
    }
    if (tipo == "jpg") {
        const std::string pdf = (pasta.caminho() / "logo.pdf").string();
        cairo_surface_t* pagina = cairo_pdf_surface_create(pdf.c_str(), 40, 40);
        cairo_t* desenho = cairo_create(pagina);
        cairo_set_source_rgb(desenho, 1, 0, 0);
        cairo_paint(desenho);
        cairo_destroy(desenho);
        // Releasing the surface finishes the PDF on the disk, so it has to come before pdftoppm
        // opens the file.
        cairo_surface_destroy(pagina);
        // At 72 dpi one point is one pixel, so the 40 x 40 point page gives a 40 x 40 picture.
        // With -singlefile no page number is added to the name, and the tool appends \".jpg\" to
        // the base it is given.
        report_oracle::run("/usr/bin/pdftoppm", {"-jpeg", "-r", "72", "-singlefile", pdf,
                                                 (pasta.caminho() / "logo").string()});
        return (pasta.caminho() / "logo.jpg").string();
    }
    // 24-bit BMP, 4x4, bottom-up rows of blue, green, red bytes.
    std::string bmp = "BM";
    // BMP numbers are stored with the lowest byte first, whatever the machine's own order: 54 is
    // written as 36 00 00 00 in hexadecimal.
    const auto u32 = [&bmp](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    const auto u16 = [&bmp](uint16_t v) {
        bmp += static_cast<char>(v & 0xFF);
        bmp += static_cast<char>(v >> 8);
    };
    // The size of the file: 54 bytes of headers, 14 for the file and 40 for the image, plus 48 of
    // pixels. Four rows of four pixels at 3 bytes make the 48, and a row of 12 bytes is already a
    // multiple of 4, so no padding is needed. Other dimensions would change these numbers and
    // might need padding.
    u32(54 + 48);
    u32(0);
    // The pixels start right after the headers, at byte 54, and the next number is the length of
    // the image header itself.
    u32(54);
    u32(40);
    u32(4);
    u32(4);
    // One colour plane and 24 bits per pixel; both are 16-bit fields, so writing them with u32
    // would shift everything after them.
    u16(1);
    u16(24);
    u32(0);
    u32(48);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int pixel = 0; pixel < 16; ++pixel) {
        // The length is given because the text begins with zero bytes: without it the string would
        // end at the first one and be empty. Red is the last of the three.
        bmp += std::string("\x00\x00\xFF", 3);
    }
    const std::string caminho = (pasta.caminho() / "logocliente.bmp").string();
    testing_support::gravarArquivo(caminho, bmp);
    return caminho;
}

TEST(DacteLogo, PngBmpEJpegSaemNoCabecalho) {
    for (const char* tipo : {"png", "bmp", "jpg"}) {
        SCOPED_TRACE(tipo);
        const PastaTemporaria pasta;
        const std::string logo = logoVermelho(pasta, tipo);
        // A picture that can be used gives no notice, so the check made beforehand and the print
        // that follows must agree about each format.
        EXPECT_FALSE(dacte::avisoLogo(logo).has_value());
        const dacte_teste::Impressao impressao =
            dacte_teste::imprimir(dacte_teste::cteDeTeste(), "DACTE_3_02.fr3", pasta,
                                  [&](dacte::CTeDACTEFR& r) { r.Logo = logo; });
        const std::string imagem = (pasta.caminho() / "pagina.png").string();
        report::writePageImage(impressao.paginas, 0, 100, imagem);
        cairo_surface_t* pagina = cairo_image_surface_create_from_png(imagem.c_str());
        ASSERT_EQ(cairo_surface_status(pagina), CAIRO_STATUS_SUCCESS);
        // The middle of the logo box: 19 mm from the left, 39 mm from the top at 100 dpi.
        const unsigned char* pixel = cairo_image_surface_get_data(pagina) +
                                     154 * cairo_image_surface_get_stride(pagina) + 75 * 4;
        // At 100 dpi, 19 mm are 74.8 pixels and 39 mm are 153.5, hence column 75 and row 154. The
        // limits are wide enough for JPEG, which does not give back pure red exactly, yet white
        // paper fails them, since its green and blue are high.
        EXPECT_GT(pixel[2], 200);  // red
        EXPECT_LT(pixel[1], 60);   // green
        EXPECT_LT(pixel[0], 60);   // blue
        cairo_surface_destroy(pagina);
    }
}

TEST(DacteLogo, ArquivoQueNaoServeEhAvisadoComONome) {
    const PastaTemporaria pasta;
    const std::string texto = (pasta.caminho() / "logo.bmp").string();
    // The name ends in .bmp but the content is plain text, so the check has to look inside the
    // file and not at its extension.
    testing_support::gravarArquivo(texto, "não é imagem");
    const std::string ausente = (pasta.caminho() / "sumiu.png").string();
    // A missing file and an unreadable one get different messages, both with the path. An empty
    // path means that no logo was configured, which calls for no notice.
    EXPECT_EQ(dacte::avisoLogo(ausente),
              "O logotipo \"" + ausente + "\" não foi encontrado; o DACTE sai sem ele.");
    EXPECT_EQ(dacte::avisoLogo(texto), "O logotipo \"" + texto +
                                           "\" não é uma imagem PNG, BMP ou JPEG legível; o "
                                           "DACTE sai sem ele.");
    EXPECT_FALSE(dacte::avisoLogo("").has_value());
}

}  // namespace

namespace {

// The bill a real company sends: 34 NF-e, 18 components, an observation of 2,000 characters
// and addresses of 60 characters.
CTe conhecimentoCheio() {
    CTe cte = comComponentes(18);
    cte.infCTeNorm.infDoc = InfDoc();
    // Each key has 44 digits, made of 30 fixed ones, a four-digit number from 4001 to 4034 and 10
    // fixed ones, so each can be looked for separately. These replace the documents of the
    // example.
    for (int i = 1; i <= 34; ++i) {
        cte.infCTeNorm.infDoc.infNFe.Add().chave =
            fmt::format("352612432156780001025500100000{:04d}1104578212", 4000 + i);
    }
    std::string observacao;
    // Each piece, with its space, has 15 characters, so the loop stops after 134 pieces, at 2010.
    // The cut at 2000 leaves pieces 0000 to 0132 whole and a fragment of the next, and that is why
    // the test can ask for the numbers up to 130.
    for (int i = 0; observacao.size() < 2000; ++i) {
        observacao += fmt::format("OBSERVACAO{:04d} ", i);
    }
    cte.compl_.xObs = observacao.substr(0, 2000);
    const std::string rua60 = "RUA DOS BANDEIRANTES PAULISTAS DA SERRA DO MAR E DA MANTIQUEI";
    cte.rem.enderReme.xLgr = rua60;
    // Sender and recipient live in the same street with different numbers, so the number printed
    // after the street name tells which of the two addresses was found.
    cte.rem.enderReme.nro = "98765";
    cte.dest.enderDest.xLgr = rua60;
    cte.dest.enderDest.nro = "43210";
    return cte;
}

}  // namespace

namespace {

// Every item of the big bill is printed, and each page says "n/m" of the real count.
TEST(DacteCheio, TodosOsItensEmCadaLayout) {
    for (const char* modelo : {"DACTE_3_02.fr3", "DACTE2Vias_3_00.fr3"}) {
        SCOPED_TRACE(modelo);
        const PastaTemporaria pasta;
        const CTe cte = conhecimentoCheio();
        const dacte_teste::Impressao impressao = dacte_teste::imprimir(cte, modelo, pasta);
        const std::string texto = dacte_teste::semEspacos(impressao.texto);
        for (int i = 1; i <= 34; ++i) {
            const std::string chave =
                fmt::format("352612432156780001025500100000{:04d}1104578212", 4000 + i);
            EXPECT_NE(texto.find(chave), std::string::npos) << "falta a NF-e " << i;
        }
        // Seventeen of the eighteen components are asked for, the number that the component box of
        // the full layout lists.
        for (int i = 1; i <= 17; ++i) {
            EXPECT_NE(texto.find(fmt::format("COMPONENTE{:02d}", i)), std::string::npos)
                << "falta o componente " << i;
        }
        EXPECT_NE(texto.find("OBSERVACAO0000"), std::string::npos);
        EXPECT_NE(texto.find("OBSERVACAO0117"), std::string::npos) << "a observação foi cortada";
        // The observation starts on page 1, where there is room for it, and goes on whole.
        const std::vector<report_oracle::Word> palavras = report_oracle::words(impressao.pdf);
        // Each numbered piece must be found exactly once in the PDF, so a part of the observation
        // that is lost at a page break fails here, and so does one that is repeated on the next
        // page. The assertion also guards the read of the first result below.
        for (int i = 0; i <= 130; ++i) {
            const std::vector<report_oracle::Word> achadas =
                report_oracle::find(palavras, fmt::format("OBSERVACAO{:04d}", i));
            ASSERT_EQ(achadas.size(), 1u) << i;
            if (i == 0) {
                EXPECT_EQ(achadas[0].page, 1);
            }
        }
        // The end of the street name directly followed by the number shows that the long address
        // was not cut; the spaces are missing because they were removed from the text.
        EXPECT_NE(texto.find("MANTIQUEI,Nº98765"), std::string::npos) << "endereço cortado";
        const std::size_t paginas = impressao.paginas.pages.size();
        // The total is taken from the prepared pages, so with two pages both \"1/2\" and \"2/2\"
        // must be in the text.
        for (std::size_t pagina = 1; pagina <= paginas; ++pagina) {
            EXPECT_NE(texto.find(fmt::format("{}/{}", pagina, paginas)), std::string::npos)
                << "página " << pagina;
        }
        // Kept for a person to look at.
        std::filesystem::copy_file(
            impressao.pdf,
            dacte_teste::pastaArtefatos() /
                ("cheio-" + std::filesystem::path(modelo).stem().string() + ".pdf"),
            std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace

namespace {

// What the two-copy layout cannot hold goes to the full layout, and the user is told before
// the print; a document that fits stays compact and silent.
TEST(DacteCheio, DuasViasSemEspacoVaiParaOModeloCompletoEAvisa) {
    const PastaTemporaria pasta;
    // The template is stored under its own file name and given to the renderer as a path.
    const std::string arquivo = (pasta.caminho() / "DACTE2Vias_3_00.fr3").string();
    testing_support::gravarArquivo(arquivo, dacte_teste::modeloEmbutido("DACTE2Vias_3_00.fr3"));
    const testing_support::RelogioManual relogio(
        platform::encodeDateTime({2026, 12, 14, 10, 20, 30}));
    dacte::CTeDACTEFR renderizador(relogio);
    renderizador.FastFile = arquivo;
    const CTe pequeno = dacte_teste::cteDeTeste();
    // The same renderer prints the small document first. It must stay silent, so the warning
    // counted further down can only come from the big one.
    renderizador.GetPreparedReport(&pequeno);
    EXPECT_TRUE(renderizador.avisos().empty());
    const CTe cheio = conhecimentoCheio();
    const report::PreparedReport paginas = renderizador.GetPreparedReport(&cheio);
    // One warning joins the three reasons: 34 documents against 12, 18 components against 8 and
    // 2020 characters of observations against 400. xObs alone has 2000 characters, so the count
    // takes in more of the document's observations than that field.
    ASSERT_EQ(renderizador.avisos().size(), 1u);
    EXPECT_EQ(renderizador.avisos()[0],
              "O DACTE " + kChave +
                  " não cabe no modelo de duas vias (34 documentos (cabem 12), 18 componentes "
                  "(cabem 8) e observações de 2020 caracteres (cabem 400)): foi impresso no "
                  "modelo completo.");
    // The pages returned are already those of the full layout, where this document runs on to
    // further pages.
    EXPECT_GT(paginas.pages.size(), 1u);
}

}  // namespace
