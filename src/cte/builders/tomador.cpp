// Picks and fills the taker of a model 57 CT-e from the bill's FAT_CONS and party flags.
#include "cte/builders/tomador.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/colunas_parte.h"
#include "cte/builders/email_documento.h"
#include "cte/builders/municipio_cep.h"
#include "cte/builders/variante_construcao.h"
#include "platform/texto_campo.h"

#include <optional>

namespace cte::builders {

namespace {

using model::Tomador;

// Ties a FAT_CONS letter to the taker's role and to the column holding that party's contributor
// flag.
struct PapelTomador {
    char letra;
    Tomador toma;
    const char* flagContribuinte;
};

// The flag columns follow no single pattern (CONT_EXE, CONT_DEST), so they are listed here rather
// than built from the letter.
constexpr PapelTomador kPapeis[] = {
    {'R', Tomador::tmRemetente, "CONT_REM"}, {'C', Tomador::tmExpedidor, "CONT_EXE"},
    {'P', Tomador::tmRecebedor, "CONT_REC"}, {'D', Tomador::tmDestinatario, "CONT_DEST"},
    {'O', Tomador::tmOutros, "CONT_OUT"},
};

// Only the first character counts and case matters: "R" finds the sender, "r" and an empty text
// find nothing. The pointer refers to the constant table, so it stays valid.
const PapelTomador* papelDe(std::string_view fatCons) {
    for (const PapelTomador& papel : kPapeis) {
        if (!fatCons.empty() && fatCons.front() == papel.letra) {
            return &papel;
        }
    }
    return nullptr;
}

// Describes a taker who is none of the four parties, from the "OUT" columns. The caller has
// already checked that COD_OUT is filled.
void preencherOutroTomador(ContextoConstrucao& contexto, model::Toma4& toma4) {
    const ColunasParte outro(contexto.linha, "OUT");
    outro.validar(contexto, "OUTROS TOMADOR DE SERVIÇO - ");
    toma4.toma = Tomador::tmOutros;
    toma4.CNPJCPF = outro("CNPJ_CPF");
    toma4.IE = retirarSeparadores(outro("INSEST"));
    toma4.xNome = outro("NOME");
    toma4.xFant = outro("FANT");
    toma4.fone = platform::trim(outro("FONE"));
    toma4.email = emailDoDocumento(outro("EMAIL"));
    // Replaces the whole address, so the municipality code is set only afterwards, by one of the
    // three branches below.
    toma4.enderToma = outro.endereco(contexto);

    const std::string cep = outro("CEP");
    if (cepDoExterior(cep)) {
        toma4.enderToma.cMun = kCodigoMunicipioExterior;
    } else if (const auto municipio = municipioDoCep(contexto.banco, cep)) {
        toma4.enderToma.cMun = municipio->codigo;
    } else {
        // Warned, not abandoned: the message alone keeps the CT-e from being sent.
        toma4.enderToma.cMun = 0;
        // Execution continues after this message, so the rest of the document is still built with
        // a municipality code of 0.
        definirUltimaMensagem(
            contexto, tituloAviso(33),
            textoMunicipioNaoEncontrado(varianteDe(contexto).avisoParte,
                                        "Outros Tomador de Serviço", outro.codigoENome(), cep));
    }
}

}  // namespace

// The flag is compared whole and untrimmed, so blank, "9" or "S " all give the non-contributor
// status.
model::IndIEDest indicadorIE(std::string_view flag) {
    if (flag == "S" || flag == "1") {
        return model::IndIEDest::inContribuinte;
    }
    if (flag == "N" || flag == "2") {
        return model::IndIEDest::inIsento;
    }
    return model::IndIEDest::inNaoContribuinte;
}

// Works out the role once and uses it for both toma03 and indIEToma. Problems are added to
// UltimaMensagem and the build goes on.
void preencherTomador(ContextoConstrucao& contexto, model::Ide& ide) {
    const db::ResultSet& linha = contexto.linha;
    const std::string fatCons = textoCampo(linha, "FAT_CONS");
    const PapelTomador* papel = papelDe(fatCons);
    // A blank or unknown letter leaves toma03 as it was.
    if (papel != nullptr) {
        ide.toma03.Toma = papel->toma;
    }
    if (emBranco(fatCons)) {
        // The document cannot name its taker: reported like a party problem, so it is not sent.
        contexto.UltimaMensagem.append(
            "<TOMADOR> : código do tomador (FAT_CONS) não informado\r\n");
    }
    // Without a role there is no flag column to read, so the taker counts as a non-contributor.
    ide.indIEToma = papel != nullptr ? indicadorIE(textoCampo(linha, papel->flagContribuinte))
                                     : model::IndIEDest::inNaoContribuinte;
    // Only this taker needs toma4, because the other roles point to a party described elsewhere in
    // the document. toma03 and indIEToma have already been set for it above.
    if (fatCons == "O") {
        if (emBranco(textoCampo(linha, "COD_OUT"))) {
            // Without its registration the document would name a taker it cannot describe.
            contexto.UltimaMensagem.append(
                "<TOMADOR> : código do outro tomador (COD_OUT) não informado\r\n");
        } else {
            preencherOutroTomador(contexto, ide.toma4);
        }
    }
}

}  // namespace cte::builders
