// The texts the DACTE prints for document values: formatted numbers, code names, notes.
#include "dacte/dacte_textos.h"

#include <algorithm>

#include <fmt/format.h>

#include "cte/xml/digits.h"
#include "platform/number_format.h"

namespace dacte {

using namespace cte::model;

namespace {

std::string preencherEsquerda(std::string_view texto, std::size_t largura, char com) {
    std::string resultado(texto);
    if (resultado.size() < largura) {
        resultado.insert(0, largura - resultado.size(), com);
    }
    return resultado;
}

// Pads to a width counted in characters, not bytes, so accented names line up.
std::string preencherDireita(std::string_view texto, std::size_t largura) {
    const auto caracteres =
        static_cast<std::size_t>(std::count_if(texto.begin(), texto.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    std::string resultado(texto);
    if (caracteres < largura) {
        resultado.append(largura - caracteres, ' ');
    }
    return resultado;
}

std::string semAutorizacao(int modelo) {
    return modelo == 67 ? "CT-e OS sem Autorização de Uso da SEFAZ"
                        : "CT-e sem Autorização de Uso da SEFAZ";
}

std::string protocoloComData(const SituacaoDocumento& situacao) {
    std::string texto = situacao.nProt;
    if (situacao.dhRecbto != 0) {
        texto += " " + platform::dateTimeToStr(situacao.dhRecbto);
    }
    return texto;
}

bool temProtocolo(const SituacaoDocumento& situacao) {
    return !situacao.protocoloInformado.empty() || !situacao.nProt.empty();
}

bool cancelada(const SituacaoDocumento& situacao) {
    return situacao.canceladaInformada || situacao.cStat == 101;
}

}  // namespace

std::string formatarEmGruposDeQuatro(std::string_view digitos) {
    std::string resultado;
    for (std::size_t i = 0; i < digitos.size(); i += 4) {
        if (i > 0) {
            resultado += ' ';
        }
        resultado += digitos.substr(i, 4);
    }
    return resultado;
}

std::string formatarNumeroCTe(int numero) {
    const std::string digitos = fmt::format("{:09d}", numero);
    return fmt::format("{}.{}.{}", digitos.substr(0, 3), digitos.substr(3, 3), digitos.substr(6));
}

std::string formatarCNPJCPF(std::string_view documento) {
    const auto mascaraCNPJ = [](const std::string& d) {
        return fmt::format("{}.{}.{}/{}-{}", d.substr(0, 2), d.substr(2, 3), d.substr(5, 3),
                           d.substr(8, 4), d.substr(12));
    };
    const std::string digitos = cte::xml::SomenteDigitos(documento);
    // An alphanumeric CNPJ takes the same mask, letters in place.
    if (const std::string cnpj = cte::xml::DocumentoCNPJCPF(documento);
        cnpj.size() == documento.size() && cnpj != digitos) {
        return mascaraCNPJ(cnpj);
    }
    if (digitos.empty() || digitos.size() != documento.size()) {
        return std::string(documento);
    }
    if (digitos.size() >= 12) {
        return mascaraCNPJ(preencherEsquerda(digitos, 14, '0'));
    }
    const std::string d = preencherEsquerda(digitos, 11, '0');
    return fmt::format("{}.{}.{}-{}", d.substr(0, 3), d.substr(3, 3), d.substr(6, 3), d.substr(9));
}

std::string formatarCEP(int cep) {
    if (cep <= 0) {
        return {};
    }
    const std::string d = fmt::format("{:08d}", cep);
    return d.substr(0, 5) + "-" + d.substr(5);
}

std::string formatarFone(std::string_view fone) {
    const std::string d = cte::xml::SomenteDigitos(fone);
    if (d.size() != fone.size() || (d.size() != 10 && d.size() != 11)) {
        return std::string(fone);
    }
    const std::size_t prefixo = d.size() - 4;
    return fmt::format("({}){}-{}", d.substr(0, 2), d.substr(2, prefixo - 2), d.substr(prefixo));
}

std::string formatarValor(double valor) {
    return platform::formatFloat("###,###,###,##0.00", valor);
}

std::string textoFormaPagamento(FormaPagamento forma) {
    switch (forma) {
        case FormaPagamento::fpPago:
            return "Pago";
        case FormaPagamento::fpAPagar:
            return "A Pagar";
        case FormaPagamento::fpOutros:
            break;
    }
    return "Outros";
}

std::string textoTipoCTe(TipoCTe tipo) {
    switch (tipo) {
        case TipoCTe::tcNormal:
            return "Normal";
        case TipoCTe::tcComplemento:
            return "Complemento";
        case TipoCTe::tcAnulacao:
            return "Anulação";
        case TipoCTe::tcSubstituto:
            break;
    }
    return "Substituto";
}

std::string textoTipoCTeCabecalho(TipoCTe tipo) {
    return tipo == TipoCTe::tcComplemento ? "Complemento de Valores" : textoTipoCTe(tipo);
}

std::string textoTipoServico(TipoServico tipo) {
    switch (tipo) {
        case TipoServico::tsNormal:
            return "Normal";
        case TipoServico::tsSubcontratacao:
            return "Subcontratação";
        case TipoServico::tsRedespacho:
            return "Redespacho";
        case TipoServico::tsIntermediario:
            return "Intermediário";
        case TipoServico::tsMultimodal:
            return "Vinc. a Multimodal";
        case TipoServico::tsTranspPessoas:
            return "Transporte de Pessoas";
        case TipoServico::tsTranspValores:
            return "Transporte de Valores";
        case TipoServico::tsExcessoBagagem:
            break;
    }
    return "Excesso de Bagagem";
}

std::string textoTomador(Tomador tomador) {
    switch (tomador) {
        case Tomador::tmRemetente:
            return "Remetente";
        case Tomador::tmExpedidor:
            return "Expedidor";
        case Tomador::tmRecebedor:
            return "Recebedor";
        case Tomador::tmDestinatario:
            return "Destinatário";
        case Tomador::tmOutros:
            break;
    }
    return "Outros";
}

std::string textoModal(Modal modal) {
    switch (modal) {
        case Modal::mdRodoviario:
            return "RODOVIÁRIO";
        case Modal::mdAereo:
            return "AÉREO";
        case Modal::mdAquaviario:
            return "AQUAVIÁRIO";
        case Modal::mdFerroviario:
            return "FERROVIÁRIO";
        case Modal::mdDutoviario:
            return "DUTOVIÁRIO";
        case Modal::mdMultimodal:
            break;
    }
    return "MULTMODAL";
}

std::string textoUnidadeMedida(UnidMed unidade) {
    switch (unidade) {
        case UnidMed::uM3:
            return "M3";
        case UnidMed::uKG:
            return "KG";
        case UnidMed::uTON:
            return "TON";
        case UnidMed::uUNIDADE:
            return "UND";
        case UnidMed::uLITROS:
            return "LT";
        case UnidMed::uMMBTU:
            break;
    }
    return "MMBTU";
}

std::string textoTipoDocumentoAnterior(TipoDocumentoAnterior tipo) {
    switch (tipo) {
        case TipoDocumentoAnterior::daCTRC:
            return "CTRC";
        case TipoDocumentoAnterior::daCTAC:
            return "CTAC";
        case TipoDocumentoAnterior::daACT:
            return "ACT";
        case TipoDocumentoAnterior::daNF7:
            return "NF Modelo 7";
        case TipoDocumentoAnterior::daNF27:
            return "NF Modelo 27";
        case TipoDocumentoAnterior::daCAN:
            return "Conhecimento Aéreo Nacional";
        case TipoDocumentoAnterior::daCTMC:
            return "CTMC";
        case TipoDocumentoAnterior::daATRE:
            return "ATRE";
        case TipoDocumentoAnterior::daDTA:
            return "DTA";
        case TipoDocumentoAnterior::daCAI:
            return "Conhecimento Aéreo Internacional";
        case TipoDocumentoAnterior::daCCPI:
            return "Conhec. - Carta de Porte Internac.";
        case TipoDocumentoAnterior::daCA:
            return "Conhecimento Avulso";
        case TipoDocumentoAnterior::daTIF:
            return "TIF";
        case TipoDocumentoAnterior::daBL:
            return "BL";
        case TipoDocumentoAnterior::daOutros:
            break;
    }
    return "Outros";
}

std::string situacaoTributaria(CSTIcms cst) {
    const char* descricao = "";
    switch (cst) {
        case CSTIcms::cst00:
            descricao = "TRIBUTAÇÃO NORMAL DO ICMS";
            break;
        case CSTIcms::cst10:
        case CSTIcms::cstPart10:
            descricao = "TRIBUTADA COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA";
            break;
        case CSTIcms::cst20:
            descricao = "TRIBUTAÇÃO COM BC REDUZIDA DO ICMS";
            break;
        case CSTIcms::cst30:
            descricao = "ISENTA COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA";
            break;
        case CSTIcms::cst40:
            descricao = "ICMS ISENÇÃO";
            break;
        case CSTIcms::cst41:
        case CSTIcms::cstRep41:
            descricao = "ICMS NÃO TRIBUTADA";
            break;
        case CSTIcms::cst45:
            descricao = "ICMS ISENTO, NÃO TRIBUTADO OU DIFERIDO";
            break;
        case CSTIcms::cst50:
            descricao = "ICMS SUSPENSÃO";
            break;
        case CSTIcms::cst51:
            descricao = "ICMS DIFERIDO";
            break;
        case CSTIcms::cst60:
        case CSTIcms::cstRep60:
            descricao = "ICMS COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA";
            break;
        case CSTIcms::cst70:
            descricao = "ICMS COM BC REDUZIDA E COBRANÇA POR SUBSTITUIÇÃO TRIBUTÁRIA";
            break;
        case CSTIcms::cst80:
            descricao = "ICMS DE RESPONSABILIDADE DO TOMADOR";
            break;
        case CSTIcms::cst81:
            descricao = "ICMS DEVIDO A OUTRA UF";
            break;
        case CSTIcms::cst90:
        case CSTIcms::cstPart90:
            descricao = "ICMS OUTROS";
            break;
        case CSTIcms::cstICMSOutraUF:
            descricao = "ICMS OUTRA UF";
            break;
        case CSTIcms::cstICMSSN:
            descricao = "SIMPLES NACIONAL";
            break;
        case CSTIcms::cstVazio:
            return {};
    }
    return fmt::format("{} - {}", enumToCode(cst), descricao);
}

std::string linhaNotaFiscal(std::string_view cnpjCpfRemetente, std::string_view serie,
                            std::string_view numero) {
    return fmt::format("NF{:14}{}{:30}{}  /  {}", "", formatarCNPJCPF(cnpjCpfRemetente), "", serie,
                       preencherEsquerda(numero, 20, '0'));
}

std::string linhaNFe(std::string_view chave) {
    const std::string_view numero = chave.size() >= 34 ? chave.substr(25, 9) : std::string_view();
    return fmt::format("NF-e {}{:6}{}", preencherEsquerda(numero, 9, '0'), "", chave);
}

std::string linhaOutroDocumento(TipoDocumento tipo, std::string_view cnpjCpfRemetente,
                                std::string_view numero) {
    std::string especie;
    switch (tipo) {
        case TipoDocumento::tdDeclaracao:
            especie = "Declaração";
            break;
        case TipoDocumento::tdDutoviario:
            especie = "Dutoviário";
            break;
        case TipoDocumento::tdCFeSAT:
            especie = "CF-e SAT";
            break;
        case TipoDocumento::tdNFCe:
            especie = "NFC-e";
            break;
        case TipoDocumento::tdOutros:
            especie = "Outros";
            break;
    }
    return fmt::format("{}{}{:40}{}", preencherDireita(especie, 20),
                       formatarCNPJCPF(cnpjCpfRemetente), "", numero);
}

std::string dividirEmLinhas(std::string_view texto) {
    std::string resultado(texto);
    std::replace(resultado.begin(), resultado.end(), ';', '\n');
    return resultado;
}

std::string observacoes(std::string_view obs, TipoEmissao tpEmis) {
    std::string texto(obs);
    std::string_view frase;
    if (tpEmis == TipoEmissao::teDPEC) {
        frase =
            "DACTE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL "
            "DO BRASIL";
    } else if (contingenciaEmPapel(tpEmis)) {
        frase = "DACTE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS";
    }
    if (!frase.empty()) {
        texto += texto.empty() ? std::string(frase) : ";" + std::string(frase);
    }
    return dividirEmLinhas(texto);
}

bool contingenciaEmPapel(TipoEmissao tpEmis) {
    return tpEmis == TipoEmissao::teContingencia || tpEmis == TipoEmissao::teFSDA;
}

std::string marcaDagua(const SituacaoDocumento& situacao) {
    const bool os = situacao.modelo == 67;
    if (situacao.tpAmb == TipoAmbiente::taHomologacao) {
        return os ? "CT-e OS sem Valor Fiscal - HOMOLOGAÇÃO"
                  : "CT-e sem Valor Fiscal - HOMOLOGAÇÃO";
    }
    if (contingenciaEmPapel(situacao.tpEmis)) {
        return {};
    }
    if (!temProtocolo(situacao)) {
        return semAutorizacao(situacao.modelo);
    }
    if (cancelada(situacao)) {
        return os ? "CT-e OS Cancelado" : "CT-e Cancelado";
    }
    return {};
}

bool usaChaveContingencia(TipoEmissao tpEmis, int cStat) {
    return tpEmis != TipoEmissao::teNormal && tpEmis != TipoEmissao::teSCAN && cStat != 100 &&
           cStat != 101 && cStat != 110;
}

QuadroProtocolo quadroProtocolo(const SituacaoDocumento& situacao) {
    QuadroProtocolo quadro;
    if (usaChaveContingencia(situacao.tpEmis, situacao.cStat)) {
        quadro.id = situacao.chaveContingencia;
        if (contingenciaEmPapel(situacao.tpEmis)) {
            quadro.descricao = situacao.modelo == 67 ? "DADOS DO CT-E OS" : "DADOS DO CT-E";
            quadro.valor = formatarEmGruposDeQuatro(situacao.chaveContingencia);
            return quadro;
        }
        if (situacao.tpEmis == TipoEmissao::teDPEC) {
            quadro.descricao = "NÚMERO DE REGISTRO DPEC";
            quadro.valor = situacao.protocoloInformado;
            return quadro;
        }
        if (situacao.tpEmis == TipoEmissao::teSVCRS || situacao.tpEmis == TipoEmissao::teSVCSP) {
            quadro.descricao = "PROTOCOLO DE AUTORIZAÇÃO DE USO";
            quadro.valor = protocoloComData(situacao);
            return quadro;
        }
        quadro.id.clear();
    }
    if (cancelada(situacao)) {
        quadro.descricao = "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO";
    } else if (situacao.cStat == 110) {
        quadro.descricao = "PROTOCOLO DE DENEGAÇÃO DE USO";
    } else {
        quadro.descricao = "PROTOCOLO DE AUTORIZAÇÃO DE USO";
    }
    if (!situacao.protocoloInformado.empty()) {
        quadro.valor = situacao.protocoloInformado;
    } else if (!situacao.nProt.empty()) {
        quadro.valor = protocoloComData(situacao);
    } else if (!contingenciaEmPapel(situacao.tpEmis)) {
        quadro.valor = semAutorizacao(situacao.modelo);
    }
    return quadro;
}

int maximoDocumentosPrimeiraPagina(Modal modal, TipoCTe tipo, TipoServico servico,
                                   int documentosAnteriores) {
    if (modal == Modal::mdMultimodal) {
        return 28;
    }
    if (tipo == TipoCTe::tcComplemento || tipo == TipoCTe::tcAnulacao) {
        return 8;
    }
    if (modal == Modal::mdAereo) {
        return 20;
    }
    if (modal == Modal::mdAquaviario) {
        return 24;
    }
    if (servico != TipoServico::tsNormal) {
        // Each previous document beyond the first takes the room of two lines; never fewer
        // than none.
        return std::max(0, 22 - 2 * (std::max(documentosAnteriores, 1) - 1));
    }
    return 28;
}

}  // namespace dacte
