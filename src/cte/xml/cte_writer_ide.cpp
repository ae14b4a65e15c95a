// Writes the identification group and the taker of a model 57 CT-e.
#include <fmt/format.h>

#include "cte/model/enum_codes.h"
#include "cte/xml/codigo_municipio.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/state_codes.h"
#include "cte/xml/xml_text.h"

// The identification group and the taker of model 57.

namespace cte::xml {

namespace {

// Codes go out as text, not as numbers, so that one with a leading zero, such as "01", keeps both
// characters.
template <typename Enum>
std::string codigo(Enum membro) {
    return std::string(model::enumToCode(membro));
}

}  // namespace

// Serves the three places of ide: the suffix "Env" gives the tags cMunEnv, xMunEnv and UFEnv, and
// "Ini" and "Fim" work alike. When not obrigatorio, the fields get zero as their occurrences and
// the code and state are not checked, since they may be missing.
void CTeW::gerarMunicipioIde(std::string_view sufixo, int cMun, const std::string& xMun,
                             const std::string& UF, bool obrigatorio) {
    const std::string tagMunicipio = fmt::format("cMun{}", sufixo);
    const std::string tagUF = fmt::format("UF{}", sufixo);
    const int ocorrencias = obrigatorio ? 1 : 0;
    // Abroad, name and state follow the code as the parties' addresses do, whatever the
    // foreign city the bill names.
    const bool exterior = cMun == kMunicipioExterior;
    campo(TipoCampo::tcInt, tagMunicipio, 7, 7, ocorrencias, cMun, "Código do Município");
    if (obrigatorio) {
        conferirMunicipio(tagMunicipio, cMun);
    }
    campo(TipoCampo::tcStr, fmt::format("xMun{}", sufixo), 2, 60, ocorrencias,
          exterior ? std::string("EXTERIOR") : xMun, "Nome do Município");
    // The state check below gets this same value, so for a place abroad it judges the "EX" that
    // was written and not the state held by the document.
    const std::string uf = exterior ? std::string("EX") : UF;
    campo(TipoCampo::tcStr, tagUF, 2, 2, ocorrencias, uf, "Sigla da UF");
    if (obrigatorio) {
        conferirUF(tagUF, uf);
    }
}

// Fields follow the order of the layout, with model and version deciding which ones appear. Needs
// gerarChave to have run, since cCT and cDV are taken from the key.
void CTeW::gerarIde() {
    const model::Ide& ide = cte_.ide;
    gerador.wGrupo("ide");
    campo(TipoCampo::tcInt, "cUF", 2, 2, 1, ide.cUF, "Código da UF do emitente");
    // The field's limits only ask for two digits, which a number that belongs to no state can also
    // have.
    if (!CodigoUFValido(ide.cUF)) {
        gerador.wAlerta("#cUF", "cUF", kMsgConteudoInvalido, "Código da UF do emitente");
    }
    // Padded to its eight places, as in the key: 1234 is written "00001234". Written as a number
    // it would lose the zeros.
    campo(TipoCampo::tcStr, "cCT", 8, 8, 1, fmt::format("{:08}", ide.cCT), "Código numérico");
    campo(TipoCampo::tcInt, "CFOP", 4, 4, 1, ide.CFOP, "CFOP");
    campo(TipoCampo::tcStr, "natOp", 1, 60, 1, ide.natOp, "Natureza da operação");
    if (versao200_) {
        campo(TipoCampo::tcStr, "forPag", 1, 1, 1, codigo(ide.forPag), "Forma de pagamento");
    }
    campo(TipoCampo::tcInt, "mod", 2, 2, 1, ide.modelo, "Modelo");
    campo(TipoCampo::tcInt, "serie", 1, 3, 1, ide.serie, "Série");
    campo(TipoCampo::tcInt, "nCT", 1, 9, 1, ide.nCT, "Número");
    gerarDataHora("dhEmi", ide.dhEmi, 1, "Data e hora de emissão");
    campo(TipoCampo::tcStr, "tpImp", 1, 1, 1, codigo(ide.tpImp), "Formato de impressão");
    campo(TipoCampo::tcStr, "tpEmis", 1, 1, 1, codigo(ide.tpEmis), "Forma de emissão");
    campo(TipoCampo::tcInt, "cDV", 1, 1, 1, ide.cDV, "Dígito verificador");
    campo(TipoCampo::tcStr, "tpAmb", 1, 1, 1, codigo(ide.tpAmb), "Ambiente");
    campo(TipoCampo::tcStr, "tpCTe", 1, 1, 1, codigo(ide.tpCTe), "Tipo do CT-e");
    campo(TipoCampo::tcStr, "procEmi", 1, 1, 1, codigo(ide.procEmi), "Processo de emissão");
    campo(TipoCampo::tcStr, "verProc", 1, 20, 1, ide.verProc, "Versão do processo de emissão");
    if (versao200_) {
        gerarChaveReferenciada("refCTE", ide.refCTe, "Chave do CT-e referenciado", 0);
    }
    // Written only when it is yes; a no is expressed by leaving the tag out.
    if (!modeloOS() && ide.indGlobalizado == model::Indicador::tiSim) {
        campo(TipoCampo::tcStr, "indGlobalizado", 1, 1, 0, codigo(ide.indGlobalizado),
              "Indicador de CT-e globalizado");
    }
    gerarMunicipioIde("Env", ide.cMunEnv, ide.xMunEnv, ide.UFEnv, true);
    campo(TipoCampo::tcStr, "modal", 2, 2, 1, codigo(ide.modal), "Modal");
    campo(TipoCampo::tcStr, "tpServ", 1, 1, 1, codigo(ide.tpServ), "Tipo do serviço");
    // The same indicator sits at a different place in each model: here, right after tpServ, for
    // the CT-e OS, and after the pickup details for model 57.
    if (modeloOS()) {
        campo(TipoCampo::tcStr, "indIEToma", 1, 1, 1, codigo(ide.indIEToma),
              "Indicador da IE do tomador");
    }
    // Start and end of the service are required in model 57 but optional in the CT-e OS, while the
    // place of sending above is required in both.
    gerarMunicipioIde("Ini", ide.cMunIni, ide.xMunIni, ide.UFIni, !modeloOS());
    gerarMunicipioIde("Fim", ide.cMunFim, ide.xMunFim, ide.UFFim, !modeloOS());
    if (modeloOS()) {
        for (const model::InfPercursoCollectionItem& percurso : ide.infPercurso) {
            gerador.wGrupo("infPercurso");
            campo(TipoCampo::tcStr, "UFPer", 2, 2, 1, percurso.UFPer, "UF do percurso");
            gerador.wGrupo("/infPercurso");
        }
        // Checked after the loop, so a route of 26 states is still written in full and the count
        // is compared with the limit of 25 afterwards.
        alertarOcorrencias("infPercurso", ide.infPercurso.Count(), 25);
    } else {
        campo(TipoCampo::tcStr, "retira", 1, 1, 1, codigo(ide.retira),
              "Recebedor retira no aeroporto, filial, porto ou estação");
        campo(TipoCampo::tcStr, "xDetRetira", 1, 160, 0, ide.xDetRetira, "Detalhes da retirada");
        campo(TipoCampo::tcStr, "indIEToma", 1, 1, 1, codigo(ide.indIEToma),
              "Indicador da IE do tomador");
        // One taker group or the other: a taker "other" without a name is no taker at all.
        if (Aparar(ide.toma4.xNome).empty()) {
            gerarToma03();
        } else {
            gerarToma4();
        }
    }
    // Only this kind of emission carries the time and the reason of the contingency; for the
    // others both are left out even if the document has them filled.
    if (ide.tpEmis == model::TipoEmissao::teFSDA) {
        gerarDataHora("dhCont", ide.dhCont, 1, "Data e hora de entrada em contingência");
        campo(TipoCampo::tcStr, "xJust", 15, 256, 1, ide.xJust, "Justificativa da contingência");
    }
    gerador.wGrupo("/ide");
}

// The group is named toma3 in the XML although the model calls it toma03. It holds just the code
// of who pays, with no data of the party.
void CTeW::gerarToma03() {
    gerador.wGrupo("toma3");
    campo(TipoCampo::tcStr, "toma", 1, 1, 1, codigo(cte_.ide.toma03.Toma), "Tomador do serviço");
    gerador.wGrupo("/toma3");
}

// Reached only when the taker has a name that is not blank, so xNome below always has content.
void CTeW::gerarToma4() {
    model::Toma4& toma = cte_.ide.toma4;
    // A missing country is filled in before the first use, because both the taker's document and
    // the address depend on it. The change is made through a reference and stays in the caller's
    // document.
    if (toma.enderToma.cPais == 0) {
        toma.enderToma.cPais = 1058;
    }
    gerador.wGrupo("toma4");
    campo(TipoCampo::tcStr, "toma", 1, 1, 1, codigo(toma.toma), "Tomador do serviço");
    gerarDocumentoParte(toma.CNPJCPF, toma.enderToma.cPais);
    gerarIE(toma.IE);
    campo(TipoCampo::tcStr, "xNome", 2, 60, 1, toma.xNome, "Razão Social ou Nome");
    campo(TipoCampo::tcStr, "xFant", 2, 60, 0, toma.xFant, "Nome Fantasia");
    gerarFone(toma.fone);
    gerarEndereco("enderToma", toma.enderToma);
    campo(TipoCampo::tcStr, "email", 1, 60, 0, toma.email, "E-mail");
    gerador.wGrupo("/toma4");
}

}  // namespace cte::xml
