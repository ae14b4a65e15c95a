// Fills the datasets the DACTE templates print from one CT-e.
#include "dacte/dacte_dados.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "cte/xml/access_key.h"
#include "cte/xml/contingency_key.h"
#include "cte/xml/digits.h"
#include "cte/xml/qrcode_cte.h"
#include "dacte/dacte_eventos.h"
#include "dacte/dacte_textos.h"
#include "platform/number_format.h"
#include "platform/paths.h"
#include "report/image_source.h"
#include "report/report_error.h"

namespace dacte {

using namespace cte::model;
using report::Dataset;
using report::DataSources;
using report::DateValue;

namespace {

// One dataset row being filled.
class Linha {
  public:
    // Constructing a Linha appends the row at once, so even one that is never written to leaves a
    // row behind. Copying it copies just the reference and the index, and both copies write to the
    // same row. The dataset must outlive it.
    Linha(Dataset& dataset) : dataset_(dataset), linha_(dataset.appendRow()) {}
    // The setters return the object itself so that calls can be chained. A chain on a temporary
    // Linha is fine, because the temporary lives until the end of the full statement.
    Linha& texto(std::string_view campo, std::string valor) {
        dataset_.set(linha_, campo, std::move(valor));
        return *this;
    }
    Linha& numero(std::string_view campo, double valor) {
        dataset_.set(linha_, campo, valor);
        return *this;
    }
    // Money is stored as a plain double; the fixed-point type does not reach the dataset.
    Linha& valor(std::string_view campo, Currency valor) { return numero(campo, valor.toDouble()); }
    // A zero date leaves the cell unset, and the chain goes on as usual.
    Linha& data(std::string_view campo, platform::TDateTime valor) {
        if (valor != 0) {
            dataset_.set(linha_, campo, DateValue{valor});
        }
        return *this;
    }

  private:
    Dataset& dataset_;
    std::size_t linha_;
};

// Returns the dataset as stored inside dados, so rows added through the reference end up in the
// data that gets printed. Callers finish with one dataset before creating the next.
Dataset& criar(DataSources& dados, std::string nome, std::vector<std::string> campos) {
    return dados.add(Dataset(std::move(nome), std::move(campos)));
}

// Zero stands for a code that was not given and prints as blank instead of "0".
std::string codigoSeInformado(int codigo) {
    return codigo == 0 ? std::string() : std::to_string(codigo);
}

// Reads the digits and ignores the rest, so "12-A" gives 12. No digits, or more than nine of them,
// give 0: nine digits reach at most 999999999, which fits a 32-bit int, while atoi is undefined
// for values out of range.
int inteiro(std::string_view texto) {
    const std::string digitos = cte::xml::SomenteDigitos(texto);
    return digitos.empty() || digitos.size() > 9 ? 0 : std::atoi(digitos.c_str());
}

// Empty parts are skipped together with their separator: "A", "" and "C" joined by "/" give "A/C",
// with no doubled or leading separator. Use linhas() instead where positions must be kept.
std::string juntar(const std::vector<std::string>& partes, std::string_view separador) {
    std::string resultado;
    for (const std::string& parte : partes) {
        if (parte.empty()) {
            continue;
        }
        if (!resultado.empty()) {
            resultado += separador;
        }
        resultado += parte;
    }
    return resultado;
}

// A party as the DACTE prints it, whichever group of the document it comes from.
struct Participante {
    std::string CNPJCPF;
    std::string IE;
    // Filled by emitente() alone; blank for the other parties.
    std::string IEST;
    std::string xNome;
    std::string xFant;
    std::string fone;
    std::string email;
    // Filled by destinatario() alone; blank for parties built any other way.
    std::string ISUF;
    Endereco endereco;
};

// Accepts any group whose five common fields have these names. The address is passed apart because
// each group calls its own differently. xFant, IEST and ISUF stay empty here, and callers that
// have them add them afterwards.
template <typename Grupo>
Participante participante(const Grupo& grupo, const Endereco& endereco) {
    Participante p;
    p.CNPJCPF = grupo.CNPJCPF;
    p.IE = grupo.IE;
    p.xNome = grupo.xNome;
    p.fone = grupo.fone;
    p.email = grupo.email;
    p.endereco = endereco;
    return p;
}

// The emitter does not go through participante(): its number is in CNPJ, not CNPJCPF, and its
// phone is kept inside the address group.
Participante emitente(const Emit& emit) {
    Participante p;
    p.CNPJCPF = emit.CNPJ;
    p.IE = emit.IE;
    p.IEST = emit.IEST;
    p.xNome = emit.xNome;
    p.xFant = emit.xFant;
    p.fone = emit.enderEmit.fone;
    const EnderEmit& e = emit.enderEmit;
    // Initialised by position, so the order must follow the declaration of Endereco. Most members
    // are strings, and two of them swapped would still compile. The country is fixed, as the
    // emitter's is not read from the document.
    p.endereco = {e.xLgr, e.nro, e.xCpl, e.xBairro, e.cMun, e.xMun, e.CEP, e.UF, 1058, "BRASIL"};
    return p;
}

Participante remetente(const CTe& cte) {
    Participante p = participante(cte.rem, cte.rem.enderReme);
    p.xFant = cte.rem.xFant;
    return p;
}

Participante destinatario(const CTe& cte) {
    Participante p = participante(cte.dest, cte.dest.enderDest);
    p.ISUF = cte.dest.ISUF;
    return p;
}

// Model 57 names the taker in toma4 when it is a fourth party, else by its role.
bool tomadorTerceiro(const CTe& cte) {
    return cte.ide.modelo != 67 && !cte.ide.toma4.CNPJCPF.empty();
}

// Gives the role for the printed label only; the party's data comes from tomador(). The two share
// tomadorTerceiro(), which keeps label and data in agreement when toma4 is filled.
Tomador papelTomador(const CTe& cte) {
    return tomadorTerceiro(cte) ? Tomador::tmOutros : cte.ide.toma03.Toma;
}

// The order of the tests matters: model 67 has its own taker group and is settled first, then a
// filled toma4 wins over the role, and only then does the role in toma03 choose one of the
// document's parties.
Participante tomador(const CTe& cte) {
    if (cte.ide.modelo == 67) {
        Participante p = participante(cte.toma, cte.toma.enderToma);
        p.xFant = cte.toma.xFant;
        return p;
    }
    if (tomadorTerceiro(cte)) {
        const Toma4& t = cte.ide.toma4;
        Participante p = participante(t, t.enderToma);
        p.xFant = t.xFant;
        return p;
    }
    switch (cte.ide.toma03.Toma) {
        case Tomador::tmRemetente:
            return remetente(cte);
        case Tomador::tmExpedidor:
            return participante(cte.exped, cte.exped.enderExped);
        case Tomador::tmRecebedor:
            return participante(cte.receb, cte.receb.enderReceb);
        // The recipient is also the fallback. tmOutros gets here only when toma4 carries no
        // document number, since otherwise the test above has already returned.
        case Tomador::tmDestinatario:
        case Tomador::tmOutros:
            break;
    }
    return destinatario(cte);
}

// "RUA A" and "10" give "RUA A, Nº 10"; without a number the street stands alone, with no dangling
// comma.
std::string enderecoComNumero(const Endereco& e) {
    return e.nro.empty() ? e.xLgr : e.xLgr + ", Nº " + e.nro;
}

// The address columns shared by the party datasets. preencherEndereco() writes this same set, so a
// column added or renamed here has to change there too.
const std::vector<std::string> kCamposEndereco = {"XLgr",  "Nro",   "XCpl", "XBairro",
                                                  "CMun",  "XMun",  "UF",   "CEP",
                                                  "CPais", "XPais", "Fone", "Endereco"};

// The phone is taken from the party and not from its address, because participante() and
// emitente() have already brought it to one place.
void preencherEndereco(Linha& linha, const Participante& p) {
    const Endereco& e = p.endereco;
    linha.texto("XLgr", e.xLgr)
        .texto("Nro", e.nro)
        .texto("XCpl", e.xCpl)
        .texto("XBairro", e.xBairro)
        .texto("CMun", codigoSeInformado(e.cMun))
        .texto("XMun", e.xMun)
        .texto("UF", e.UF)
        .texto("CEP", formatarCEP(e.CEP))
        .texto("CPais", codigoSeInformado(e.cPais))
        .texto("XPais", e.xPais)
        .texto("Fone", formatarFone(p.fone))
        .texto("Endereco", enderecoComNumero(e));
}

// Adds a row even when the document lacks the party, in which case its cells come out blank. The
// dataset's name is the only thing that tells the emitter, sender, dispatcher and receiver apart.
void adicionarParte(DataSources& dados, const std::string& nome, const Participante& p) {
    std::vector<std::string> campos = {"CNPJ", "XNome", "XFant"};
    campos.insert(campos.end(), kCamposEndereco.begin(), kCamposEndereco.end());
    campos.insert(campos.end(), {"IE", "IM", "IEST", "CRT"});
    Linha linha(criar(dados, nome, campos));
    linha.texto("CNPJ", formatarCNPJCPF(p.CNPJCPF))
        .texto("XNome", p.xNome)
        .texto("XFant", p.xFant)
        .texto("IE", p.IE)
        .texto("IEST", p.IEST);
    preencherEndereco(linha, p);
}

// Kept apart from adicionarParte() because the columns differ: the number is under CNPJCPF instead
// of CNPJ, and ISUF is added.
void adicionarDestinatario(DataSources& dados, const Participante& p) {
    std::vector<std::string> campos = {"CNPJCPF", "XNome"};
    campos.insert(campos.end(), kCamposEndereco.begin(), kCamposEndereco.end());
    campos.insert(campos.end(), {"IE", "ISUF"});
    Linha linha(criar(dados, "Destinatario", campos));
    linha.texto("CNPJCPF", formatarCNPJCPF(p.CNPJCPF))
        .texto("XNome", p.xNome)
        .texto("IE", p.IE)
        .texto("ISUF", p.ISUF);
    preencherEndereco(linha, p);
}

void adicionarTomador(DataSources& dados, const Participante& p) {
    std::vector<std::string> campos = {"CNPJ", "IE", "XNome", "XFant", "Email", "EnderecoCompleto"};
    campos.insert(campos.end(), kCamposEndereco.begin(), kCamposEndereco.end());
    Linha linha(criar(dados, "Tomador", campos));
    // The full address is joined in two steps because the separators differ: a space before the
    // complement and " - " before the district. "RUA A, Nº 10", "SALA 2" and "CENTRO" give "RUA A,
    // Nº 10 SALA 2 - CENTRO", and an empty piece takes its separator with it.
    const std::string complemento = juntar({enderecoComNumero(p.endereco), p.endereco.xCpl}, " ");
    linha.texto("CNPJ", formatarCNPJCPF(p.CNPJCPF))
        .texto("IE", p.IE)
        .texto("XNome", p.xNome)
        .texto("XFant", p.xFant)
        .texto("Email", p.email)
        .texto("EnderecoCompleto", juntar({complemento, p.endereco.xBairro}, " - "));
    preencherEndereco(linha, p);
}

// Two decimals in every case, so version 4 prints as "4.00".
std::string versaoDocumento(const CTe& cte) {
    return fmt::format("{:.2f}", cte.infCTe.versao);
}

// The document's own QR code; a document not yet written (a proof copy) gets the normal one.
std::string qrCode(const CTe& cte, const std::string& chave) {
    return cte.infCTeSupl.qrCodCTe.empty() ? cte::xml::MontarQRCodeCTe(cte, chave)
                                           : cte.infCTeSupl.qrCodCTe;
}

void adicionarIdentificacao(DataSources& dados, const CTe& cte, const std::string& chave) {
    const Ide& ide = cte.ide;
    // The note about the globalised document is printed only with this indicator set; otherwise
    // its cell is blank even if the group holds text.
    const bool globalizado = ide.indGlobalizado == Indicador::tiSim;
    // The key goes in twice, unbroken as Id and in groups of four as Chave. CUF and CCT are
    // zero-padded to the width they have inside the key, so a cCT of 1234 prints as "00001234".
    // Codes for which zero means "not given", such as the towns and the CFOP, go through
    // codigoSeInformado().
    Linha(criar(dados, "Identificacao",
                {"Versao",
                 "Id",
                 "Chave",
                 "CUF",
                 "CCT",
                 "CFOP",
                 "NatOp",
                 "forPag",
                 "Mod_",
                 "Serie",
                 "NCT",
                 "dhEmi",
                 "TpImp",
                 "TpEmis",
                 "CDV",
                 "TpAmb",
                 "TpCT",
                 "ProcEmi",
                 "VerProc",
                 "cMunEmi",
                 "xMunEmi",
                 "UFEmi",
                 "modal",
                 "tpServ",
                 "indGlobalizado",
                 "ObsGlobalizado",
                 "cMunIni",
                 "xMunIni",
                 "UFIni",
                 "cMunFim",
                 "xMunFim",
                 "UFFim",
                 "retira",
                 "xDetRetira",
                 "toma",
                 "refCTE",
                 "TpCTCabecalho",
                 "ModalDescricao",
                 "SecaoModal",
                 "QRCode"}))
        .texto("Versao", versaoDocumento(cte))
        .texto("Id", chave)
        .texto("Chave", formatarEmGruposDeQuatro(chave))
        .texto("QRCode", qrCode(cte, chave))
        .texto("CUF", fmt::format("{:02d}", ide.cUF))
        .texto("CCT", fmt::format("{:08d}", ide.cCT))
        .texto("CFOP", codigoSeInformado(ide.CFOP))
        .texto("NatOp", ide.natOp)
        .texto("forPag", textoFormaPagamento(ide.forPag))
        .texto("Mod_", std::to_string(ide.modelo))
        .texto("Serie", std::to_string(ide.serie))
        .texto("NCT", formatarNumeroCTe(ide.nCT))
        .data("dhEmi", ide.dhEmi)
        .texto("TpImp", ide.tpImp == TipoImpressao::tiRetrato ? "1" : "2")
        .texto("TpEmis", ide.tpEmis == TipoEmissao::teNormal ? "1" : "5")
        .texto("CDV", std::to_string(ide.cDV))
        .texto("TpAmb", ide.tpAmb == TipoAmbiente::taHomologacao ? "2" : "1")
        .texto("TpCT", textoTipoCTe(ide.tpCTe))
        .texto("ProcEmi", ide.procEmi == ProcessoEmissao::peAplicativoContribuinte ? "0" : "")
        .texto("VerProc", ide.verProc)
        .texto("cMunEmi", codigoSeInformado(ide.cMunEnv))
        .texto("xMunEmi", ide.xMunEnv)
        .texto("UFEmi", ide.UFEnv)
        .texto("modal", std::string(enumToCode(ide.modal)))
        .texto("tpServ", textoTipoServico(ide.tpServ))
        .texto("indGlobalizado", globalizado ? "Sim" : "Não")
        .texto("ObsGlobalizado", globalizado ? cte.infCTeNorm.infGlobalizado.xObs : "")
        .texto("cMunIni", codigoSeInformado(ide.cMunIni))
        .texto("xMunIni", ide.xMunIni)
        .texto("UFIni", ide.UFIni)
        .texto("cMunFim", codigoSeInformado(ide.cMunFim))
        .texto("xMunFim", ide.xMunFim)
        .texto("UFFim", ide.UFFim)
        .texto("retira", std::string(enumToCode(ide.retira)))
        .texto("xDetRetira", ide.xDetRetira)
        .texto("toma", textoTomador(papelTomador(cte)))
        .texto("refCTE", ide.refCTe)
        .texto("TpCTCabecalho", textoTipoCTeCabecalho(ide.tpCTe))
        .texto("ModalDescricao", textoModal(ide.modal))
        // Complements and annulments print no modal section.
        .texto("SecaoModal", ide.tpCTe == TipoCTe::tcComplemento || ide.tpCTe == TipoCTe::tcAnulacao
                                 ? ""
                                 : std::string(enumToCode(ide.modal)));
}

// Lines of the documents carried: paper invoices, electronic invoices, other documents.
std::vector<std::string> adicionarDocumentos(DataSources& dados, const CTe& cte) {
    // Each document yields a row here and a printed line in the returned vector, in the same
    // order: paper invoices, electronic invoices, others. dadosDACTE() divides the lines between
    // the first page and the continuation, and adicionarCompacto() later reads the rows back.
    Dataset& notas =
        criar(dados, "DadosNotasFiscais",
              {"tpDoc", "CNPJCPF", "Serie", "ChaveAcesso", "NotaFiscal", "TextoImpressao"});
    std::vector<std::string> linhas;
    const std::string& remetente = cte.rem.CNPJCPF;
    const InfDoc& infDoc = cte.infCTeNorm.infDoc;
    for (const InfNFCollectionItem& nf : infDoc.infNF) {
        linhas.push_back(linhaNotaFiscal(remetente, nf.serie, nf.nDoc));
        Linha(notas)
            .texto("tpDoc", "NF")
            .texto("CNPJCPF", formatarCNPJCPF(remetente))
            .texto("Serie", nf.serie)
            .texto("NotaFiscal", nf.nDoc)
            .texto("TextoImpressao", linhas.back());
    }
    for (const InfNFeCollectionItem& nfe : infDoc.infNFe) {
        // The series and number are cut out of the access key: three digits from offset 22 and
        // nine from offset 25, after state (2), year and month (4), CNPJ (14) and model (2). The
        // length tests leave the cells blank for a short key; without them substr would return a
        // fragment, or throw when the offset is past the end. Leading zeros are kept.
        const std::string& chave = nfe.chave;
        linhas.push_back(linhaNFe(chave));
        Linha(notas)
            .texto("tpDoc", "NFe")
            .texto("CNPJCPF", remetente)
            .texto("Serie", chave.size() >= 25 ? chave.substr(22, 3) : "")
            .texto("NotaFiscal", chave.size() >= 34 ? chave.substr(25, 9) : "")
            .texto("ChaveAcesso", chave)
            .texto("TextoImpressao", linhas.back());
    }
    for (const InfOutrosCollectionItem& outro : infDoc.infOutros) {
        linhas.push_back(linhaOutroDocumento(outro.tpDoc, remetente, outro.nDoc));
        Linha(notas)
            .texto("tpDoc", "Outros")
            .texto("CNPJCPF", formatarCNPJCPF(remetente))
            .texto("NotaFiscal", outro.nDoc)
            .texto("TextoImpressao", linhas.back());
    }
    return linhas;
}

// Two documents a line, the way the documents box prints them.
void adicionarLinhasDuplas(DataSources& dados, const std::string& nome,
                           const std::vector<std::string>& linhas, std::size_t de,
                           std::size_t ate) {
    // Covers the half-open range from de to ate, where ate must not exceed the number of lines
    // because the indexing is unchecked. Five lines give three rows, the last with its right cell
    // unset. An empty range still creates the dataset, without rows.
    Dataset& dataset = criar(dados, nome, {"Esquerda", "Direita"});
    for (std::size_t i = de; i < ate; i += 2) {
        Linha linha(dataset);
        linha.texto("Esquerda", linhas[i]);
        if (i + 1 < ate) {
            linha.texto("Direita", linhas[i + 1]);
        }
    }
}

// Writes one row per earlier document, repeating the issuer's data on each; an issuer with no
// documents leaves no row. The returned count is used by dadosDACTE() to work out how many carried
// documents fit on the first page.
int adicionarDocumentosAnteriores(DataSources& dados, const CTe& cte) {
    Dataset& anteriores =
        criar(dados, "DocAnterior",
              {"CNPJCPF", "xNome", "UF", "IE", "Tipo", "Serie", "nDoc", "dEmi", "Chave"});
    for (const EmiDocAntCollectionItem& emissor : cte.infCTeNorm.docAnt.emiDocAnt) {
        // Starts a new row with the issuer's cells filled and hands it on for the document's own
        // cells. Returning it by value adds no further row, but each call does, so it is called
        // once per document.
        const auto linhaDoEmissor = [&] {
            Linha linha(anteriores);
            linha.texto("CNPJCPF", formatarCNPJCPF(emissor.CNPJCPF))
                .texto("xNome", emissor.xNome)
                .texto("UF", emissor.UF)
                .texto("IE", emissor.IE);
            return linha;
        };
        for (const IdDocAntCollectionItem& grupo : emissor.idDocAnt) {
            for (const IdDocAntPapCollectionItem& papel : grupo.idDocAntPap) {
                // The issue date goes in as text, blank when it is zero.
                linhaDoEmissor()
                    .texto("Tipo", textoTipoDocumentoAnterior(papel.tpDoc))
                    .texto("Serie", papel.serie)
                    .texto("nDoc", papel.nDoc)
                    .texto("dEmi", papel.dEmi != 0 ? platform::dateToStr(papel.dEmi) : "");
            }
            for (const IdDocAntEleCollectionItem& eletronico : grupo.idDocAntEle) {
                // Electronic documents are identified by key alone. chCTe is preferred, and chave
                // serves when it is empty.
                linhaDoEmissor()
                    .texto("Tipo", "CT-e")
                    .texto("Chave", eletronico.chCTe.empty() ? eletronico.chave : eletronico.chCTe);
            }
        }
    }
    return static_cast<int>(anteriores.rowCount());
}

void adicionarCarga(DataSources& dados, const CTe& cte) {
    const InfCarga& carga = cte.infCTeNorm.infCarga;
    Dataset& volumes = criar(dados, "Volumes",
                             {"Produto", "CaracteristicaCarga", "ValorServico", "DescTipo",
                              "UnMedida", "QMedida", "MCub", "QVol"});
    // Product, description and cargo value are repeated on every row, so any row of the dataset
    // can supply them.
    const auto linhaDaCarga = [&] {
        Linha linha(volumes);
        linha.texto("Produto", carga.proPred)
            .texto("CaracteristicaCarga", carga.xOutCat)
            .valor("ValorServico", carga.vCarga);
        return linha;
    };
    // A cargo with no quantities still gets one row, or its product and value would have nowhere
    // to print. The call matters for its side effect: creating the Linha is what appends the row.
    if (carga.infQ.Count() == 0) {
        linhaDaCarga();
    }
    double cubagem = 0;
    double volumesUnidade = 0;
    for (const InfQCollectionItem& q : carga.infQ) {
        const double quantidade = q.qCarga.toDouble();
        // Only quantities in cubic metres count as cubage, and only those in units count as
        // volumes; others add zero to both. With 2.5 M3, 10 units and 500 kg, the totals are 2.5
        // and 10.
        const double mCub = q.cUnid == UnidMed::uM3 ? quantidade : 0;
        const double qVol = q.cUnid == UnidMed::uUNIDADE ? quantidade : 0;
        cubagem += mCub;
        volumesUnidade += qVol;
        linhaDaCarga()
            .texto("DescTipo", q.tpMed)
            .texto("UnMedida", textoUnidadeMedida(q.cUnid))
            .numero("QMedida", quantidade)
            .numero("MCub", mCub)
            .numero("QVol", qVol);
    }
    // The same quantities laid out sideways: a single row with up to three type and quantity
    // pairs.
    Linha colunas(criar(dados, "QuantidadesCarga",
                        {"Tipo1", "Quantidade1", "Tipo2", "Quantidade2", "Tipo3", "Quantidade3",
                         "Cubagem", "Volumes"}));
    // A fourth quantity and those after it get no column of their own, yet they are still part of
    // Cubagem and Volumes, because the loop above went through the whole list.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, carga.infQ.Count()); ++i) {
        const InfQCollectionItem& q = carga.infQ[i];
        colunas.texto(fmt::format("Tipo{}", i + 1), q.tpMed)
            .texto(fmt::format("Quantidade{}", i + 1),
                   platform::formatFloat("#,##0.0000", q.qCarga.toDouble()) + "/" +
                       textoUnidadeMedida(q.cUnid));
    }
    colunas.numero("Cubagem", cubagem).numero("Volumes", volumesUnidade);
}

// Limits both the three-column dataset below and the lists of the compact layout. In three
// columns, 17 components take six rows, the last one with two pairs.
constexpr std::size_t kMaximoComponentes = 17;

void adicionarComponentes(DataSources& dados, const CTe& cte) {
    const VPrest& prestacao = cte.vPrest;
    Dataset& componentes =
        criar(dados, "ComponentesPrestacao", {"Nome", "Valor", "TotalServico", "TotalReceber"});
    // Both totals are repeated on each component's row, so they can be printed from whichever row
    // is current.
    const auto linhaComTotais = [&] {
        Linha linha(componentes);
        linha.valor("TotalServico", prestacao.vTPrest).valor("TotalReceber", prestacao.vRec);
        return linha;
    };
    // Without components, one row is still added to carry the totals.
    if (prestacao.Comp.Count() == 0) {
        linhaComTotais();
    }
    for (const CompCollectionItem& comp : prestacao.Comp) {
        linhaComTotais().texto("Nome", comp.xNome).valor("Valor", comp.vComp);
    }
    Dataset& colunas = criar(dados, "ComponentesColunas",
                             {"Nome1", "Valor1", "Nome2", "Valor2", "Nome3", "Valor3"});
    // The cap applies to this column layout only; ComponentesPrestacao above received the
    // components without a limit.
    const std::size_t impressos = std::min(kMaximoComponentes, prestacao.Comp.Count());
    for (std::size_t i = 0; i < impressos; i += 3) {
        Linha linha(colunas);
        // The second condition stops a last row that is not full. With four components the second
        // row gets Nome1 and Valor1, and its other cells stay unset.
        for (std::size_t coluna = 0; coluna < 3 && i + coluna < impressos; ++coluna) {
            const CompCollectionItem& comp = prestacao.Comp[i + coluna];
            linha.texto(fmt::format("Nome{}", coluna + 1), comp.xNome)
                .valor(fmt::format("Valor{}", coluna + 1), comp.vComp);
        }
    }
}

// Writes a single row whose filled columns depend on the tax situation. Values are read from the
// one group that matches SituTrib, and columns that do not apply stay unset, which is different
// from holding a zero.
void adicionarImposto(DataSources& dados, const CTe& cte) {
    const ICMS& icms = cte.imp.ICMS;
    Linha linha(
        criar(dados, "CalculoImposto",
              {"TXTSITTRIB", "VBC", "PICMS", "VICMS", "pRedBC", "VICMSST", "VCREDITO", "vIndSN"}));
    linha.texto("TXTSITTRIB", situacaoTributaria(icms.SituTrib));
    switch (icms.SituTrib) {
        case CSTIcms::cst00:
            linha.valor("VBC", icms.ICMS00.vBC)
                .valor("PICMS", icms.ICMS00.pICMS)
                .valor("VICMS", icms.ICMS00.vICMS);
            break;
        case CSTIcms::cst20:
            linha.valor("pRedBC", icms.ICMS20.pRedBC)
                .valor("VBC", icms.ICMS20.vBC)
                .valor("PICMS", icms.ICMS20.pICMS)
                .valor("VICMS", icms.ICMS20.vICMS);
            break;
        case CSTIcms::cst60:
        // Tax already withheld by substitution goes to VICMSST and leaves VICMS unset. Its base
        // and rate share the VBC and PICMS columns with the ordinary tax.
        case CSTIcms::cstRep60:
            linha.valor("VBC", icms.ICMS60.vBCSTRet)
                .valor("PICMS", icms.ICMS60.pICMSSTRet)
                .valor("VICMSST", icms.ICMS60.vICMSSTRet)
                .valor("VCREDITO", icms.ICMS60.vCred);
            break;
        case CSTIcms::cst90:
        case CSTIcms::cstPart90:
            linha.valor("pRedBC", icms.ICMS90.pRedBC)
                .valor("VBC", icms.ICMS90.vBC)
                .valor("PICMS", icms.ICMS90.pICMS)
                .valor("VICMS", icms.ICMS90.vICMS)
                .valor("VCREDITO", icms.ICMS90.vCred);
            break;
        case CSTIcms::cstICMSOutraUF:
            linha.valor("pRedBC", icms.ICMSOutraUF.pRedBCOutraUF)
                .valor("VBC", icms.ICMSOutraUF.vBCOutraUF)
                .valor("PICMS", icms.ICMSOutraUF.pICMSOutraUF)
                .valor("VICMS", icms.ICMSOutraUF.vICMSOutraUF);
            break;
        case CSTIcms::cstICMSSN:
            linha.numero("vIndSN", icms.ICMSSN.indSN);
            break;
        default:  // exempt and untaxed situations carry no values
            break;
    }
    const InfTribFed& federais = cte.imp.infTribFed;
    // Unlike the IBS/CBS dataset, this one has its row in any case, so absent federal taxes go in
    // as whatever the model holds for them.
    Linha(criar(dados, "InfTribFed", {"vPIS", "vCOFINS", "vIR", "vINSS", "vCSLL"}))
        .valor("vPIS", federais.vPIS)
        .valor("vCOFINS", federais.vCOFINS)
        .valor("vIR", federais.vIR)
        .valor("vINSS", federais.vINSS)
        .valor("vCSLL", federais.vCSLL);
}

// Decides both whether IBS/CBS can be printed and whether the test-environment notice appears, so
// the two follow the same layout boundary.
bool leiaute400(const CTe& cte) {
    return cte.infCTe.versao >= 4.0;
}

// The tax reform's IBS and CBS exist from layout 4.00 on; a Simples Nacional emitter carries
// none.
bool temIBSCBS(const CTe& cte) {
    // Both conditions are needed: the layout permits the group, and a non-empty CST is what shows
    // that this document really carries it.
    return leiaute400(cte) && !cte.imp.IBSCBS.CST.empty();
}

// One row when the document carries the group, none otherwise: the templates' band prints as
// many times as there are rows, so a 3.00 page stays as it was.
void adicionarIBSCBS(DataSources& dados, const CTe& cte) {
    // Created before the test below, so the dataset exists, with no rows, even when there is
    // nothing to print.
    Dataset& tributos = criar(dados, "ImpostoIBSCBS",
                              {"CST", "cClassTrib", "vBC", "pIBSUF", "vIBSUF", "pIBSMun", "vIBSMun",
                               "vIBS", "pCBS", "vCBS", "vTotDFe"});
    if (!temIBSCBS(cte)) {
        return;
    }
    const IBSCBS& t = cte.imp.IBSCBS;
    Linha(tributos)
        .texto("CST", t.CST)
        .texto("cClassTrib", t.cClassTrib)
        .valor("vBC", t.vBC)
        .valor("pIBSUF", t.pIBSUF)
        .valor("vIBSUF", t.vIBSUF)
        .valor("pIBSMun", t.pIBSMun)
        .valor("vIBSMun", t.vIBSMun)
        .valor("vIBS", t.vIBS)
        .valor("pCBS", t.pCBS)
        .valor("vCBS", t.vCBS)
        .valor("vTotDFe", cte.imp.vTotDFe);
}

// The taker is the fallback too: the function ends in that text for rsTomadorServico and for a
// value outside the enumeration.
std::string textoResponsavelSeguro(RspSeg responsavel) {
    switch (responsavel) {
        case RspSeg::rsRemetente:
            return "Remetente";
        case RspSeg::rsExpedidor:
            return "Expedidor";
        case RspSeg::rsRecebedor:
            return "Recebedor";
        case RspSeg::rsDestinatario:
            return "Destinatário";
        case RspSeg::rsEmitenteCTe:
            return "Emitente do CT-e";
        case RspSeg::rsTomadorServico:
            break;
    }
    return "Tomador do Serviço";
}

// Insurance entries after the third are left out of the dataset.
constexpr std::size_t kMaximoSeguros = 3;

void adicionarSeguro(DataSources& dados, const CTe& cte) {
    Dataset& seguro = criar(dados, "Seguro",
                            {"RESPONSAVEL", "NOMESEGURADORA", "NUMEROAPOLICE", "NUMEROAVERBACAO"});
    const auto& seguros = cte.infCTeNorm.seg;
    for (std::size_t i = 0; i < std::min(kMaximoSeguros, seguros.Count()); ++i) {
        Linha(seguro)
            .texto("RESPONSAVEL", textoResponsavelSeguro(seguros[i].respSeg))
            .texto("NOMESEGURADORA", seguros[i].xSeg)
            .texto("NUMEROAPOLICE", seguros[i].nApol)
            .texto("NUMEROAVERBACAO", seguros[i].nAver);
    }
}

// Adds the road datasets whatever the document's mode is. The general row is present in all cases,
// while vehicles, toll vouchers and drivers have one row per entry and none when their list is
// empty.
void adicionarRodoviario(DataSources& dados, const CTe& cte) {
    const Rodo& rodo = cte.infCTeNorm.rodo;
    std::vector<std::string> lacres;
    for (const LacreCollectionItem& lacre : rodo.lacRodo) {
        lacres.push_back(lacre.nLacre);
    }
    Linha(criar(dados, "ModalRodoviario", {"RNTRC", "DATAPREVISTA", "LOTACAO", "CIOT", "LACRES"}))
        .texto("RNTRC", rodo.RNTRC)
        .texto("DATAPREVISTA", rodo.dPrev != 0 ? platform::dateToStr(rodo.dPrev) : "")
        .texto("LOTACAO", rodo.lota == Lotacao::ltSim ? "Sim" : "Não")
        .texto("CIOT", rodo.CIOT)
        .texto("LACRES", juntar(lacres, "/"));

    Dataset& veiculos =
        criar(dados, "Veiculos",
              {"tpVeic", "placa", "UF", "RNTRC", "RENAVAM", "TAF", "NroRegEstadual", "CPF/CNPJ"});
    // Model 67 keeps its vehicle in a group of its own, which adds one row even if the plate is
    // blank. TAF and the state registration are taken from the service group first and from the
    // vehicle's owner only when missing there.
    if (cte.ide.modelo == 67) {
        const RodoOS& os = cte.infCTeNorm.rodoOS;
        const VeicOS& veiculo = os.veic;
        Linha(veiculos)
            .texto("placa", veiculo.placa)
            .texto("UF", veiculo.UF)
            .texto("RENAVAM", veiculo.RENAVAM)
            .texto("TAF", os.TAF.empty() ? veiculo.prop.TAF : os.TAF)
            .texto("NroRegEstadual",
                   os.NroRegEstadual.empty() ? veiculo.prop.NroRegEstadual : os.NroRegEstadual)
            .texto("CPF/CNPJ", formatarCNPJCPF(veiculo.prop.CNPJCPF));
    }
    for (const VeicCollectionItem& veiculo : rodo.veic) {
        Linha(veiculos)
            .texto("tpVeic", veiculo.tpVeic == TipoVeiculo::tvTracao ? "Tração" : "Reboque")
            .texto("placa", veiculo.placa)
            .texto("UF", veiculo.UF)
            .texto("RNTRC", veiculo.Prop.RNTRC)
            .texto("RENAVAM", veiculo.RENAVAM)
            .texto("CPF/CNPJ", formatarCNPJCPF(veiculo.Prop.CNPJCPF));
    }
    Dataset& pedagio = criar(dados, "ValePedagio", {"CNPJPg", "CNPJForn", "nCompra", "vValePed"});
    for (const ValePedCollectionItem& vale : rodo.valePed) {
        Linha(pedagio)
            .texto("CNPJPg", formatarCNPJCPF(vale.CNPJPg))
            .texto("CNPJForn", formatarCNPJCPF(vale.CNPJForn))
            .texto("nCompra", vale.nCompra)
            .valor("vValePed", vale.vValePed);
    }
    Dataset& motoristas = criar(dados, "Motorista", {"xNome", "CPF"});
    for (const MotoCollectionItem& motorista : rodo.moto) {
        Linha(motoristas).texto("xNome", motorista.xNome).texto("CPF", motorista.CPF);
    }
}

// Adds the water, air and multimodal data, then dangerous goods, new vehicles, passenger service
// and route. No mode is tested here: the single-row datasets get their row even for a road
// document, with blank or zero contents.
void adicionarOutrosModais(DataSources& dados, const CTe& cte) {
    const InfCTeNorm& norm = cte.infCTeNorm;
    const Aquav& aquav = norm.aquav;
    std::vector<std::string> balsas;
    for (const BalsaCollectionItem& balsa : aquav.balsa) {
        balsas.push_back(balsa.xBalsa);
    }
    // The voyage is held as text but printed as a number, so inteiro() reduces it to its digits;
    // "012" becomes 12 and a text without digits becomes 0.
    Linha(criar(dados, "ModalAquaviario",
                {"vPrest", "vAFRMM", "nBooking", "nCtrl", "xNavio", "nViag", "direc", "prtEmb",
                 "prtTrans", "prtDest", "tpNav", "irin", "xBalsa"}))
        .valor("vPrest", aquav.vPrest)
        .valor("vAFRMM", aquav.vAFRMM)
        .texto("xNavio", aquav.xNavio)
        .numero("nViag", inteiro(aquav.nViag))
        .texto("direc", aquav.direc)
        .texto("tpNav", aquav.tpNav)
        .texto("irin", aquav.irin)
        .texto("xBalsa", juntar(balsas, ", "));

    const Aereo& aereo = norm.aereo;
    std::vector<std::string> manuseio;
    for (const std::string& codigo : aereo.natCarga.cInfManu) {
        manuseio.push_back(codigo);
    }
    // Origin, destination and route are read from the document's general flow group, not from the
    // air group.
    const Fluxo& fluxo = cte.compl_.fluxo;
    Linha(criar(dados, "ModalAereo",
                {"nMinu", "nOCA", "dPrevAereo", "xLAgEmi", "IdT", "CL", "cTar", "vTar", "xDime",
                 "cInfManu", "cIMP", "xOrig", "xDest", "xRota"}))
        .numero("nMinu", inteiro(aereo.nMinu))
        .texto("nOCA", aereo.nOCA)
        .data("dPrevAereo", aereo.dPrevAereo)
        .texto("CL", aereo.tarifa.CL)
        .texto("cTar", aereo.tarifa.cTar)
        .valor("vTar", aereo.tarifa.vTar)
        .texto("xDime", aereo.natCarga.xDime)
        .texto("cInfManu", juntar(manuseio, ", "))
        .texto("xOrig", fluxo.xOrig)
        .texto("xDest", fluxo.xDest)
        .texto("xRota", fluxo.xRota);

    Linha(criar(dados, "MultiModal", {"COTM", "indNegociavel"}))
        .texto("COTM", norm.multimodal.COTM)
        .texto("indNegociavel", std::string(enumToCode(norm.multimodal.indNegociavel)));

    Dataset& perigosos =
        criar(dados, "ProdutosPerigosos",
              {"nONU", "xNomeAE", "xClaRisco", "grEmb", "qTotProd", "qVolTipo", "pontoFulgor"});
    for (const PeriCollectionItem& perigoso : norm.peri) {
        Linha(perigosos)
            .texto("nONU", perigoso.nONU)
            .texto("qTotProd", perigoso.infTotAP.qTotProd.toString())
            .texto("qVolTipo", perigoso.qTotEmb);
    }
    Dataset& novos =
        criar(dados, "VeiculosNovos", {"Chassi", "cCor", "xCor", "cMod", "vUnit", "vFrete"});
    for (const VeicNovosCollectionItem& veiculo : norm.veicNovos) {
        Linha(novos)
            .texto("Chassi", veiculo.chassi)
            .texto("cCor", veiculo.cCor)
            .texto("xCor", veiculo.xCor)
            .texto("cMod", veiculo.cMod)
            .valor("vUnit", veiculo.vUnit)
            .valor("vFrete", veiculo.vFrete);
    }
    Linha(criar(dados, "InfServico", {"xDescServ", "qCarga"}))
        .texto("xDescServ", norm.infServico.xDescServ)
        .valor("qCarga", norm.infServico.qCarga);
    // The states crossed are joined in document order: SP, MG and RJ print as "SP - MG - RJ".
    std::vector<std::string> estados;
    for (const InfPercursoCollectionItem& percurso : cte.ide.infPercurso) {
        estados.push_back(percurso.UFPer);
    }
    Linha(criar(dados, "Percurso", {"UFsPer"})).texto("UFsPer", juntar(estados, " - "));
}

void adicionarInformacoesAdicionais(DataSources& dados, const CTe& cte) {
    std::string observacoesContribuinte;
    // Each entry becomes "field : text;", so LACRE with 123 gives "LACRE : 123;". The semicolon
    // marks the end of an entry in the joined text, which then goes through dividirEmLinhas().
    for (const ObsContCollectionItem& obs : cte.compl_.ObsCont) {
        observacoesContribuinte += obs.xCampo + " : " + obs.xTexto + ";";
    }
    const Fluxo& fluxo = cte.compl_.fluxo;
    Linha(criar(dados, "InformacoesAdicionais",
                {"OBS", "infAdFisco", "ObsCont", "Fluxo_xOrig", "Fluxo_xDest", "Fluxo_xRota"}))
        .texto("OBS", observacoes(cte.compl_.xObs, cte.ide.tpEmis))
        .texto("infAdFisco", dividirEmLinhas(cte.imp.infAdFisco))
        .texto("ObsCont", dividirEmLinhas(observacoesContribuinte))
        .texto("Fluxo_xOrig", fluxo.xOrig)
        .texto("Fluxo_xDest", fluxo.xDest)
        .texto("Fluxo_xRota", fluxo.xRota);
    // An annulment shows the key of the CT-e it annuls. Other types take the key from the
    // complement group, which leaves the cell blank when that group is empty.
    const std::string& chave =
        cte.ide.tpCTe == TipoCTe::tcAnulacao ? cte.infCteAnu.chCTe : cte.infCteComp.chave;
    Linha(criar(dados, "AnuladoComple", {"Chave"})).texto("Chave", chave);
}

// The logo is printed from PNG, BMP or JPEG bytes; a setting that names no file holds the bytes
// itself. Any other kind is left out rather than failing the whole print (avisoLogo tells why).
std::string logoCarregado(const std::string& logo) {
    std::string bytes = logo;
    // The length test comes first so that a large block of image bytes is not looked up as a path.
    // A text that names no existing file stays in bytes and is judged as image data below.
    if (!logo.empty() && logo.size() < 4096 && platform::fileExists(logo)) {
        std::FILE* arquivo = std::fopen(platform::resolvePath(logo).c_str(), "rb");
        // Cleared as soon as the setting proves to be a file, so that if it cannot be opened the
        // result is empty and the path itself is not taken for image data.
        bytes.clear();
        if (arquivo != nullptr) {
            char bloco[65536];
            std::size_t lidos = 0;
            while ((lidos = std::fread(bloco, 1, sizeof bloco, arquivo)) > 0) {
                // Appended with an explicit length because image data contains zero bytes, which
                // would cut a C string short.
                bytes.append(bloco, lidos);
            }
            std::fclose(arquivo);
        }
    }
    return report::isSupportedImage(bytes) ? bytes : std::string();
}

// The compact two-copy DACTE prints each list as one column of lines.
constexpr std::size_t kDocumentosPorColunaCompacta = 6;

// Joins the items from de up to, but not including, ate with line breaks. The upper end is clipped
// to the list, so a range past it gives an empty text. Blank items keep their line, unlike in
// juntar(), so columns built from parallel lists stay level with each other.
std::string linhas(const std::vector<std::string>& valores, std::size_t de, std::size_t ate) {
    std::string texto;
    for (std::size_t i = de; i < std::min(ate, valores.size()); ++i) {
        texto += (i > de ? "\n" : "") + valores[i];
    }
    return texto;
}

// Gathers lists into multi-line cells of one row. It reads DadosNotasFiscais back from dados and
// dereferences the result of find() directly, so adicionarDocumentos() must have run before it.
void adicionarCompacto(DataSources& dados, const CTe& cte, const ParametrosDACTE& parametros) {
    const Dataset& notas = *dados.find("DadosNotasFiscais");
    std::vector<std::string> tipos, numeros, chaves;
    for (std::size_t i = 0; i < notas.rowCount(); ++i) {
        // A cell that was not set, or that holds something other than text, reads as an empty
        // string. That is how a paper invoice, whose row has no key, is recognised below.
        const auto texto = [&](std::string_view campo) {
            const auto* valor = std::get_if<std::string>(&notas.value(i, campo));
            return valor == nullptr ? std::string() : *valor;
        };
        tipos.push_back(texto("tpDoc"));
        numeros.push_back(texto("NotaFiscal"));
        const std::string chave = texto("ChaveAcesso");
        // Documents without an access key show the sender's number in the key column, so their
        // line is not blank.
        chaves.push_back(chave.empty() ? texto("CNPJCPF") : chave);
    }
    std::vector<std::string> nomes, valores;
    for (const CompCollectionItem& comp : cte.vPrest.Comp) {
        if (nomes.size() == kMaximoComponentes) {
            break;
        }
        nomes.push_back(comp.xNome);
        // A component equal to the default Currency prints no amount, but a blank entry is still
        // pushed; otherwise the amounts after it would move up beside the wrong names.
        valores.push_back(comp.vComp == Currency() ? "" : formatarValor(comp.vComp.toDouble()));
    }
    std::vector<std::string> motoristas, tiposVeiculo, placas;
    for (const MotoCollectionItem& motorista : cte.infCTeNorm.rodo.moto) {
        motoristas.push_back(motorista.xNome);
    }
    for (const VeicCollectionItem& veiculo : cte.infCTeNorm.rodo.veic) {
        // Type and plate are pushed in pairs, so the same line number in both cells refers to the
        // same vehicle.
        tiposVeiculo.push_back(veiculo.tpVeic == TipoVeiculo::tvTracao ? "Tração" : "Reboque");
        placas.push_back(veiculo.placa);
    }
    std::vector<std::string> quantidades;
    for (const InfQCollectionItem& q : cte.infCTeNorm.infCarga.infQ) {
        quantidades.push_back(q.tpMed + ": " +
                              platform::formatFloat("#,##0.0000", q.qCarga.toDouble()) + " " +
                              textoUnidadeMedida(q.cUnid));
    }
    // The taxes box has two lines left for the IBS/CBS, which carry their labels so that a
    // document without them leaves the lines blank.
    const IBSCBS& reforma = cte.imp.IBSCBS;
    const bool comIBSCBS = temIBSCBS(cte);
    // With n at 6, the first column takes documents 1 to 6 and the second 7 to 12; later ones are
    // not written here. excessoCompacto() reports the overflow from the same constant.
    constexpr std::size_t n = kDocumentosPorColunaCompacta;
    // Used as an upper limit that linhas() clips to the real size, so it means the whole list.
    constexpr std::size_t todos = std::numeric_limits<std::size_t>::max();
    Linha(criar(dados, "DACTECompacto",
                {"DocTipos1", "DocNumeros1", "DocChaves1", "DocTipos2", "DocNumeros2", "DocChaves2",
                 "ComponentesNomes", "ComponentesValores", "Motoristas", "VeiculosTipos",
                 "VeiculosPlacas", "Quantidades", "IBSCBS", "TotalDocumento"}))
        .texto("DocTipos1", linhas(tipos, 0, n))
        .texto("DocNumeros1", linhas(numeros, 0, n))
        .texto("DocChaves1", linhas(chaves, 0, n))
        .texto("DocTipos2", linhas(tipos, n, 2 * n))
        .texto("DocNumeros2", linhas(numeros, n, 2 * n))
        .texto("DocChaves2", linhas(chaves, n, 2 * n))
        .texto("ComponentesNomes", linhas(nomes, 0, todos))
        .texto("ComponentesValores", linhas(valores, 0, todos))
        .texto("Motoristas", linhas(motoristas, 0, todos))
        .texto("VeiculosTipos", linhas(tiposVeiculo, 0, todos))
        .texto("VeiculosPlacas", linhas(placas, 0, todos))
        .texto("Quantidades", linhas(quantidades, 0, todos))
        .texto("IBSCBS",
               comIBSCBS ? fmt::format("IBS/CBS {} / {}   IBS: {}   CBS: {}", reforma.CST,
                                       reforma.cClassTrib, formatarValor(reforma.vIBS.toDouble()),
                                       formatarValor(reforma.vCBS.toDouble()))
                         : "")
        .texto("TotalDocumento",
               comIBSCBS ? "VALOR TOTAL DO DOCUMENTO: " + formatarValor(cte.imp.vTotDFe.toDouble())
                         : "");
    // Two copies on the sheet, one when a user is named.
    Dataset& vias = criar(dados, "Vias", {"Via"});
    for (int via = 1; via <= (parametros.Usuario.empty() ? 2 : 1); ++via) {
        Linha(vias).numero("Via", via);
    }
}

// Brings together what decides the watermark and the protocol box: the protocol and cancellation
// stated by the caller, and the answer stored in the document itself. Both are passed on side by
// side, with no choice made between them here.
SituacaoDocumento situacao(const CTe& cte, const ParametrosDACTE& parametros) {
    SituacaoDocumento s;
    s.modelo = cte.ide.modelo;
    s.tpAmb = cte.ide.tpAmb;
    s.tpEmis = cte.ide.tpEmis;
    s.protocoloInformado = parametros.ProtocoloCTE;
    s.canceladaInformada = parametros.CTeCancelada;
    s.nProt = cte.procCTe.nProt;
    s.dhRecbto = cte.procCTe.dhRecbto;
    s.cStat = cte.procCTe.cStat;
    // Tested after tpEmis and cStat are set, since it depends on both. The contingency key is
    // generated only when it will be used; otherwise the field keeps its initial value.
    if (usaChaveContingencia(s.tpEmis, s.cStat)) {
        s.chaveContingencia =
            cte::xml::GerarChaveContingencia(cte::xml::DadosChaveContingenciaDoCTe(cte));
    }
    return s;
}

// The taker's name comes from tomador(), so the stub shows the same party as the taker box,
// whichever group of the document it was found in.
std::string resumoCanhoto(const CTe& cte) {
    return fmt::format("EMIT: {} - EMISSÃO: {}  - TOMADOR: {} - VALOR A RECEBER: R$ {}",
                       cte.emit.xNome, platform::dateToStr(cte.ide.dhEmi), tomador(cte).xNome,
                       formatarValor(cte.vPrest.vRec.toDouble()));
}

// documentosPrimeiraPagina is the first page's capacity after any reduction for the IBS/CBS box,
// not the number of documents in this CT-e.
void adicionarParametros(DataSources& dados, const CTe& cte, const ParametrosDACTE& parametros,
                         int documentosPrimeiraPagina) {
    const SituacaoDocumento s = situacao(cte, parametros);
    const QuadroProtocolo quadro = quadroProtocolo(s);
    // Imagem holds the logo setting as configured, while LogoCarregado holds image bytes or
    // nothing. An empty Sistema falls back to the standard credit, and the fax brings its own " -
    // FAX " prefix so that no label is left when there is none.
    Linha(criar(dados, "Parametros",
                {"ResumoCanhoto",
                 "Mensagem0",
                 "Versao",
                 "Imagem",
                 "Sistema",
                 "Usuario",
                 "Fax",
                 "Site",
                 "Email",
                 "Desconto",
                 "ChaveAcesso_Descricao",
                 "Contingencia_ID",
                 "Contingencia_Descricao",
                 "Contingencia_Valor",
                 "PrintCanhoto",
                 "LinhasPorPagina",
                 "LogoCarregado",
                 "SiteEmail",
                 "Contingencia_Barras",
                 "AvisoHomologacao"}))
        .texto("ResumoCanhoto", parametros.ExibirResumoCanhoto ? resumoCanhoto(cte) : "")
        .texto("Mensagem0", marcaDagua(s))
        .texto("Versao", versaoDocumento(cte))
        .texto("Imagem", parametros.Logo)
        .texto("Sistema", parametros.Sistema.empty() ? kCreditoPadrao : parametros.Sistema)
        .texto("Usuario", parametros.Usuario)
        .texto("Fax", parametros.Fax.empty() ? "" : " - FAX " + parametros.Fax)
        .texto("Site", parametros.Site)
        .texto("Email", parametros.Email)
        .texto("Desconto", parametros.ImprimirDescPorc ? "DESC %" : "V.DESC.")
        .texto("ChaveAcesso_Descricao", "CHAVE DE ACESSO")
        .texto("Contingencia_ID", quadro.id)
        .texto("Contingencia_Descricao", quadro.descricao)
        .texto("Contingencia_Valor", quadro.valor)
        .texto("PrintCanhoto", parametros.PosCanhoto == PosicaoCanhoto::Rodape ? "1" : "0")
        .numero("LinhasPorPagina", documentosPrimeiraPagina)
        .texto("LogoCarregado", logoCarregado(parametros.Logo))
        .texto("SiteEmail", juntar({parametros.Site, parametros.Email}, " / "))
        // The additional barcode belongs to the security form alone.
        .texto("Contingencia_Barras", contingenciaEmPapel(s.tpEmis) ? quadro.id : "")
        // A 4.00 test document says so where the consultation address goes.
        .texto("AvisoHomologacao", leiaute400(cte) && s.tpAmb == TipoAmbiente::taHomologacao
                                       ? "EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL"
                                       : "");
}

}  // namespace

// Measures the document against the boxes of the compact layout before anything is printed.
// Returns nothing when it all fits, else one phrase naming each excess, for the caller to show. It
// changes nothing and cuts nothing.
std::optional<std::string> excessoCompacto(const CTe& cte) {
    // What the boxes of the compact layout hold, in lines (documents in two columns).
    constexpr std::size_t kDocumentos = 2 * kDocumentosPorColunaCompacta;
    // Lower than kMaximoComponentes: with 9 to 17 components, adicionarCompacto() still writes
    // them all, and this check is what reports that they exceed the box.
    constexpr std::size_t kComponentes = 8;
    constexpr std::size_t kPessoasOuVeiculos = 3;
    constexpr std::size_t kCaracteresObservacao = 400;
    const InfDoc& doc = cte.infCTeNorm.infDoc;
    const std::size_t documentos = doc.infNF.Count() + doc.infNFe.Count() + doc.infOutros.Count();
    std::size_t observacao = cte.compl_.xObs.size() + cte.imp.infAdFisco.size();
    for (const ObsContCollectionItem& obs : cte.compl_.ObsCont) {
        // The extra 1 allows for one separator per entry; a 5-long field name with a 10-long text
        // counts as 16.
        observacao += obs.xCampo.size() + obs.xTexto.size() + 1;
    }
    std::vector<std::string> excessos;
    if (documentos > kDocumentos) {
        excessos.push_back(fmt::format("{} documentos (cabem {})", documentos, kDocumentos));
    }
    if (cte.vPrest.Comp.Count() > kComponentes) {
        excessos.push_back(
            fmt::format("{} componentes (cabem {})", cte.vPrest.Comp.Count(), kComponentes));
    }
    // Drivers and vehicles are separate lists with the same limit. Either one exceeding it gives
    // this single message, so it appears once even when both do.
    if (cte.infCTeNorm.rodo.moto.Count() > kPessoasOuVeiculos ||
        cte.infCTeNorm.rodo.veic.Count() > kPessoasOuVeiculos) {
        excessos.push_back(fmt::format("mais de {} motoristas ou veículos", kPessoasOuVeiculos));
    }
    if (observacao > kCaracteresObservacao) {
        excessos.push_back(fmt::format("observações de {} caracteres (cabem {})", observacao,
                                       kCaracteresObservacao));
    }
    if (excessos.empty()) {
        return std::nullopt;
    }
    std::string texto = excessos.front();
    for (std::size_t i = 1; i < excessos.size(); ++i) {
        // Commas separate the items and " e " comes before the last: three excesses read "A, B e
        // C", two read "A e B".
        texto += (i + 1 == excessos.size() ? " e " : ", ") + excessos[i];
    }
    return texto;
}

// Gives the user the reason for a missing logo and never stops the print. An empty setting is a
// valid choice and brings no warning.
std::optional<std::string> avisoLogo(const std::string& logo) {
    if (logo.empty()) {
        return std::nullopt;
    }
    // A short text without zero bytes is treated as a path, anything else as the image itself. Raw
    // bytes are then named "da configuração", which keeps binary data out of the message.
    const bool arquivo = logo.size() < 4096 && logo.find('\0') == std::string::npos;
    const std::string nome = arquivo ? logo : std::string("da configuração");
    if (arquivo && !platform::fileExists(logo)) {
        return fmt::format("O logotipo \"{}\" não foi encontrado; o DACTE sai sem ele.", nome);
    }
    try {
        // The decoded image is discarded; what counts is whether decoding throws. This goes
        // further than the format check in logoCarregado(), as it actually reads the picture.
        report::decodeImage(logoCarregado(logo), nome);
    } catch (const report::ReportError&) {
        return fmt::format(
            "O logotipo \"{}\" não é uma imagem PNG, BMP ou JPEG legível; o DACTE sai sem ele.",
            nome);
    }
    return std::nullopt;
}

// The key in the document's Id takes precedence. Only when the Id yields no characters, as in a
// CT-e not yet written, is the key put together from the identification fields and the emitter's
// CNPJ.
std::string chaveDeAcesso(const CTe& cte) {
    std::string chave = cte::xml::CaracteresDaChave(cte.infCTe.Id);
    if (chave.empty()) {
        cte::xml::DadosChaveAcesso dados;
        dados.cUF = cte.ide.cUF;
        dados.dhEmi = cte.ide.dhEmi;
        dados.CNPJ = cte.emit.CNPJ;
        dados.modelo = cte.ide.modelo;
        dados.serie = cte.ide.serie;
        dados.nCT = cte.ide.nCT;
        // The key needs the emission type's numeric code, so the enumeration is turned into its
        // code text and then into a number, instead of casting its internal value.
        dados.tpEmis = inteiro(enumToCode(cte.ide.tpEmis));
        dados.cCT = cte.ide.cCT;
        chave = cte::xml::MontarChaveAcesso(dados);
    }
    return chave;
}

// Collects the data for the templates in one pass. Two steps depend on earlier ones: the
// first-page limit needs the lines and the count of earlier documents, and the compact data reads
// rows that adicionarDocumentos() has written.
DataSources dadosDACTE(const CTe& cte, const ParametrosDACTE& parametros,
                       platform::TDateTime impressao) {
    DataSources dados;
    // Worked out once and passed on, so the printed key and a QR code built here cannot differ.
    const std::string chave = chaveDeAcesso(cte);
    adicionarIdentificacao(dados, cte, chave);
    adicionarParte(dados, "Emitente", emitente(cte.emit));
    adicionarParte(dados, "Remetente", remetente(cte));
    adicionarParte(dados, "Expedidor", participante(cte.exped, cte.exped.enderExped));
    adicionarParte(dados, "Recebedor", participante(cte.receb, cte.receb.enderReceb));
    adicionarDestinatario(dados, destinatario(cte));
    adicionarTomador(dados, tomador(cte));

    // Inside this function the name hides the helper linhas(), which therefore cannot be called
    // from here.
    const std::vector<std::string> linhas = adicionarDocumentos(dados, cte);
    const int anteriores = adicionarDocumentosAnteriores(dados, cte);
    // The IBS/CBS box takes the room of four lines of documents.
    constexpr int kDocumentosNoLugarDoIBSCBS = 8;
    // Eight documents are four lines of two. A capacity of 20 becomes 12 with the IBS/CBS box. A
    // capacity of 6 would become -2, and max() holds it at 0; a negative number cast to size_t
    // below would turn into a huge one and put the whole list on the first page.
    const int maximo = std::max(0, maximoDocumentosPrimeiraPagina(cte.ide.modal, cte.ide.tpCTe,
                                                                  cte.ide.tpServ, anteriores) -
                                       (temIBSCBS(cte) ? kDocumentosNoLugarDoIBSCBS : 0));
    const std::size_t primeiraPagina = std::min(linhas.size(), static_cast<std::size_t>(maximo));
    // An intermediary service lists one document and no continuation.
    const std::size_t total = cte.ide.tpServ == TipoServico::tsIntermediario
                                  ? std::min<std::size_t>(1, linhas.size())
                                  : linhas.size();
    // Both calls use the same dividing point, so no document is lost or repeated. With 15
    // documents and room for 12, the first page gets six full rows and the continuation two, the
    // last with only its left side filled.
    adicionarLinhasDuplas(dados, "DocumentosPrimeiraPagina", linhas, 0,
                          std::min(primeiraPagina, total));
    adicionarLinhasDuplas(dados, "DocumentosContinuacao", linhas, std::min(primeiraPagina, total),
                          total);

    adicionarCarga(dados, cte);
    adicionarComponentes(dados, cte);
    adicionarImposto(dados, cte);
    adicionarIBSCBS(dados, cte);
    adicionarSeguro(dados, cte);
    adicionarRodoviario(dados, cte);
    adicionarOutrosModais(dados, cte);
    adicionarInformacoesAdicionais(dados, cte);
    // Receives the reduced limit, not the number of lines actually placed, so LinhasPorPagina
    // agrees with the division made above.
    adicionarParametros(dados, cte, parametros, maximo);
    adicionarCompacto(dados, cte, parametros);
    dados.add(datasetEventos());
    dados.add(datasetInutilizacao());
    // The print time comes from the caller and not from the clock, so the same input gives the
    // same data.
    dados.setVariable("DataImpressao", DateValue{impressao});
    return dados;
}

}  // namespace dacte
