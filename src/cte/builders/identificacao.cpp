// Fills the CT-e identification: numbering, dates, form of emission and service type.
#include "cte/builders/identificacao.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/municipio_cep.h"
#include "platform/texto_campo.h"
#include "platform/version.h"
#include "records/consultas_conhecimento.h"

namespace cte::builders {

namespace {

using namespace cte::model;

bool ehConsulta(std::string_view operacao) {
    const auto codigo = inteiroOpcional(operacao);
    return codigo == 2 || codigo == 3;
}

std::optional<FormaPagamento> formaPagamento(std::optional<int> codigo) {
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

std::optional<TipoEmissao> formaPorTipoEmis(std::optional<int> codigo) {
    switch (codigo.value_or(-1)) {
        case 1:
            return TipoEmissao::teNormal;
        case 4:
            return TipoEmissao::teDPEC;  // declared by EPEC: transmitted with the declared key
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

// Model 67 service types; anything else is a normal service.
TipoServico tipoServicoOS(std::string_view tpserv) {
    if (tpserv == "6") {
        return TipoServico::tsTranspPessoas;
    }
    if (tpserv == "7") {
        return TipoServico::tsTranspValores;
    }
    if (tpserv == "8") {
        return TipoServico::tsExcessoBagagem;
    }
    return TipoServico::tsNormal;
}

// The taker of a CT-e OS is the recipient: its contributor flag; unknown flags leave the default.
std::optional<IndIEDest> indicadorIETomadorOS(std::string_view flag) {
    if (flag == "1" || flag == "S") {
        return IndIEDest::inContribuinte;
    }
    if (flag == "2" || flag == "N") {
        return IndIEDest::inIsento;
    }
    if (flag == "9") {
        return IndIEDest::inNaoContribuinte;
    }
    return std::nullopt;
}

}  // namespace

int tipoServicoDaLinha(const db::ResultSet& linha) {
    const std::string texto = textoCampo(linha, "TIPOSERV");
    return emBranco(texto) ? 0 : inteiroOpcional(texto).value_or(-1);
}

platform::TDateTime dataHoraEmissao(ContextoConstrucao& contexto) {
    if (ehConsulta(contexto.Operacao)) {
        const records::LinhaConsulta registro =
            records::registroDoCTe(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe);
        if (registro.encontrado) {
            return dataComHora(*registro.linha, "DATA_AUTO",
                               textoCampo(*registro.linha, "HORA_AUTO"), "HORA_AUTO");
        }
    }
    return dataComHora(contexto.linha, "DATA_CRT", textoCampo(contexto.linha, "HORA_GER"),
                       "HORA_GER");
}

void decidirFormaEmissao(ContextoConstrucao& contexto, Ide& ide) {
    const db::ResultSet& linha = contexto.linha;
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

namespace {

// What both models fill alike.
void preencherIdeComum(ContextoConstrucao& contexto, Ide& ide) {
    const db::ResultSet& linha = contexto.linha;
    const DadosEmpresa& empresa = contexto.empresa;
    ide.cUF = inteiroObrigatorio(platform::trim(empresa.CodigoMunicipioEmitente).substr(0, 2),
                                 "código do município do emitente");
    ide.cCT = inteiroObrigatorio(contexto.CodigoNumerico, "código numérico");
    ide.CFOP = inteiroObrigatorio(semCaractere(textoCampo(linha, "CDFIS_CRT"), '.'), "CDFIS_CRT");
    ide.natOp = kNaturezaOperacao;
    if (const auto forma = formaPagamento(inteiroOpcional(textoCampo(linha, "FRETE_CRT")))) {
        ide.forPag = *forma;
    }
    const std::string serie = textoCampo(linha, "SERIE_CRT");
    ide.serie = emBranco(serie) ? 0 : inteiroObrigatorio(serie, "SERIE_CRT");
    ide.nCT = inteiroObrigatorio(textoCampo(linha, "CODIGO_CRT"), "CODIGO_CRT");
    ide.dhEmi = dataHoraEmissao(contexto);
    ide.tpImp = TipoImpressao::tiPaisagem;
    decidirFormaEmissao(contexto, ide);
    ide.tpAmb = contexto.componente.ambiente;
    const std::string situacao = textoCampo(linha, "SITUACAO");
    ide.tpCTe = situacao == "T" || !textoCampo(linha, "CTE_REF").empty() ? TipoCTe::tcComplemento
                                                                         : TipoCTe::tcNormal;
    ide.procEmi = ProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = platform::programVersion();
    ide.cMunEnv = inteiroObrigatorio(platform::trim(empresa.CodigoMunicipioEmitente),
                                     "código do município do emitente");
    ide.xMunEnv = semBrancosFinais(empresa.CIDADE);
    ide.UFEnv = semBrancosFinais(empresa.UF);
    ide.modal = Modal::mdRodoviario;
}

}  // namespace

void preencherIde(ContextoConstrucao& contexto, Ide& ide) {
    preencherIdeComum(contexto, ide);
    ide.modelo = 57;
    ide.indGlobalizado = Indicador::tiNao;
    if (const auto tipo = tipoServico(tipoServicoDaLinha(contexto.linha))) {
        ide.tpServ = *tipo;
    }
    ide.retira = Retira::rtSim;
}

void preencherIdeOS(ContextoConstrucao& contexto, Ide& ide) {
    preencherIdeComum(contexto, ide);
    ide.modelo = 67;
    ide.cDV = 0;
    ide.tpServ = tipoServicoOS(textoCampo(contexto.linha, "TPSERV"));
    if (const auto indicador = indicadorIETomadorOS(textoCampo(contexto.linha, "CONT_DEST"))) {
        ide.indIEToma = *indicador;
    }
}

void preencherInicioFimPeloCep(ContextoConstrucao& contexto, Ide& ide) {
    if (const auto inicio =
            municipioDoCep(contexto.banco, textoCampo(contexto.linha, "CEP_ORIG"))) {
        ide.cMunIni = inicio->codigo;
        ide.xMunIni = inicio->nome;
        ide.UFIni = inicio->uf;
    }
    if (const auto fim = municipioDoCep(contexto.banco, textoCampo(contexto.linha, "CEP_DEST"))) {
        ide.cMunFim = fim->codigo;
        ide.xMunFim = fim->nome;
        ide.UFFim = fim->uf;
    }
}

}  // namespace cte::builders
