/*
 * Fills the identification group of a CT-e from the bill-of-lading row, the emitter's data and the
 * build context. preencherIde drives the work: it reads the plain fields itself and passes coded
 * columns through small lookups, whose empty result leaves the target field as it was. The
 * emission date is taken from the registered CT-e for operations 2 and 3 when one is found, and
 * from the bill otherwise. The form of emission depends on the series, so the series has to be set
 * first, and the choice is written both to the document and to the shared component in the
 * context.
 */
#include "cte/build/identificacao.h"

#include "cte/build/campos_linha.h"
#include "cte/build/consultas_conhecimento.h"
#include "platform/version.h"

namespace cte::build {

namespace {

using namespace cte::model;

// An operation that is not a number gives an empty optional, which equals neither 2 nor 3, so it
// counts as no query.
bool ehConsulta(std::string_view operacao) {
    const auto codigo = inteiroOpcional(operacao);
    return codigo == 2 || codigo == 3;
}

std::optional<FormaPagamento> formaPagamento(std::optional<int> codigo) {
    // A missing code becomes -1 and falls to the default, so it is handled like an unknown one.
    switch (codigo.value_or(-1)) {
        case 1:
            return FormaPagamento::fpPago;
        case 2:
            return FormaPagamento::fpAPagar;
        case 3:
        case 9:
            return FormaPagamento::fpOutros;
        default:
            return std::nullopt;
    }
}

std::optional<TipoServico> tipoServico(int codigo) {
    switch (codigo) {
        case 0:
            return TipoServico::tsNormal;
        case 1:
            return TipoServico::tsSubcontratacao;
        case 2:
            return TipoServico::tsRedespacho;
        case 3:
            return TipoServico::tsIntermediario;
        default:
            return std::nullopt;
    }
}

// Just these four codes select a form here; for the rest decidirFormaEmissao changes nothing.
std::optional<TipoEmissao> formaPorTipoEmis(std::optional<int> codigo) {
    switch (codigo.value_or(-1)) {
        case 1:
            return TipoEmissao::teNormal;
        case 5:
            return TipoEmissao::teFSDA;
        case 7:
            return TipoEmissao::teSVCRS;
        case 8:
            return TipoEmissao::teSVCSP;
        default:
            return std::nullopt;
    }
}

}  // namespace

int tipoServicoDaLinha(const db::ResultSet& linha) {
    const std::string texto = textoCampo(linha, "TIPOSERV");
    // Blank and unreadable are kept apart: "" gives 0, which is the normal service, while "X"
    // gives -1, which tipoServico maps to nothing.
    return emBranco(texto) ? 0 : inteiroOpcional(texto).value_or(-1);
}

platform::TDateTime dataHoraEmissao(ContextoConstrucao& contexto) {
    if (ehConsulta(contexto.Operacao)) {
        const LinhaConsulta registro =
            registroDoCTe(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe);
        if (registro.encontrado) {
            return dataComHora(*registro.linha, "DATA_AUTO",
                               textoCampo(*registro.linha, "HORA_AUTO"), "HORA_AUTO");
        }
    }
    // Reached for other operations and also for a query whose CT-e has no record.
    return dataComHora(contexto.linha, "DATA_CRT", textoCampo(contexto.linha, "HORA_GER"),
                       "HORA_GER");
}

void decidirFormaEmissao(ContextoConstrucao& contexto, Ide& ide) {
    const db::ResultSet& linha = contexto.linha;
    // The series outranks the row's own columns: 900 with CTE_CONTIG "S" still becomes teSCAN. It
    // is also the one branch where the component and the document receive different values.
    if (ide.serie >= 900) {
        contexto.componente.formaEmissao = TipoEmissao::teContingencia;
        ide.tpEmis = TipoEmissao::teSCAN;
    } else if (textoCampo(linha, "CTE_CONTIG") == "S") {
        contexto.componente.formaEmissao = TipoEmissao::teFSDA;
        ide.tpEmis = TipoEmissao::teFSDA;
        ide.dhCont = dataComHora(linha, "DATA_CRT", textoCampo(linha, "HORA_CRT"), "HORA_CRT");
        ide.xJust = "Sem retorno do Web Service";
    } else if (const auto forma =
                   formaPorTipoEmis(inteiroOpcional(textoCampo(linha, "TIPO_EMIS")))) {
        contexto.componente.formaEmissao = *forma;
        ide.tpEmis = *forma;
    }
}

void preencherIde(ContextoConstrucao& contexto, Ide& ide) {
    const db::ResultSet& linha = contexto.linha;
    const DadosEmpresa& empresa = contexto.empresa;
    // The first two digits of a municipality code are its state: "3550308" gives 35. Trimming
    // comes first because a leading blank would shift the cut.
    ide.cUF = inteiroObrigatorio(aparar(empresa.CodigoMunicipioEmitente).substr(0, 2),
                                 "código do município do emitente");
    ide.cCT = inteiroObrigatorio(contexto.CodigoNumerico, "código numérico");
    // The code may be stored with a dot: "5.353" is read as 5353.
    ide.CFOP = inteiroObrigatorio(semCaractere(textoCampo(linha, "CDFIS_CRT"), '.'), "CDFIS_CRT");
    ide.natOp = kNaturezaOperacao;
    if (const auto forma = formaPagamento(inteiroOpcional(textoCampo(linha, "FRETE_CRT")))) {
        ide.forPag = *forma;
    }
    ide.modelo = 57;
    const std::string serie = textoCampo(linha, "SERIE_CRT");
    ide.serie = emBranco(serie) ? 0 : inteiroObrigatorio(serie, "SERIE_CRT");
    ide.nCT = inteiroObrigatorio(textoCampo(linha, "CODIGO_CRT"), "CODIGO_CRT");
    ide.dhEmi = dataHoraEmissao(contexto);
    ide.tpImp = TipoImpressao::tiPaisagem;
    // Must follow the assignment of ide.serie, which its first test reads.
    decidirFormaEmissao(contexto, ide);
    ide.tpAmb = contexto.componente.ambiente;
    const std::string situacao = textoCampo(linha, "SITUACAO");
    ide.tpCTe = situacao == "T" || !textoCampo(linha, "CTE_REF").empty() ? TipoCTe::tcComplemento
                                                                         : TipoCTe::tcNormal;
    ide.procEmi = ProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = platform::programVersion();
    ide.indGlobalizado = Indicador::tiNao;
    ide.cMunEnv = inteiroObrigatorio(aparar(empresa.CodigoMunicipioEmitente),
                                     "código do município do emitente");
    ide.xMunEnv = semBrancosFinais(empresa.CIDADE);
    ide.UFEnv = semBrancosFinais(empresa.UF);
    ide.modal = Modal::mdRodoviario;
    if (const auto tipo = tipoServico(tipoServicoDaLinha(linha))) {
        ide.tpServ = *tipo;
    }
    ide.retira = Retira::rtSim;
}

}  // namespace cte::build
