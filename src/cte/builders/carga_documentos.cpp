// Fills cargo, carried invoices, previous documents and insurance of a model 57 CT-e.
#include "cte/builders/carga_documentos.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/identificacao.h"
#include "cte/builders/valores_linha.h"
#include "cte/builders/variante_valores_carga.h"
#include "platform/texto_campo.h"
#include "records/consultas_conhecimento.h"

#include <algorithm>

namespace cte::builders {

namespace {

using model::UnidMed;

// Shared by the warnings on a missing CFOP, a bad NF-e key and a bill without invoices, so the
// three carry the same title.
constexpr std::size_t kTituloNotas = 33;

// The padding is already gone when the comparison is made, so a stored "T  " still marks a
// complement.
bool complementar(const db::ResultSet& linha) {
    return textoCampo(linha, "SITUACAO") == "T";
}

// Appends without looking at the value: a zero quantity becomes an item too, unless the caller
// tests it first.
void acrescentarQuantidade(model::InfCarga& carga, UnidMed unidade, std::string_view medida,
                           model::Currency quantidade) {
    auto& item = carga.infQ.Add();
    item.cUnid = unidade;
    item.tpMed = medida;
    item.qCarga = quantidade;
}

// Adds the quantities that suit the freight type. A blank type, text that is no number, or a code
// outside 1 to 6 adds none, and the volume count is left to preencherCarga.
void quantidadesPorTipoFrete(const db::ResultSet& linha, model::InfCarga& carga) {
    const std::string tipoFrete = textoCampo(linha, "tp_fre_vr");
    if (emBranco(tipoFrete)) {
        return;
    }
    // The same column serves each type, and only the unit changes: 1200 in PBRUTO_NF is sent as
    // kilograms for type 2, as cubic metres for type 4 and as litres for type 5.
    const model::Currency bruto = arredondado(linha, "PBRUTO_NF");
    switch (inteiroOpcional(tipoFrete).value_or(0)) {
        case 1:
        case 2:
        case 3:
            acrescentarQuantidade(carga, UnidMed::uKG, "PESO BRUTO", bruto);
            acrescentarQuantidade(carga, UnidMed::uKG, "P. AFERIDO", arredondado(linha, "PLIQ_NF"));
            break;
        case 4:
            acrescentarQuantidade(carga, UnidMed::uM3, "M3", bruto);
            break;
        case 5:
            acrescentarQuantidade(carga, UnidMed::uLITROS, "LITROS", bruto);
            break;
        case 6:
            acrescentarQuantidade(carga, UnidMed::uMMBTU, "MMBTU", bruto);
            break;
        default:
            break;
    }
}

// Adds the CFOP message to the errors collected so far and returns normally, so the remaining
// invoices are still read and one pass can report several of them.
void reportarCfopAusente(ContextoConstrucao& contexto) {
    // Pieces of several invoices stay on lines of their own.
    if (!contexto.ErrosCadastro.empty() && !contexto.ErrosCadastro.ends_with("\r\n")) {
        contexto.ErrosCadastro.append("\r\n");
    }
    contexto.ErrosCadastro.append(
        "CFOP da Nota Fiscal não informado.\r\nCaso exista mais de um CFOP, informe o "
        "predominate.");
    // The whole collected text is passed on, not just the new piece, so the last message also
    // shows the errors found earlier.
    definirUltimaMensagem(contexto, tituloAviso(kTituloNotas), contexto.ErrosCadastro);
}

// Fills one paper invoice; models 01 and 04 differ only in the code passed in. The item joins the
// list before its CFOP is examined, so an invoice without one stays there with nCFOP unset.
void acrescentarNotaPapel(ContextoConstrucao& contexto, const db::ResultSet& nota,
                          model::ModeloNF modelo, model::InfDoc& documentos) {
    auto& item = documentos.infNF.Add();
    item.modelo = modelo;
    item.serie = textoCampo(nota, "SERIE_NF");
    item.nDoc = textoCampo(nota, "NFISCAL");
    item.dEmi = dataOuZero(nota, "DTEM_NF");
    item.vBC = arredondado(nota, "BASE_ICMS");
    item.vICMS = arredondado(nota, "VR_ICMS");
    item.vBCST = arredondado(nota, "BC_ICMSST");
    item.vST = arredondado(nota, "VR_ICMSST");
    item.vProd = arredondado(nota, "VLPROD_NF");
    item.vNF = arredondado(nota, "VALOR");
    item.nPeso = arredondado(nota, "PESO");
    item.PIN.clear();
    // The CFOP may be stored with its dot: "5.353" becomes "5353" and then the number 5353. Text
    // that still holds something other than digits makes inteiroObrigatorio throw.
    const std::string cfop = semCaractere(textoCampo(nota, "CFOP_NF"), '.');
    if (emBranco(cfop)) {
        reportarCfopAusente(contexto);
        return;
    }
    item.nCFOP = inteiroObrigatorio(cfop, "CFOP_NF");
}

void acrescentarNotaEletronica(ContextoConstrucao& contexto, const db::ResultSet& nota,
                               model::InfDoc& documentos) {
    auto& item = documentos.infNFe.Add();
    // Read raw rather than through textoCampo, because chaveNFeValida has to see the padding: a
    // 43-digit key padded to 44 characters must fail.
    const std::string chave = nota.text("CHAVE_NFE");
    if (!chaveNFeValida(chave)) {
        avisarEAbandonar(
            contexto, tituloAviso(kTituloNotas),
            "<CHAVE NFe>\r\n    Chave da Nota Fiscal Eletrônica (" + chave + ")inválida. ");
    }
    item.chave = chave;
    item.PIN.clear();
}

void acrescentarOutroDocumento(const ContextoConstrucao& contexto, const db::ResultSet& nota,
                               model::InfDoc& documentos) {
    auto& item = documentos.infOutros.Add();
    item.tpDoc = model::TipoDocumento::tdOutros;
    item.nDoc = textoCampo(nota, "NFISCAL");
    item.dEmi = dataOuZero(nota, "DTEM_NF");
    item.vDocFisc = arredondado(nota, "VALOR");
    // Firebird's notes carry no delivery date; the element is optional.
    if (!contexto.firebird()) {
        item.dPrev = dataOuZero(nota, "DT_P_ENT");
    }
}

}  // namespace

void preencherCarga(const ContextoConstrucao& contexto, model::InfCarga& carga) {
    const db::ResultSet& linha = contexto.linha;
    const auto& variante = varianteValoresCargaDe(contexto);
    // Whether a complement carries cargo depends on the variant. preencherDocumentos makes the
    // same test, so cargo and invoices are present or absent together for a complement; change
    // both at once.
    if (complementar(linha) && !variante.cargaEmComplemento) {
        return;
    }
    carga.vCarga = arredondado(linha, "VALOR");
    carga.proPred = textoCampo(linha, "NAT_CARGA");
    // This variant ignores the freight type and sends three quantities even when they are zero.
    // The other path sends the volume only when it is above zero.
    if (variante.quantidadesFixas) {
        acrescentarQuantidade(carga, UnidMed::uKG, "PESO BRUTO", arredondado(linha, "PBRUTO_NF"));
        acrescentarQuantidade(carga, UnidMed::uKG, "PESO AFERIDO", arredondado(linha, "PLIQ_NF"));
        acrescentarQuantidade(carga, UnidMed::uUNIDADE, "VOLUME", arredondado(linha, "QTDVOL_NF"));
        return;
    }
    quantidadesPorTipoFrete(linha, carga);
    if (linha.real("QTDVOL_NF") > 0) {
        acrescentarQuantidade(carga, UnidMed::uUNIDADE, "VOLUME", arredondado(linha, "QTDVOL_NF"));
    }
}

bool chaveNFeValida(std::string_view chave) {
    // Checked as stored: the padding of a shorter key in a fixed-width column is no digit.
    return chave.size() == 44 &&
           std::all_of(chave.begin(), chave.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

void preencherDocumentos(ContextoConstrucao& contexto, model::InfDoc& documentos) {
    const db::ResultSet& linha = contexto.linha;
    const auto& variante = varianteValoresCargaDe(contexto);
    // A bill without a sender code leaves before the query, so it gets no warning about missing
    // invoices.
    if ((complementar(linha) && !variante.cargaEmComplemento) || emBranco(linha.text("COD_REM"))) {
        return;
    }
    auto notas = records::notasDoConhecimento(contexto.banco, contexto.BancoDados,
                                              linha.text("CODIGO_CRT"), linha.text("SERIE_CRT"));
    // Records that the bill has invoice rows, not that a document was added: a row whose model
    // matches none of the branches adds nothing but still counts.
    bool algumaNota = false;
    while (notas->next()) {
        algumaNota = true;
        const std::string modelo = textoCampo(*notas, "MODELO_NF");
        if (modelo == "01") {
            acrescentarNotaPapel(contexto, *notas, model::ModeloNF::moNF011AAvulsa, documentos);
        } else if (modelo == "04") {
            acrescentarNotaPapel(contexto, *notas, model::ModeloNF::moNFProdutor, documentos);
        } else if (modelo == "55") {
            acrescentarNotaEletronica(contexto, *notas, documentos);
        } else if (modelo == "99") {
            acrescentarOutroDocumento(contexto, *notas, documentos);
        }
    }
    if (!algumaNota) {
        avisarEAbandonar(contexto, tituloAviso(kTituloNotas),
                         "<CHAVE NFe>\r\n    Nenhuma Nota Fiscal encontrada!");
    }
}

void preencherDocumentosAnteriores(ContextoConstrucao& contexto, model::DocAnt& anteriores) {
    const db::ResultSet& linha = contexto.linha;
    const int tipoServico = tipoServicoDaLinha(linha);
    // Other service types refer to no earlier carrier, so docAnt stays empty for them.
    if (tipoServico < 1 || tipoServico > 3) {
        return;
    }
    auto& emitente = anteriores.emiDocAnt.Add();
    emitente.CNPJCPF = textoCampo(linha, "CNPJ_CPF_EDA");
    const std::string inscricao = textoCampo(linha, "INSEST_EDA");
    // The trimmed, upper-case copy serves only the test, so "isento" and " ISENTO" are both
    // refused. The registration sent is the text as stored.
    std::string inscricaoMaiuscula = platform::trim(inscricao);
    std::transform(inscricaoMaiuscula.begin(), inscricaoMaiuscula.end(), inscricaoMaiuscula.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    if (inscricaoMaiuscula.empty() || inscricaoMaiuscula == "ISENTO") {
        avisarEAbandonar(contexto, tituloAviso(40) + "\r\n",
                         " Inscrição Estadual do Emitente do CT-e Anterior inválida!");
    }
    emitente.IE = inscricao;
    emitente.UF = textoCampo(linha, "UF_EDA");
    emitente.xNome = textoCampo(linha, "NOME_EDA");

    auto& documento = emitente.idDocAnt.Add();
    const std::string chave = textoCampo(linha, "CTE_REDESP");
    if (!emBranco(chave)) {
        auto& eletronico = documento.idDocAntEle.Add();
        // The key goes into exactly one of two fields: chCTe for the current layouts or when the
        // variant asks for it, otherwise chave.
        if (varianteValoresCargaDe(contexto).chaveAnteriorEmChCTe || !layoutAnterior(contexto)) {
            eletronico.chCTe = chave;
        } else {
            eletronico.chave = chave;
        }
        // Leaving here is what keeps a bill with a key away from the paper document warning that
        // ends the method.
        return;
    }
    // The bill can only name a paper CTRC, a type layouts 3.00 and 4.00 no longer have: the
    // authority would refuse the CT-e for its schema, so the clerk is told what to fill instead.
    avisarEAbandonar(
        contexto, tituloAviso(40) + "\r\n",
        " Documento anterior em papel (CTRC " + platform::trim(textoCampo(linha, "DOCANT_NUM")) +
            " série " + platform::trim(textoCampo(linha, "DOCANT_SER")) +
            ") não é aceito no CT-e " + (contexto.leiaute.versao400() ? "4.00" : "3.00") +
            ". Informe a chave do CT-e anterior!");
}

void preencherSeguro(const db::ResultSet& linha, model::Collection<model::SegCollectionItem>& seg) {
    const std::string responsavel = platform::trim(linha.text("RESP_SEG"));
    // The code is trimmed first, so a padded "9 " also means no insurance, and an empty code never
    // reaches the enum conversion.
    if (responsavel.empty() || responsavel == "9") {
        return;
    }
    auto& item = seg.Add();
    item.xSeg = textoCampo(linha, "SEGURADORA");
    item.respSeg = model::enumFromCode<model::RspSeg>(responsavel);
    item.nApol = textoCampo(linha, "SEG_APOL");
    item.nAver = textoCampo(linha, "SEG_AVERB");
    // A zero or negative insured value leaves vCarga untouched instead of writing it.
    if (linha.real("SEG_VCARGA") > 0) {
        item.vCarga = semArredondar(linha, "SEG_VCARGA");
    }
}

}  // namespace cte::builders
