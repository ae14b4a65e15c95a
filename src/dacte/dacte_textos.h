#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cte/model/enumerations.h"
#include "platform/date_time.h"

// The texts the DACTE prints for values of the document: formatted keys and numbers, names of
// codes, observation lines and the watermark and protocol box rules.
namespace dacte {

// "3526 1212 ... 2345": the digits in groups of four separated by one blank.
std::string formatarEmGruposDeQuatro(std::string_view digitos);
// 1234 -> "000.001.234".
std::string formatarNumeroCTe(int numero);
// Digits of a CNPJ (12 digits or more: "00.000.000/0000-00") or a CPF ("000.000.000-00");
// anything else is returned as it is.
std::string formatarCNPJCPF(std::string_view documento);
// 1310100 -> "01310-100"; 0 prints nothing.
std::string formatarCEP(int cep);
// Digits of a phone: "(11)3333-4444", "(11)93333-4444"; other lengths as they are.
std::string formatarFone(std::string_view fone);
// "1.234,56".
std::string formatarValor(double valor);

std::string textoFormaPagamento(cte::model::FormaPagamento forma);
std::string textoTipoCTe(cte::model::TipoCTe tipo);
// The heading's wording of the type: "Complemento de Valores" for a complement.
std::string textoTipoCTeCabecalho(cte::model::TipoCTe tipo);
std::string textoTipoServico(cte::model::TipoServico tipo);
std::string textoTomador(cte::model::Tomador tomador);
std::string textoModal(cte::model::Modal modal);  // "RODOVIÁRIO" ...
std::string textoUnidadeMedida(cte::model::UnidMed unidade);
std::string textoTipoDocumentoAnterior(cte::model::TipoDocumentoAnterior tipo);
// "00 - TRIBUTAÇÃO NORMAL DO ICMS".
std::string situacaoTributaria(cte::model::CSTIcms cst);

// Lines of a document carried, as the documents list prints them.
std::string linhaNotaFiscal(std::string_view cnpjCpfRemetente, std::string_view serie,
                            std::string_view numero);
std::string linhaNFe(std::string_view chave);
std::string linhaOutroDocumento(cte::model::TipoDocumento tipo, std::string_view cnpjCpfRemetente,
                                std::string_view numero);

// The text cut at every ';' (nothing dropped), joined by line breaks.
std::string dividirEmLinhas(std::string_view texto);
// The observation with the sentence of a contingency emission appended (after ';' when the
// observation is not empty), split into lines.
std::string observacoes(std::string_view obs, cte::model::TipoEmissao tpEmis);

bool contingenciaEmPapel(cte::model::TipoEmissao tpEmis);

// What decides the watermark and the protocol box.
struct SituacaoDocumento {
    int modelo = 57;
    cte::model::TipoAmbiente tpAmb = cte::model::TipoAmbiente::taProducao;
    cte::model::TipoEmissao tpEmis = cte::model::TipoEmissao::teNormal;
    std::string protocoloInformado;   // the renderer's ProtocoloCTE setting
    bool canceladaInformada = false;  // the renderer's CTeCancelada setting
    std::string nProt;                // the document's own protocol
    platform::TDateTime dhRecbto = 0;
    int cStat = 0;
    std::string chaveContingencia;  // 36 digits, when the emission type needs one
};

std::string marcaDagua(const SituacaoDocumento& situacao);

struct QuadroProtocolo {
    std::string id;  // Contingencia_ID
    std::string descricao;
    std::string valor;
};
QuadroProtocolo quadroProtocolo(const SituacaoDocumento& situacao);
// Whether the box shows the contingency key: neither normal nor SCAN emission, and no final
// status (100, 101, 110) from the authority.
bool usaChaveContingencia(cte::model::TipoEmissao tpEmis, int cStat);

// How many documents carried the first page lists.
int maximoDocumentosPrimeiraPagina(cte::model::Modal modal, cte::model::TipoCTe tipo,
                                   cte::model::TipoServico servico, int documentosAnteriores);

}  // namespace dacte
