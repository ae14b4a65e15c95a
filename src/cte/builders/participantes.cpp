// Fills the emitter and parties of a model 57 CT-e and where its service starts and ends.
#include "cte/builders/participantes.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/colunas_parte.h"
#include "cte/builders/complemento.h"
#include "cte/builders/email_documento.h"
#include "cte/builders/municipio_cep.h"
#include "cte/builders/variante_construcao.h"
#include "cte/xml/digits.h"
#include "platform/texto_campo.h"

namespace cte::builders {

namespace {

// Common exit for parties whose postal code SICEP does not know, worded by the build variant.
// Being [[noreturn]], it lets municipioOuExterior read the optional after its check without a
// further branch.
[[noreturn]] void abandonarSemMunicipio(ContextoConstrucao& contexto, std::string_view rotulo,
                                        const ColunasParte& parte) {
    avisarEAbandonar(contexto, tituloAviso(33),
                     textoMunicipioNaoEncontrado(varianteDe(contexto).avisoParte, rotulo,
                                                 parte.codigoENome(), parte("CEP")));
}

// Shipper and receiver: always the SICEP municipality, or abandon.
int municipioObrigatorio(ContextoConstrucao& contexto, std::string_view rotulo,
                         const ColunasParte& parte) {
    // Unlike municipioOuExterior, no test for the "99999" mark is made here: such a code is looked
    // up like any other, and without a SICEP row the build is abandoned.
    const auto municipio = municipioDoCep(contexto.banco, parte("CEP"));
    if (municipio) {
        return municipio->codigo;
    }
    // A variant may hold no wording for these two parties. The short text used then names only the
    // role, without the party's code, name or postal code.
    const auto& forma = varianteDe(contexto).avisoExpedidorRecebedor;
    avisarEAbandonar(
        contexto, tituloAviso(33),
        forma ? textoMunicipioNaoEncontrado(*forma, rotulo, parte.codigoENome(), parte("CEP"))
              : "Código do município do " + std::string(rotulo) + " não encontrado!");
}

// A postal code of the bill that, when given and different from the party's, replaces the
// party's municipality: CEP_ORIG for the start, CEP_DEST for the end.
std::optional<Municipio> municipioSubstituto(ContextoConstrucao& contexto,
                                             std::string_view cepParte,
                                             std::string_view colunaCep) {
    // Variants without this option keep the party's own municipality, and no query is made.
    if (!varianteDe(contexto).inicioFimPeloCep) {
        return std::nullopt;
    }
    const std::string cep = textoCampo(contexto.linha, colunaCep);
    const std::string aparado = platform::trim(cep);
    // The comparison uses the code as read, while the blank and "-" tests use the trimmed copy.
    // With a party at "01310100", a bill code of "20040002" goes on to the lookup; "01310100",
    // spaces or "-" give nothing.
    if (cep == cepParte || aparado.empty() || aparado == "-") {
        return std::nullopt;
    }
    // A code SICEP does not know also gives nothing, so the callers silently keep the party's
    // municipality instead of abandoning.
    return municipioDoCep(contexto.banco, cep);
}

// Builds a collection or delivery point from the columns of the given party. validar is not called
// here, so blank fields add no line to the message, but an unknown postal code still abandons the
// build under `rotulo`.
model::Local local(ContextoConstrucao& contexto, std::string_view rotulo,
                   const ColunasParte& parte) {
    model::Local local;
    local.CNPJCPF = parte("CNPJ_CPF");
    local.xNome = parte("NOME");
    local.xLgr = parte("END");
    local.nro = parte("NO");
    local.xCpl = parte("COMPL");
    local.xBairro = parte("BAIRRO");
    local.cMun = municipioOuExterior(contexto, rotulo, parte);
    local.xMun = parte("CIDADE");
    local.UF = parte("UF");
    return local;
}

// A separate delivery point exists only when its client code is filled, is not "0" and differs
// from the recipient's. Both codes are trimmed first: with COD_DES "123", a CODCLI_ENT of "123 "
// is the recipient again and "456" is another place.
bool temLocalEntrega(const db::ResultSet& linha) {
    const std::string entrega = platform::trim(textoCampo(linha, "CODCLI_ENT"));
    return !entrega.empty() && entrega != platform::trim(textoCampo(linha, "COD_DES")) &&
           entrega != "0";
}

// Fills the sender and, from its address or CEP_ORIG, the start of the service. The municipality
// is resolved before ide is written, because ide copies it from rem.
void preencherRemetente(ContextoConstrucao& contexto, model::CTe& cte) {
    const ColunasParte remetente(contexto.linha, "REM");
    remetente.validar(contexto, "REMETENTE");
    model::Rem& rem = cte.rem;
    rem.CNPJCPF = remetente("CNPJ_CPF");
    rem.IE = retirarSeparadores(remetente("INSEST"));
    rem.xNome = nomeParaAmbiente(contexto, remetente("NOME"));
    rem.xFant = remetente("FANT");
    rem.fone = platform::trim(remetente("FONE"));
    // This assigns the whole address, so cMun has to be set after it; in the reverse order the
    // municipality would be overwritten.
    rem.enderReme = remetente.endereco(contexto);
    // The origin city stays the sender's even when CEP_ORIG moves the start of the service
    // elsewhere.
    cte.compl_.origCalc = remetente("CIDADE");
    rem.enderReme.cMun = municipioOuExterior(contexto, "REMETENTE", remetente);

    model::Ide& ide = cte.ide;
    // Code, name and state are taken from one source, either the substitute's SICEP row or the
    // sender's address, so the three agree. The address in rem itself does not change.
    if (const auto origem = municipioSubstituto(contexto, remetente("CEP"), "CEP_ORIG")) {
        ide.cMunIni = origem->codigo;
        ide.xMunIni = origem->nome;
        ide.UFIni = origem->uf;
    } else {
        ide.cMunIni = rem.enderReme.cMun;
        ide.xMunIni = rem.enderReme.xMun;
        ide.UFIni = rem.enderReme.UF;
    }
    if (temLocalColeta(contexto.linha)) {
        rem.locColeta = local(contexto, "COLETADOR", ColunasParte(contexto.linha, "COL"));
    }
}

// Fills the shipper, whose name is written as stored in homologation too, unlike the sender's and
// the recipient's.
void preencherExpedidor(ContextoConstrucao& contexto, model::CTe& cte) {
    const ColunasParte expedidor(contexto.linha, "EXP");
    expedidor.validar(contexto, "EXPEDIDOR - ");
    model::Exped& exped = cte.exped;
    exped.CNPJCPF = expedidor("CNPJ_CPF");
    exped.IE = retirarSeparadores(expedidor("INSEST"));
    exped.xNome = expedidor("NOME");
    exped.fone = platform::trim(expedidor("FONE"));
    exped.enderExped = expedidor.endereco(contexto);
    exped.email = emailDoDocumento(expedidor("EMAIL"));
    exped.enderExped.cMun = municipioObrigatorio(contexto, "EXPEDIDOR", expedidor);
    // The shipper marks the start only when the bill has no sender. preencherParticipantes tests
    // the same column before calling preencherRemetente, so the two never both write the start.
    // CEP_ORIG is not consulted on this path.
    if (emBranco(textoCampo(contexto.linha, "COD_REM"))) {
        cte.ide.cMunIni = exped.enderExped.cMun;
        cte.ide.xMunIni = exped.enderExped.xMun;
        cte.ide.UFIni = exped.enderExped.UF;
        cte.compl_.origCalc = exped.enderExped.xMun;
    }
}

// Takes only receb because the receiver has no say in the end of the service, which
// preencherDestinatario sets.
void preencherRecebedor(ContextoConstrucao& contexto, model::Receb& receb) {
    const ColunasParte recebedor(contexto.linha, "REC");
    recebedor.validar(contexto, "RECEBEDOR - ");
    receb.xNome = recebedor("NOME");
    receb.enderReceb = recebedor.endereco(contexto);
    receb.fone = platform::trim(recebedor("FONE"));
    receb.CNPJCPF = recebedor("CNPJ_CPF");
    receb.IE = retirarSeparadores(recebedor("INSEST"));
    receb.enderReceb.cMun = municipioObrigatorio(contexto, "RECEBEDOR", recebedor);
}

// Fills the recipient and the end of the service. Blank fields are only reported by validar,
// whereas an unknown postal code abandons the build.
void preencherDestinatario(ContextoConstrucao& contexto, model::CTe& cte) {
    const ColunasParte destinatario(contexto.linha, "DES");
    destinatario.validar(contexto, "DESTINATÁRIO");
    model::Dest& dest = cte.dest;
    dest.CNPJCPF = destinatario("CNPJ_CPF");
    dest.IE = retirarSeparadores(destinatario("INSEST"));
    dest.xNome = nomeParaAmbiente(contexto, destinatario("NOME"));
    dest.fone = platform::trim(destinatario("FONE"));
    dest.enderDest = destinatario.endereco(contexto);
    dest.email = emailDoDocumento(destinatario("EMAIL"));
    cte.compl_.destCalc = destinatario("CIDADE");
    dest.enderDest.cMun = municipioOuExterior(contexto, "DESTINATÁRIO", destinatario);

    model::Ide& ide = cte.ide;
    // The recipient's own place is written first as the default. For an address abroad the code is
    // 9999999, while the name and state still come from the recipient's columns.
    ide.cMunFim = dest.enderDest.cMun;
    ide.xMunFim = destinatario("CIDADE");
    ide.UFFim = destinatario("UF");
    // When CEP_DEST gives a municipality, all three fields are replaced together, so no mix of two
    // places remains. dest keeps its own address.
    if (const auto fim = municipioSubstituto(contexto, destinatario("CEP"), "CEP_DEST")) {
        ide.cMunFim = fim->codigo;
        ide.xMunFim = fim->nome;
        ide.UFFim = fim->uf;
    }
    if (temLocalEntrega(contexto.linha)) {
        dest.locEnt = local(contexto, "CLIENTE ENTREGA", ColunasParte(contexto.linha, "ENT"));
    }
}

}  // namespace

// Every environment other than homologation passes the name through. It is taken by value so that
// it can be moved out without another copy.
std::string nomeParaAmbiente(const ContextoConstrucao& contexto, std::string nome) {
    return contexto.componente.ambiente == model::TipoAmbiente::taHomologacao ? kNomeHomologacao
                                                                              : std::move(nome);
}

int municipioOuExterior(ContextoConstrucao& contexto, std::string_view rotulo,
                        const ColunasParte& parte) {
    const std::string cep = parte("CEP");
    // The mark is tested before the query, so an address abroad never reaches SICEP: "99999000"
    // returns 9999999 at once. An empty code is not the mark and goes to the lookup.
    if (cepDoExterior(cep)) {
        return kCodigoMunicipioExterior;
    }
    const auto municipio = municipioDoCep(contexto.banco, cep);
    if (!municipio) {
        abandonarSemMunicipio(contexto, rotulo, parte);
    }
    return municipio->codigo;
}

// The emitter's data is kept as stored; its fixed-width fields lose their padding here.
void preencherEmitente(ContextoConstrucao& contexto, model::Emit& emit) {
    const DadosEmpresa& empresa = contexto.empresa;
    emit.CNPJ = semBrancosFinais(empresa.CGC);
    emit.IE = retirarSeparadores(platform::trim(empresa.INSEST));
    emit.xNome = semBrancosFinais(empresa.EMPRESA);
    // With any other setting xFant is left as it was.
    if (contexto.ExibirNomeFantasiaDacte == "S") {
        emit.xFant = semBrancosFinais(empresa.N_FANTASIA);
    }
    model::EnderEmit& endereco = emit.enderEmit;
    endereco.xLgr = semBrancosFinais(empresa.ENDERECO);
    endereco.nro = semBrancosFinais(empresa.NUMERO);
    endereco.xCpl = semBrancosFinais(empresa.COMPL);
    endereco.xBairro = semBrancosFinais(empresa.BAIRRO);
    // The model holds this postal code as a number, so separators are dropped first and leading
    // zeros are not kept: "01310-100" becomes 1310100.
    endereco.CEP = inteiroObrigatorio(xml::SomenteDigitos(empresa.CEP), "CEP do emitente");
    endereco.UF = semBrancosFinais(empresa.UF);
    endereco.xMun = semBrancosFinais(empresa.CIDADE);
    endereco.fone = semBrancosFinais(empresa.TELEFONE);
    // The lookup uses the stored text, not the number above, which may have lost its leading zero.
    // There is no case for abroad: an emitter without a SICEP row abandons the build.
    const auto municipio = municipioDoCep(contexto.banco, empresa.CEP);
    if (!municipio) {
        avisarEAbandonar(contexto, tituloAviso(33),
                         textoMunicipioNaoEncontrado(varianteDe(contexto).avisoEmitente, "EMITENTE",
                                                     semBrancosFinais(empresa.EMPRESA),
                                                     semBrancosFinais(empresa.CEP)));
    }
    endereco.cMun = municipio->codigo;
}

// A party with a blank code is skipped and its part of the model stays untouched. The order also
// fixes the order in which blank fields are reported.
void preencherParticipantes(ContextoConstrucao& contexto, model::CTe& cte) {
    const db::ResultSet& linha = contexto.linha;
    if (!emBranco(textoCampo(linha, "COD_REM"))) {
        preencherRemetente(contexto, cte);
    }
    if (!emBranco(textoCampo(linha, "COD_EXP"))) {
        preencherExpedidor(contexto, cte);
    }
    if (!emBranco(textoCampo(linha, "COD_REC"))) {
        preencherRecebedor(contexto, cte.receb);
    }
    // The recipient has no such test: it is filled for every bill, since the end of the service
    // depends on it.
    preencherDestinatario(contexto, cte);
}

}  // namespace cte::builders
