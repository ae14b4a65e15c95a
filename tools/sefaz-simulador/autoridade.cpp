// What a state authority does with each CT-e request: checks, protocols, events.
#include "autoridade.h"

#include "conferencia_qrcode.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/signature_verification.h"
#include "cte/xml/access_key.h"
#include "documento_xml.h"

#include <fmt/format.h>

#include <ctime>
#include <stdexcept>

namespace simulador {

namespace {

constexpr const char* kVerAplic = "QV-SIMULADOR-1.0";
constexpr const char* kNs = "http://www.portalfiscal.inf.br/cte";

// Local date-time with its UTC offset, as the authorities write them.
std::string agora() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    long offset = local.tm_gmtoff / 60;
    char sinal = offset < 0 ? '-' : '+';
    offset = offset < 0 ? -offset : offset;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                       sinal, offset / 60, offset % 60);
}

int anoCom2Digitos() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_year % 100;
}

std::string cnpjBase(const std::string& cnpj) {
    return cnpj.substr(0, 8);
}

std::string chaveDoId(const std::string& id) {
    return id.size() > 3 && id.starts_with("CTe") ? id.substr(3) : id;
}

}  // namespace

std::string MotivoDoStatus(int cStat) {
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
        case 215:
            return "Rejeição: Falha no schema XML";
        case 217:
            return "Rejeição: CT-e não consta na base de dados da SEFAZ";
        case 218:
            return "Rejeição: CT-e já está cancelado na base de dados da SEFAZ";
        case 252:
            return "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
        case 253:
            return "Rejeição: Digito Verificador da chave de acesso composta inválida";
        case 297:
            return "Rejeição: Assinatura difere do calculado";
        case 539:
            return "Rejeição: Duplicidade de CT-e, com diferença na Chave de Acesso";
        case 631:
            return "Rejeição: Duplicidade de evento";
        case 682:
            return "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização";
        default:
            return MotivoQRCode(cStat).value_or(fmt::format("Rejeição: Código {} simulado", cStat));
    }
}

struct Autoridade::Protocolo {
    int cStat = 0;
    std::string xml;  // protCTe
};

Autoridade::Autoridade(std::filesystem::path pasta, std::filesystem::path pastaSchemas,
                       std::string autoridadeClientesPEM)
    : pasta_(std::move(pasta)),
      pastaSchemas_(std::move(pastaSchemas)),
      autoridadeClientesPEM_(std::move(autoridadeClientesPEM)),
      estado_(pasta_) {}

Resposta Autoridade::Atender(const Requisicao& r) {
    const std::lock_guard guarda(trava_);
    Cenario cenario = Cenario::Ler(pasta_);
    const std::string& s = r.servico;
    if (s == "CTeStatusServico")
        return {"cteStatusServicoCTResult", "CteStatusServico", status(r, cenario)};
    if (s == "CTeRecepcao")
        return {"cteRecepcaoLoteResult", "CteRecepcao", recepcao(r, cenario)};
    if (s == "CTeRetRecepcao")
        return {"cteRetRecepcaoResult", "CteRetRecepcao", retRecepcao(r, cenario)};
    if (s == "CTeRecepcaoOS")
        return {"cteRecepcaoOSResult", "CteRecepcaoOS", recepcaoOS(r, cenario)};
    if (s == "CTeConsultaProtocolo")
        return {"cteConsultaCTResult", "CteConsulta", consulta(r)};
    if (s == "CTeInutilizacao")
        return {"cteInutilizacaoCTResult", "CteInutilizacao", inutilizacao(r)};
    if (s == "RecepcaoEvento" || s == "RecepcaoEventoAN")
        return {"cteRecepcaoEventoResult", "CteRecepcaoEvento", evento(r, cenario)};
    throw std::invalid_argument("Serviço desconhecido: " + s);
}

std::optional<std::string> Autoridade::falhaSchema(xmlNodePtr mensagem, const char* schema) const {
    std::string motivo;
    if (mensagem == nullptr)
        return "mensagem ausente";
    if (cte::sefaz::ValidarXml(Serializar(mensagem), (pastaSchemas_ / schema).string(), motivo))
        return std::nullopt;
    return motivo;
}

bool Autoridade::assinaturaValida(xmlNodePtr elemento) const {
    return cte::sefaz::VerificarAssinatura(Serializar(elemento), autoridadeClientesPEM_).valida;
}

std::string Autoridade::novoProtocolo(int cUF) {
    return fmt::format("1{:02}{:02}{:010}", cUF % 100, anoCom2Digitos(),
                       estado_.Proximo("protocolo") % 10000000000LL);
}

std::string Autoridade::status(const Requisicao& r, const Cenario& c) {
    int cStat = 107;
    if (falhaSchema(r.dados, "consStatServCTe_v3.00.xsd"))
        cStat = 215;
    else if (Texto(r.dados, "tpAmb") != std::to_string(r.tpAmb))
        cStat = 252;
    return fmt::format(
        "<retConsStatServCte xmlns=\"{}\" versao=\"3.00\"><tpAmb>{}</tpAmb><verAplic>{}</verAplic>"
        "<cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>{}</cUF><dhRecbto>{}</dhRecbto>"
        "<tMed>{}</tMed></retConsStatServCte>",
        kNs, r.tpAmb, kVerAplic, cStat, MotivoDoStatus(cStat), r.cUF, agora(), c.tempoMedio);
}

// Decides one CT-e (or CT-e OS) and keeps it when authorised, with the receipt of its lot.
Autoridade::Protocolo Autoridade::autorizar(xmlNodePtr cte, const std::string& recibo,
                                            const Requisicao& r, const Cenario& c) {
    xmlNodePtr infCte = Procurar(cte, "infCte");
    std::string chave = chaveDoId(Atributo(infCte, "Id"));
    std::string digVal = Texto(cte, "DigestValue");
    auto digito =
        chave.size() == 44 ? cte::xml::DigitoChaveAcesso(chave.substr(0, 43)) : std::nullopt;
    xmlNodePtr emit = Procurar(infCte, "emit");

    int cStat = 100;
    std::string motivo;
    if (!digito || *digito != chave.back() - '0')
        cStat = 253;
    else if (Texto(Procurar(infCte, "ide"), "tpAmb") != std::to_string(r.tpAmb))
        cStat = 252;
    else if (!assinaturaValida(cte))
        cStat = 297;
    else if (auto qrCode = FalhaQRCode(cte))
        cStat = *qrCode;
    else if (cnpjBase(Texto(emit, "CNPJ")) != cnpjBase(r.cnpjCertificado))
        cStat = 213;
    else if (auto rejeicao = c.Rejeicao(chave))
        cStat = *rejeicao;
    else if (estado_.BuscarCTe(chave))
        cStat = 204;
    else if (auto outro = estado_.MesmoNumero(chave)) {
        cStat = 539;
        // The authorities name the CT-e already kept and the receipt it came with.
        motivo = fmt::format(" [chCTe:{}]", outro->chave);
        if (!outro->recibo.empty())
            motivo += fmt::format("[nRec:{}]", outro->recibo);
    }

    std::string nProt = cStat == 100 ? novoProtocolo(r.cUF) : "";
    std::string xml = fmt::format(
        "<protCTe versao=\"3.00\"><infProt{}><tpAmb>{}</tpAmb><verAplic>{}</verAplic>"
        "<chCTe>{}</chCTe><dhRecbto>{}</dhRecbto>{}{}<cStat>{}</cStat><xMotivo>{}</xMotivo>"
        "</infProt></protCTe>",
        nProt.empty() ? "" : " Id=\"CTe" + nProt + "\"", r.tpAmb, kVerAplic, Escapar(chave),
        agora(), nProt.empty() ? "" : "<nProt>" + nProt + "</nProt>",
        digVal.empty() ? "" : "<digVal>" + Escapar(digVal) + "</digVal>", cStat,
        MotivoDoStatus(cStat) + motivo);
    if (cStat == 100)
        estado_.GuardarCTe(chave, recibo, xml);
    return {cStat, xml};
}

std::string Autoridade::recepcao(const Requisicao& r, const Cenario& c) {
    auto cabecalho = [&](int cStat) {
        return fmt::format(
            "<retEnviCte xmlns=\"{}\" versao=\"3.00\"><tpAmb>{}</tpAmb><cUF>{}</cUF>"
            "<verAplic>{}</verAplic><cStat>{}</cStat><xMotivo>{}</xMotivo>",
            kNs, r.tpAmb, r.cUF, kVerAplic, cStat, MotivoDoStatus(cStat));
    };
    if (falhaSchema(r.dados, "enviCTe_v3.00.xsd"))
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
               recibo, agora(), c.tempoMedio);
}

std::string Autoridade::retRecepcao(const Requisicao& r, const Cenario& c) {
    std::string recibo = Texto(r.dados, "nRec");
    int cStat = 104;
    std::string protocolos;
    if (falhaSchema(r.dados, "consReciCTe_v3.00.xsd")) {
        cStat = 215;
        recibo = "000000000000000";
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

std::string Autoridade::recepcaoOS(const Requisicao& r, const Cenario& c) {
    int cStat = 215;
    std::string protocolo;
    if (!falhaSchema(r.dados, "cteOS_v3.00.xsd")) {
        Protocolo p = autorizar(r.dados, "", r, c);
        cStat = p.cStat;
        protocolo = p.xml;
    }
    return fmt::format(
        "<retCTeOS xmlns=\"{}\" versao=\"3.00\"><tpAmb>{}</tpAmb><cUF>{}</cUF>"
        "<verAplic>{}</verAplic><cStat>{}</cStat><xMotivo>{}</xMotivo>{}</retCTeOS>",
        kNs, r.tpAmb, r.cUF, kVerAplic, cStat, MotivoDoStatus(cStat), protocolo);
}

std::string Autoridade::consulta(const Requisicao& r) {
    std::string chave = Texto(r.dados, "chCTe");
    int cStat = 217;
    std::string conteudo;
    if (falhaSchema(r.dados, "consSitCTe_v3.00.xsd")) {
        cStat = 215;
    } else if (auto cte = estado_.BuscarCTe(chave)) {
        cStat = cte->cancelado ? 101 : 100;
        conteudo = cte->protocolo;
        for (const auto& evento : estado_.Eventos(chave))
            conteudo += evento;
    }
    return fmt::format(
        "<retConsSitCTe xmlns=\"{}\" versao=\"3.00\"><tpAmb>{}</tpAmb><verAplic>{}</verAplic>"
        "<cStat>{}</cStat><xMotivo>{}</xMotivo><cUF>{}</cUF>{}</retConsSitCTe>",
        kNs, r.tpAmb, kVerAplic, cStat, MotivoDoStatus(cStat), r.cUF, conteudo);
}

std::string Autoridade::inutilizacao(const Requisicao& r) {
    xmlNodePtr inf = Procurar(r.dados, "infInut");
    std::string cnpj = Texto(inf, "CNPJ");
    std::string ano = Texto(inf, "ano");
    std::string modelo = Texto(inf, "mod");
    std::string serie = Texto(inf, "serie");
    std::string inicio = Texto(inf, "nCTIni");
    std::string fim = Texto(inf, "nCTFin");
    int cStat = 102;
    if (falhaSchema(r.dados, "inutCTe_v3.00.xsd"))
        cStat = 215;
    else if (Texto(inf, "tpAmb") != std::to_string(r.tpAmb))
        cStat = 252;
    else if (!assinaturaValida(r.dados))
        cStat = 297;
    else if (cnpjBase(cnpj) != cnpjBase(r.cnpjCertificado))
        cStat = 213;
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
            Escapar(fim), agora(), novoProtocolo(r.cUF));
    return fmt::format(
        "<retInutCTe xmlns=\"{}\" versao=\"3.00\"><infInut>{}</infInut></retInutCTe>", kNs, corpo);
}

std::string Autoridade::evento(const Requisicao& r, const Cenario& c) {
    xmlNodePtr inf = Procurar(r.dados, "infEvento");
    std::string chave = Texto(inf, "chCTe");
    std::string tpEvento = Texto(inf, "tpEvento");
    std::string nSeq = Texto(inf, "nSeqEvento");
    std::string cOrgao = Texto(inf, "cOrgao");
    auto cte = estado_.BuscarCTe(chave);
    const bool epec = tpEvento == "110113";
    // An EPEC comes before its CT-e: registered, but linked to nothing yet.
    const int registrado = epec && !cte ? 136 : 135;
    int cStat = registrado;
    const char* schemaDetalhe = tpEvento == "110111"   ? "evCancCTe_v3.00.xsd"
                                : tpEvento == "110110" ? "evCCeCTe_v3.00.xsd"
                                : epec                 ? "evEPECCTe_v3.00.xsd"
                                                       : nullptr;
    if (falhaSchema(r.dados, "eventoCTe_v3.00.xsd"))
        cStat = 215;
    else if (schemaDetalhe &&
             falhaSchema(PrimeiroFilhoElemento(Procurar(inf, "detEvento")), schemaDetalhe))
        cStat = 215;
    else if (Texto(inf, "tpAmb") != std::to_string(r.tpAmb))
        cStat = 252;
    else if (!assinaturaValida(r.dados))
        cStat = 297;
    else if (cnpjBase(Texto(inf, "CNPJ")) != cnpjBase(r.cnpjCertificado))
        cStat = 213;
    else if (auto rejeicao = c.RejeicaoEvento(chave))
        cStat = *rejeicao;
    else if (!cte && !epec)
        cStat = 217;
    else if (cte && cte->cancelado && tpEvento == "110111")
        cStat = 218;
    else if (estado_.EventoExiste(chave, tpEvento, nSeq))
        cStat = 631;

    std::string corpo = fmt::format(
        "<tpAmb>{}</tpAmb><verAplic>{}</verAplic><cOrgao>{}</cOrgao><cStat>{}</cStat>"
        "<xMotivo>{}</xMotivo>",
        r.tpAmb, kVerAplic, cStat == 215 ? std::to_string(r.cUF) : Escapar(cOrgao), cStat,
        MotivoDoStatus(cStat));
    if (cStat == registrado) {
        std::string xEvento = tpEvento == "110111"   ? "Cancelamento"
                              : tpEvento == "110110" ? "Carta de Correcao"
                              : epec                 ? "EPEC"
                                                     : "Evento";
        corpo += fmt::format(
            "<chCTe>{}</chCTe><tpEvento>{}</tpEvento><xEvento>{}</xEvento>"
            "<nSeqEvento>{}</nSeqEvento><dhRegEvento>{}</dhRegEvento><nProt>{}</nProt>",
            Escapar(chave), Escapar(tpEvento), xEvento, Escapar(nSeq), agora(),
            novoProtocolo(r.cUF));
    }
    std::string ret = fmt::format(
        "<retEventoCTe xmlns=\"{}\" versao=\"3.00\"><infEvento>{}</infEvento></retEventoCTe>", kNs,
        corpo);
    if (cStat == registrado) {
        estado_.GuardarEvento(chave, tpEvento, nSeq,
                              fmt::format("<procEventoCTe xmlns=\"{}\" versao=\"3.00\">{}{}"
                                          "</procEventoCTe>",
                                          kNs, Serializar(r.dados), ret));
        if (tpEvento == "110111" && cte)
            estado_.MarcarCancelado(chave);
    }
    return ret;
}

}  // namespace simulador
