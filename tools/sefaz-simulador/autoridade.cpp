// What a state authority does with each CT-e request: its rules, protocols and events.
#include "autoridade.h"

#include "conferencia_qrcode.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/signature_verification.h"
#include "cte/xml/access_key.h"
#include "data_hora.h"
#include "documento_xml.h"
#include "epec_declarado.h"
#include "servico_simulado.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

namespace simulador {

namespace {

constexpr const char* kVerAplic = "QV-SIMULADOR-1.0";
constexpr const char* kNs = "http://www.portalfiscal.inf.br/cte";
// How far the authorities let a client's clock run ahead of (or behind) theirs.
constexpr std::time_t kToleranciaRelogio = 5 * 60;
constexpr const char* kEPEC = "110113";
constexpr const char* kCancelamento = "110111";
constexpr const char* kCartaCorrecao = "110110";

constexpr std::array<int, 27> kCodigosUF{11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                                         28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};

bool ufValida(int cUF) {
    return std::find(kCodigosUF.begin(), kCodigosUF.end(), cUF) != kCodigosUF.end();
}

// Who answers a 4.00 request whose state cannot be read from it: the virtual authority of RS.
constexpr int kUFSemIdentificacao = 43;

bool leiaute400(const Requisicao& r) {
    return r.versao == "4.00";
}

std::optional<int> inteiro(std::string_view texto) {
    int valor = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size())
        return std::nullopt;
    return valor;
}

int anoCom2Digitos(std::time_t instante) {
    std::tm local{};
    localtime_r(&instante, &local);
    return local.tm_year % 100;
}

std::string cnpjBase(const std::string& cnpj) {
    return cnpj.substr(0, 8);
}

std::string chaveDoId(const std::string& id) {
    return id.size() > 3 && id.starts_with("CTe") ? id.substr(3) : id;
}

bool soDigitos(std::string_view texto, std::size_t tamanho) {
    return texto.size() == tamanho &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A CNPJ as a key carries it: twelve digits or capital letters, then two digits.
bool cnpjDaChave(std::string_view cnpj) {
    return cnpj.size() == 14 &&
           std::all_of(cnpj.begin(), cnpj.begin() + 12,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }) &&
           soDigitos(cnpj.substr(12), 2);
}

// A number of the layout left-padded with zeros to its width in the key; empty when the
// field does not fit.
std::string campoDaChave(const std::string& valor, std::size_t largura) {
    if (valor.empty() || valor.size() > largura || !soDigitos(valor, valor.size()))
        return "";
    return std::string(largura - valor.size(), '0') + valor;
}

// The key the fields of ide and emit spell: cUF, AAMM of dhEmi, CNPJ, mod, serie, nCT,
// tpEmis, cCT and cDV.
std::string chaveDosCampos(xmlNodePtr ide, xmlNodePtr emit) {
    const std::string dhEmi = Texto(ide, "dhEmi");
    const std::string aamm = dhEmi.size() >= 7 ? dhEmi.substr(2, 2) + dhEmi.substr(5, 2) : "";
    const std::array<std::string, 9> partes{
        campoDaChave(Texto(ide, "cUF"), 2),
        soDigitos(aamm, 4) ? aamm : "",
        cnpjDaChave(Texto(emit, "CNPJ")) ? Texto(emit, "CNPJ") : "",
        campoDaChave(Texto(ide, "mod"), 2),
        campoDaChave(Texto(ide, "serie"), 3),
        campoDaChave(Texto(ide, "nCT"), 9),
        campoDaChave(Texto(ide, "tpEmis"), 1),
        campoDaChave(Texto(ide, "cCT"), 8),
        campoDaChave(Texto(ide, "cDV"), 1)};
    std::string chave;
    for (const std::string& parte : partes) {
        if (parte.empty())
            return "";
        chave += parte;
    }
    return chave;
}

// The digit is computed on each character's value, so a key of an alphanumeric CNPJ checks too.
bool digitoValido(const std::string& chave) {
    if (chave.size() != 44 || !soDigitos(chave.substr(0, 6), 6) ||
        !cnpjDaChave(chave.substr(6, 14)) || !soDigitos(chave.substr(20), 24))
        return false;
    const auto digito = cte::xml::DigitoChaveAcesso(chave.substr(0, 43));
    return digito && *digito == chave.back() - '0';
}

// The form of emission a key carries (its 35th digit).
char formaDaChave(const std::string& chave) {
    return chave.size() == 44 ? chave[34] : ' ';
}

int ufDaChave(const std::string& chave) {
    return inteiro(chave.substr(0, 2)).value_or(0);
}

// The contingency authority serving the key's state: SVC-RS 43 or SVC-SP 35.
int orgaoDaContingencia(const std::string& chave) {
    const int uf = ufDaChave(chave);
    return uf == 26 || uf == 35 || uf == 50 || uf == 51 ? 43 : 35;
}

// Whether an event is taken by the contingency authority: at 3.00 the address says so
// (RecepcaoEventoAN); at 4.00 one address serves both, and the organ the event names does.
bool eventoNaContingencia(const Requisicao& r, xmlNodePtr inf) {
    if (!leiaute400(r))
        return r.servico == "RecepcaoEventoAN";
    return inteiro(Texto(inf, "cOrgao")) == orgaoDaContingencia(Texto(inf, "chCTe"));
}

// The state a 4.00 request answers for, read from its message (the key, or the cUF a status
// request names); 0 when it names none.
int ufDaMensagem(const Requisicao& r) {
    if (r.dados == nullptr)
        return 0;
    if (r.servico == "CTeStatusServicoV4")
        return inteiro(Texto(r.dados, "cUF")).value_or(0);
    if (r.servico == "CTeConsultaV4" || r.servico == "CTeRecepcaoEventoV4")
        return ufDaChave(Texto(r.dados, "chCTe"));
    return ufDaChave(chaveDoId(Atributo(Procurar(r.dados, "infCte"), "Id")));
}

// The state named in an answer, which its schema requires to be one.
int ufDaResposta(const Requisicao& r) {
    return leiaute400(r) && !ufValida(r.cUF) ? kUFSemIdentificacao : r.cUF;
}

std::optional<std::time_t> instante(xmlNodePtr no, std::string_view nome) {
    return LerDataHora(Texto(no, nome));
}

// "[nProt:<protocol>][dhAut: <date>]", as the 4.00 duplicate rejections name the CT-e kept.
std::string protocoloEAutorizacao(const CTeAutorizado& cte) {
    const DocumentoXml protocolo(cte.protocolo);
    return fmt::format("[nProt:{}][dhAut: {}]", Texto(protocolo.raiz(), "nProt"),
                       Texto(protocolo.raiz(), "dhRecbto"));
}

// Where the 4.00 manual words a status otherwise ("CTe" for "CT-e", among others).
std::optional<std::string> motivo400(int cStat) {
    switch (cStat) {
        case 100:
            return "Autorizado o Uso do CTe";
        case 101:
            return "Cancelamento de CTe homologado";
        case 204:
            return "Rejeição: Duplicidade de CTe";
        case 217:
            return "Rejeição: CTe não consta na base de dados da SEFAZ";
        case 218:
            return "Rejeição: CTe já está cancelado na base de dados da SEFAZ";
        case 253:
            return "Rejeição: Dígito Verificador da chave de acesso composta inválido";
        case 539:
            return "Rejeição: Duplicidade de CTe, com diferença na Chave de Acesso";
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string MotivoDoStatus(int cStat, std::string_view versao) {
    if (versao == "4.00")
        if (auto texto = motivo400(cStat))
            return *texto;
    switch (cStat) {
        case 100:
            return "Autorizado o uso do CT-e";
        case 101:
            return "Cancelamento de CT-e homologado";
        case 102:
            return "Inutilização de número homologado";
        case 103:
            return "Lote recebido com sucesso";
        case 104:
            return "Lote processado";
        case 105:
            return "Lote em processamento";
        case 106:
            return "Lote não localizado";
        case 107:
            return "Serviço em Operação";
        case 135:
            return "Evento registrado e vinculado a CT-e";
        case 136:
            return "Evento registrado, mas não vinculado a CT-e";
        case 204:
            return "Rejeição: Duplicidade de CT-e";
        case 212:
            return "Rejeição: Data de emissão CT-e posterior a data de recebimento";
        case 213:
            return "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital";
        case 214:
            return "Rejeição: Tamanho da mensagem excedeu o limite estabelecido";
        case 215:
            return "Rejeição: Falha no schema XML";
        case 217:
            return "Rejeição: CT-e não consta na base de dados da SEFAZ";
        case 218:
            return "Rejeição: CT-e já está cancelado na base de dados da SEFAZ";
        case 222:
            return "Rejeição: Protocolo de Autorização de Uso difere do cadastrado";
        case 226:
            return "Rejeição: Código da UF do Emitente diverge da UF autorizadora";
        case 227:
            return "Rejeição: Erro na composição do Campo ID";
        case 236:
            return "Rejeição: Chave de Acesso inválida";
        case 239:
            return "Rejeição: Versão informada para o CTe não suportada";
        case 243:
            return "Rejeição: XML Mal-formado";
        case 244:
            return "Rejeição: Falha na descompactação da área de dados";
        case 252:
            return "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
        case 253:
            return "Rejeição: Digito Verificador da chave de acesso composta inválida";
        case 297:
            return "Rejeição: Assinatura difere do calculado";
        case 402:
            return "Rejeição: XML da área de dados com codificação diferente de UTF-8";
        case 404:
            return "Rejeição: Uso de prefixo de namespace não permitido";
        case 410:
            return "Rejeição: UF não atendida pelo WebService";
        case 530:
            return "Rejeição: Se ambiente SVC, rejeitar eventos diferentes de EPEC, Liberação EPEC "
                   "e Cancelamento";
        case 539:
            return "Rejeição: Duplicidade de CT-e, com diferença na Chave de Acesso";
        case 598:
            return "Rejeição: Usar somente o namespace padrão do CTe";
        case 599:
            return "Rejeição: Não é permitida a presença de caracteres de edição no início/fim da "
                   "mensagem ou entre as tags da mensagem";
        case 628:
            return "Rejeição: Erro Atributo ID do evento não corresponde a concatenação dos campos "
                   "(\"ID\" + tpEvento + chCTe + nSeqEvento)";
        case 630:
            return "Rejeição: Falha no Schema XML específico para o evento";
        case 631:
            return "Rejeição: Duplicidade de evento";
        case 634:
            return "Rejeição: A data do evento não pode ser menor que a data de emissão do CTe";
        case 635:
            return "Rejeição: A data do evento não pode ser maior que a data do processamento";
        case 636:
            return "Rejeição: O número sequencial do evento é maior que o permitido";
        case 637:
            return "Rejeição: A data do evento não pode ser menor que a data de autorização do "
                   "CTe";
        case 638:
            return "Rejeição: Já existe CTe autorizado com esta numeração";
        case 640:
            return "Rejeição: Tipo de emissão do CTe difere de EPEC com EPEC autorizado na SVC-XX "
                   "para este documento.";
        case 641:
            return "Rejeição: O evento prévio deste CTe não foi autorizado na SVC ou ainda não foi "
                   "sincronizado.";
        case 642:
            return "Rejeição: Os valores de ICMS, ICMS ST, Prestação e Total da Carga do CTe devem "
                   "ser iguais aos informados no EPEC.";
        case 643:
            return "Rejeição: As informações do tomador de serviço do CTe devem ser iguais as "
                   "informadas no EPEC";
        case 644:
            return "Rejeição: A informação do modal do CTe deve ser igual a informada no EPEC";
        case 645:
            return "Rejeição: A UF de início e fim de prestação do CTe devem ser iguais as "
                   "informadas no EPEC.";
        case 653:
            return "Rejeição: Tipo de evento não é permitido em ambiente de autorização Normal";
        case 677:
            return "Rejeição: Órgão de recepção do evento inválido";
        case 680:
            return "Rejeição: Tipo de Emissão diferente de EPEC";
        case 682:
            return "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização";
        case 697:
            return "Rejeição: CTe com emissão anterior ao evento prévio (EPEC)";
        case 720:
            return "Rejeição: CTe EPEC deve ser do tipo Normal";
        case 756:
            return "Rejeição: Data de emissão do CTe deve ser igual à data de emissão da EPEC";
        default:
            return MotivoQRCode(cStat).value_or(fmt::format("Rejeição: Código {} simulado", cStat));
    }
}

struct Autoridade::Protocolo {
    int cStat = 0;
    std::string motivo;  // with what the rule adds, as xMotivo carries it
    std::string xml;     // protCTe
};

Autoridade::Autoridade(std::filesystem::path pasta, std::filesystem::path pastaSchemas,
                       std::filesystem::path pastaSchemas400, std::string autoridadeClientesPEM)
    : pasta_(std::move(pasta)),
      pastaSchemas_(std::move(pastaSchemas)),
      pastaSchemas400_(std::move(pastaSchemas400)),
      autoridadeClientesPEM_(std::move(autoridadeClientesPEM)),
      estado_(pasta_) {}

std::string Autoridade::Atender(const Requisicao& pedido) {
    const std::lock_guard guarda(trava_);
    agora_ = std::time(nullptr);
    Cenario cenario = Cenario::Ler(pasta_);
    Requisicao r = pedido;
    // 3.00 names the state in the header, before any rule; 4.00 in the message, whose state
    // is checked once its schema passed (410 there).
    if (leiaute400(r))
        r.cUF = ufDaMensagem(r);
    else if (!r.rejeicao && !ufValida(r.cUF))
        r.rejeicao = 410;
    const std::string& s = r.servico;
    if (s == "CTeStatusServico" || s == "CTeStatusServicoV4")
        return status(r, cenario);
    if (s == "CTeRecepcao")
        return recepcao(r, cenario);
    if (s == "CTeRetRecepcao")
        return retRecepcao(r, cenario);
    if (s == "CTeRecepcaoOS" || s == "CTeRecepcaoOSV4" || s == "CTeRecepcaoSincV4")
        return recepcaoSincrona(r, cenario);
    if (s == "CTeConsultaProtocolo" || s == "CTeConsultaV4")
        return consulta(r);
    if (s == "CTeInutilizacao")
        return inutilizacao(r);
    if (s == "RecepcaoEvento" || s == "RecepcaoEventoAN" || s == "CTeRecepcaoEventoV4")
        return evento(r, cenario);
    throw std::invalid_argument("Serviço desconhecido: " + s);
}

std::optional<std::string> Autoridade::falhaSchema(xmlNodePtr mensagem, std::string_view schema,
                                                   const Requisicao& r) const {
    std::string motivo;
    if (mensagem == nullptr)
        return "mensagem ausente";
    const std::filesystem::path arquivo = (leiaute400(r) ? pastaSchemas400_ : pastaSchemas_) /
                                          fmt::format("{}_v{}.xsd", schema, r.versao);
    if (cte::sefaz::ValidarXml(Serializar(mensagem), arquivo.string(), motivo))
        return std::nullopt;
    return motivo;
}

bool Autoridade::assinaturaValida(xmlNodePtr elemento) const {
    return cte::sefaz::VerificarAssinatura(Serializar(elemento), autoridadeClientesPEM_).valida;
}

std::string Autoridade::novoProtocolo(int cUF) {
    return fmt::format("1{:02}{:02}{:010}", cUF % 100, anoCom2Digitos(agora_),
                       estado_.Proximo("protocolo") % 10000000000LL);
}

std::string Autoridade::status(const Requisicao& r, const Cenario& c) {
    int cStat = 107;
    if (r.rejeicao)
        cStat = *r.rejeicao;
    else if (falhaSchema(r.dados, "consStatServCTe", r))
        cStat = 215;
    else if (!ufValida(r.cUF))
        cStat = 410;
    else if (Texto(r.dados, "tpAmb") != std::to_string(r.tpAmb))
        cStat = 252;
    // 3.00 spells the answer's root "Cte"; 4.00 "CTe".
    const char* raiz = leiaute400(r) ? "retConsStatServCTe" : "retConsStatServCte";
    return fmt::format(
        "<{} xmlns=\"{}\" versao=\"{}\"><tpAmb>{}</tpAmb><verAplic>{}</verAplic>"
        "<cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>{}</cUF><dhRecbto>{}</dhRecbto>"
        "<tMed>{}</tMed></{}>",
        raiz, kNs, r.versao, r.tpAmb, kVerAplic, cStat, MotivoDoStatus(cStat, r.versao),
        ufDaResposta(r), DataHoraLocal(agora_), c.tempoMedio, raiz);
}

// The rules one CT-e (or CT-e OS) of a request must pass, in the order the authorities apply
// them: signature and emitter, environment, the key against the fields it encodes, the
// emission date, the EPEC that may precede it, duplicates.
int Autoridade::regraDoConhecimento(xmlNodePtr cte, const Requisicao& r, const Cenario& c,
                                    std::string& complemento) {
    xmlNodePtr infCte = Procurar(cte, "infCte");
    xmlNodePtr ide = Procurar(infCte, "ide");
    xmlNodePtr emit = Procurar(infCte, "emit");
    const std::string id = Atributo(infCte, "Id");
    const std::string chave = chaveDoId(id);
    if (!assinaturaValida(cte))
        return 297;
    if (cnpjBase(Texto(emit, "CNPJ")) != cnpjBase(r.cnpjCertificado))
        return 213;
    if (Texto(ide, "tpAmb") != std::to_string(r.tpAmb))
        return 252;
    // 4.00 takes the state from the key itself: a cUF of ide against it is the Id's fault.
    if (!leiaute400(r) && inteiro(Texto(ide, "cUF")) != r.cUF)
        return 226;
    if (!id.starts_with("CTe") || chave.size() != 44 || chave != chaveDosCampos(ide, emit))
        return 227;
    if (!digitoValido(chave))
        return 253;
    if (auto qrCode = FalhaQRCode(cte))
        return *qrCode;
    if (const auto emissao = instante(ide, "dhEmi");
        emissao && *emissao > agora_ + kToleranciaRelogio)
        return 212;
    if (auto rejeicao = c.Rejeicao(chave))
        return *rejeicao;
    const std::optional<EventoRegistrado> epec = estado_.EPECDoNumero(chave);
    if (formaDaChave(chave) == '4') {
        if (!epec || epec->chave != chave)
            return 641;
        const DocumentoXml declarado(epec->procEvento);
        if (const int divergencia = DivergenciaDoEPEC(infCte, declarado.raiz()))
            return divergencia;
    } else if (epec) {
        complemento = fmt::format(" [chCTe:{}]", epec->chave);
        return 640;
    }
    if (auto mesmo = estado_.BuscarCTe(chave)) {
        if (leiaute400(r))
            complemento = " " + protocoloEAutorizacao(*mesmo);
        return 204;
    }
    if (auto outro = estado_.MesmoNumero(chave)) {
        // The authorities name the CT-e already kept and the receipt it came with (4.00: its
        // protocol and authorisation date).
        if (leiaute400(r)) {
            complemento =
                fmt::format(" [chCTe: {}]{}", outro->chave, protocoloEAutorizacao(*outro));
        } else {
            complemento = fmt::format(" [chCTe:{}]", outro->chave);
            if (!outro->recibo.empty())
                complemento += fmt::format("[nRec:{}]", outro->recibo);
        }
        return 539;
    }
    return 100;
}

// Decides one CT-e (or CT-e OS) and keeps it when authorised, with the receipt of its lot.
Autoridade::Protocolo Autoridade::autorizar(xmlNodePtr cte, const std::string& recibo,
                                            const Requisicao& r, const Cenario& c) {
    xmlNodePtr infCte = Procurar(cte, "infCte");
    const std::string chave = chaveDoId(Atributo(infCte, "Id"));
    const std::string digVal = Texto(cte, "DigestValue");
    std::string complemento;
    const int cStat = regraDoConhecimento(cte, r, c, complemento);
    const std::string nProt = cStat == 100 ? novoProtocolo(r.cUF) : "";
    const std::string motivo = MotivoDoStatus(cStat, r.versao) + complemento;
    const std::string xml = fmt::format(
        "<protCTe versao=\"{}\"><infProt{}><tpAmb>{}</tpAmb><verAplic>{}</verAplic>"
        "<chCTe>{}</chCTe><dhRecbto>{}</dhRecbto>{}{}<cStat>{}</cStat><xMotivo>{}</xMotivo>"
        "</infProt></protCTe>",
        r.versao, nProt.empty() ? "" : " Id=\"CTe" + nProt + "\"", r.tpAmb, kVerAplic,
        Escapar(chave), DataHoraLocal(agora_), nProt.empty() ? "" : "<nProt>" + nProt + "</nProt>",
        digVal.empty() ? "" : "<digVal>" + Escapar(digVal) + "</digVal>", cStat, Escapar(motivo));
    if (cStat == 100)
        estado_.GuardarCTe(chave, recibo, xml, Texto(Procurar(infCte, "ide"), "dhEmi"));
    return {cStat, motivo, xml};
}

std::string Autoridade::recepcao(const Requisicao& r, const Cenario& c) {
    auto cabecalho = [&](int cStat) {
        return fmt::format(
            "<retEnviCte xmlns=\"{}\" versao=\"3.00\"><tpAmb>{}</tpAmb><cUF>{}</cUF>"
            "<verAplic>{}</verAplic><cStat>{}</cStat><xMotivo>{}</xMotivo>",
            kNs, r.tpAmb, r.cUF, kVerAplic, cStat, MotivoDoStatus(cStat));
    };
    if (r.rejeicao)
        return cabecalho(*r.rejeicao) + "</retEnviCte>";
    if (falhaSchema(r.dados, "enviCTe", r))
        return cabecalho(215) + "</retEnviCte>";
    const std::string recibo =
        fmt::format("{:02}1{:012}", r.cUF % 100, estado_.Proximo("recibo") % 1000000000000LL);
    std::string protocolos;
    for (xmlNodePtr cte : Filhos(r.dados, "CTe"))
        protocolos += autorizar(cte, recibo, r, c).xml;
    estado_.GuardarRecibo(recibo, r.tpAmb, protocolos);
    return cabecalho(103) +
           fmt::format(
               "<infRec><nRec>{}</nRec><dhRecbto>{}</dhRecbto><tMed>{}</tMed></infRec>"
               "</retEnviCte>",
               recibo, DataHoraLocal(agora_), c.tempoMedio);
}

std::string Autoridade::retRecepcao(const Requisicao& r, const Cenario& c) {
    std::string recibo = Texto(r.dados, "nRec");
    int cStat = 104;
    std::string protocolos;
    if (r.rejeicao || falhaSchema(r.dados, "consReciCTe", r)) {
        cStat = r.rejeicao.value_or(215);
        recibo = "000000000000000";
    } else if (Texto(r.dados, "tpAmb") != std::to_string(r.tpAmb)) {
        cStat = 252;
    } else if (auto achado = estado_.ConsultarRecibo(recibo, r.tpAmb)) {
        if (achado->second < c.respostas105)
            cStat = 105;
        else
            protocolos = achado->first;
    } else {
        cStat = 106;
    }
    return fmt::format(
        "<retConsReciCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>{}</tpAmb><verAplic>{}</verAplic>"
        "<nRec>{}</nRec><cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>{}</cUF>{}"
        "</retConsReciCTe>",
        kNs, r.tpAmb, kVerAplic, Escapar(recibo), cStat, MotivoDoStatus(cStat), r.cUF, protocolos);
}

// One document, answered at once with its protocol: the CT-e OS of 3.00, and in 4.00 the
// CT-e and the CT-e OS.
std::string Autoridade::recepcaoSincrona(const Requisicao& r, const Cenario& c) {
    const bool os = r.servico != "CTeRecepcaoSincV4";
    Protocolo p{r.rejeicao.value_or(215), "", ""};
    if (!r.rejeicao && !falhaSchema(r.dados, os ? "cteOS" : "cte", r))
        p = ufValida(r.cUF) ? autorizar(r.dados, "", r, c) : Protocolo{410, "", ""};
    if (p.motivo.empty())
        p.motivo = MotivoDoStatus(p.cStat, r.versao);
    const char* raiz = os ? "retCTeOS" : "retCTe";
    return fmt::format(
        "<{} xmlns=\"{}\" versao=\"{}\"><tpAmb>{}</tpAmb><cUF>{}</cUF>"
        "<verAplic>{}</verAplic><cStat>{}</cStat><xMotivo>{}</xMotivo>{}</{}>",
        raiz, kNs, r.versao, r.tpAmb, ufDaResposta(r), kVerAplic, p.cStat, Escapar(p.motivo), p.xml,
        raiz);
}

std::string Autoridade::consulta(const Requisicao& r) {
    const std::string chave = Texto(r.dados, "chCTe");
    int cStat = 217;
    std::string conteudo;
    if (r.rejeicao) {
        cStat = *r.rejeicao;
    } else if (falhaSchema(r.dados, "consSitCTe", r)) {
        cStat = 215;
    } else if (!ufValida(r.cUF)) {
        cStat = 410;
    } else if (Texto(r.dados, "tpAmb") != std::to_string(r.tpAmb)) {
        cStat = 252;
    } else if (!leiaute400(r) && ufDaChave(chave) != r.cUF) {
        cStat = 226;
    } else if (!digitoValido(chave)) {
        cStat = 236;
    } else if (auto cte = estado_.BuscarCTe(chave)) {
        cStat = cte->cancelado ? 101 : 100;
        conteudo = cte->protocolo;
        for (const auto& evento : estado_.Eventos(chave))
            conteudo += evento;
    }
    return fmt::format(
        "<retConsSitCTe xmlns=\"{}\" versao=\"{}\"><tpAmb>{}</tpAmb><verAplic>{}</verAplic>"
        "<cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>{}</cUF>{}</retConsSitCTe>",
        kNs, r.versao, r.tpAmb, kVerAplic, cStat, MotivoDoStatus(cStat, r.versao), ufDaResposta(r),
        conteudo);
}

std::string Autoridade::inutilizacao(const Requisicao& r) {
    xmlNodePtr inf = Procurar(r.dados, "infInut");
    const std::string cnpj = Texto(inf, "CNPJ");
    const std::string ano = Texto(inf, "ano");
    const std::string modelo = Texto(inf, "mod");
    const std::string serie = Texto(inf, "serie");
    const std::string inicio = Texto(inf, "nCTIni");
    const std::string fim = Texto(inf, "nCTFin");
    int cStat = 102;
    if (r.rejeicao)
        cStat = *r.rejeicao;
    else if (falhaSchema(r.dados, "inutCTe", r))
        cStat = 215;
    else if (!assinaturaValida(r.dados))
        cStat = 297;
    else if (cnpjBase(cnpj) != cnpjBase(r.cnpjCertificado))
        cStat = 213;
    else if (Texto(inf, "tpAmb") != std::to_string(r.tpAmb))
        cStat = 252;
    else if (inteiro(Texto(inf, "cUF")) != r.cUF)
        cStat = 226;
    else if (!estado_.GuardarInutilizacao(cnpj, modelo, serie, ano, std::stoll(inicio),
                                          std::stoll(fim)))
        cStat = 682;
    std::string corpo = fmt::format(
        "<tpAmb>{}</tpAmb><verAplic>{}</verAplic><cStat>{}</cStat><xMotivo>{}</xMotivo>"
        "<cUF>{}</cUF>",
        r.tpAmb, kVerAplic, cStat, MotivoDoStatus(cStat), r.cUF);
    if (cStat == 102)
        corpo += fmt::format(
            "<ano>{}</ano><CNPJ>{}</CNPJ><mod>{}</mod><serie>{}</serie><nCTIni>{}</nCTIni>"
            "<nCTFin>{}</nCTFin><dhRecbto>{}</dhRecbto><nProt>{}</nProt>",
            Escapar(ano), Escapar(cnpj), Escapar(modelo), Escapar(serie), Escapar(inicio),
            Escapar(fim), DataHoraLocal(agora_), novoProtocolo(r.cUF));
    return fmt::format(
        "<retInutCTe xmlns=\"{}\" versao=\"3.00\"><infInut>{}</infInut></retInutCTe>", kNs, corpo);
}

// The rules of an event after its schemas: the general ones (environment, state, organ,
// signature, author, Id, key, service, dates against the clock and the CT-e), then those of
// its type.
int Autoridade::regraDoEvento(xmlNodePtr inf, const Requisicao& r, const Cenario& c,
                              const std::optional<CTeAutorizado>& cte) {
    const std::string chave = Texto(inf, "chCTe");
    const std::string tpEvento = Texto(inf, "tpEvento");
    const std::string nSeq = Texto(inf, "nSeqEvento");
    const bool epec = tpEvento == kEPEC;
    const int seq = inteiro(nSeq).value_or(0);
    const bool contingencia = eventoNaContingencia(r, inf);
    if (!assinaturaValida(r.dados))
        return 297;
    if (cnpjBase(Texto(inf, "CNPJ")) != cnpjBase(r.cnpjCertificado))
        return 213;
    if (Texto(inf, "tpAmb") != std::to_string(r.tpAmb))
        return 252;
    if (!leiaute400(r) && ufDaChave(chave) != r.cUF)
        return 226;
    if (inteiro(Texto(inf, "cOrgao")) !=
        (contingencia ? orgaoDaContingencia(chave) : ufDaChave(chave)))
        return 677;
    // The sequence takes two digits of the Id in 3.00, three in 4.00.
    if (Atributo(inf, "Id") !=
        fmt::format("ID{}{}{:0{}}", tpEvento, chave, seq, leiaute400(r) ? 3 : 2))
        return 628;
    if (!digitoValido(chave))
        return 236;
    if (epec && !contingencia)
        return 653;
    if (!epec && tpEvento != kCancelamento && contingencia)
        return 530;
    if (auto rejeicao = c.RejeicaoEvento(chave))
        return *rejeicao;
    const std::optional<std::time_t> dhEvento = instante(inf, "dhEvento");
    if (dhEvento && *dhEvento > agora_ + kToleranciaRelogio)
        return 635;
    if (epec) {
        if (seq > 1)
            return 636;
        if (formaDaChave(chave) != '4')
            return 680;
        if (cte || estado_.MesmoNumero(chave))
            return 638;
        if (const auto emissao = instante(inf, "dhEmi");
            emissao && *emissao > agora_ + kToleranciaRelogio)
            return 212;
    } else if (!cte) {
        return 217;
    } else {
        const DocumentoXml protocolo(cte->protocolo);
        const auto emissao = LerDataHora(cte->dhEmi);
        const auto autorizacao = instante(protocolo.raiz(), "dhRecbto");
        if (dhEvento && emissao && *dhEvento < *emissao - kToleranciaRelogio)
            return 634;
        if (dhEvento && autorizacao && *dhEvento < *autorizacao - kToleranciaRelogio)
            return 637;
        if (cte->cancelado && (tpEvento == kCancelamento || tpEvento == kCartaCorrecao))
            return 218;
        if (tpEvento == kCancelamento &&
            Texto(Procurar(inf, "detEvento"), "nProt") != Texto(protocolo.raiz(), "nProt"))
            return 222;
    }
    if (estado_.EventoExiste(chave, tpEvento, nSeq))
        return 631;
    return 0;
}

std::string Autoridade::evento(const Requisicao& r, const Cenario& c) {
    xmlNodePtr inf = Procurar(r.dados, "infEvento");
    const std::string chave = Texto(inf, "chCTe");
    const std::string tpEvento = Texto(inf, "tpEvento");
    const std::string nSeq = Texto(inf, "nSeqEvento");
    const std::string cOrgao = Texto(inf, "cOrgao");
    const auto cte = estado_.BuscarCTe(chave);
    const bool epec = tpEvento == kEPEC;
    // An EPEC comes before its CT-e: registered, but linked to nothing yet.
    const int registrado = epec && !cte ? 136 : 135;
    const char* schemaDetalhe = tpEvento == kCancelamento    ? "evCancCTe"
                                : tpEvento == kCartaCorrecao ? "evCCeCTe"
                                : epec                       ? "evEPECCTe"
                                                             : nullptr;
    int cStat = registrado;
    if (r.rejeicao)
        cStat = *r.rejeicao;
    else if (falhaSchema(r.dados, "eventoCTe", r))
        cStat = 215;
    else if (schemaDetalhe &&
             falhaSchema(PrimeiroFilhoElemento(Procurar(inf, "detEvento")), schemaDetalhe, r))
        cStat = 630;
    else if (!ufValida(r.cUF))
        cStat = 410;
    else if (const int regra = regraDoEvento(inf, r, c, cte))
        cStat = regra;

    const bool formaRecusada = r.rejeicao || cStat == 215 || cStat == 410;
    std::string corpo = fmt::format(
        "<tpAmb>{}</tpAmb><verAplic>{}</verAplic><cOrgao>{}</cOrgao><cStat>{}</cStat>"
        "<xMotivo>{}</xMotivo>",
        r.tpAmb, kVerAplic, formaRecusada ? std::to_string(ufDaResposta(r)) : Escapar(cOrgao),
        cStat, MotivoDoStatus(cStat, r.versao));
    if (cStat == registrado) {
        const std::string xEvento = tpEvento == kCancelamento    ? "Cancelamento"
                                    : tpEvento == kCartaCorrecao ? "Carta de Correcao"
                                    : epec                       ? "EPEC"
                                                                 : "Evento";
        corpo += fmt::format(
            "<chCTe>{}</chCTe><tpEvento>{}</tpEvento><xEvento>{}</xEvento>"
            "<nSeqEvento>{}</nSeqEvento><dhRegEvento>{}</dhRegEvento><nProt>{}</nProt>",
            Escapar(chave), Escapar(tpEvento), xEvento, Escapar(nSeq), DataHoraLocal(agora_),
            novoProtocolo(r.cUF));
    }
    const std::string ret = fmt::format(
        "<retEventoCTe xmlns=\"{}\" versao=\"{}\"><infEvento>{}</infEvento></retEventoCTe>", kNs,
        r.versao, corpo);
    if (cStat == registrado) {
        estado_.GuardarEvento(chave, tpEvento, nSeq,
                              fmt::format("<procEventoCTe xmlns=\"{}\" versao=\"{}\">{}{}"
                                          "</procEventoCTe>",
                                          kNs, r.versao, Serializar(r.dados), ret));
        if (tpEvento == kCancelamento && cte)
            estado_.MarcarCancelado(chave);
    }
    return ret;
}

}  // namespace simulador
