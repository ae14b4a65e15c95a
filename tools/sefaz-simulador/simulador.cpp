// The simulator's HTTPS server: client certificates, SOAP envelopes, the endpoint table.
#include "simulador.h"

#include "autoridade.h"
#include "cte/sefaz/certificate_data.h"
#include "cte/sefaz/tabela_servicos.h"
#include "dados_compactados.h"
#include "documento_xml.h"
#include "envelope_recebido.h"
#include "forma_mensagem.h"
#include "servico_simulado.h"

#include <httplib.h>

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

namespace simulador {

namespace {

constexpr const char* kMimeSoap = "application/soap+xml; charset=utf-8";
constexpr const char* kAbertura =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

// A SOAP 1.2 fault: Sender for a request the binding refuses, Receiver for the server's own
// trouble, VersionMismatch for another SOAP version.
std::string falhaSoap(const std::string& motivo, const char* codigo = "soap:Receiver") {
    return std::string(kAbertura) + "<soap:Body><soap:Fault><soap:Code><soap:Value>" + codigo +
           "</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt-BR\">" +
           Escapar(motivo) + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}

// 3.00 answers with the header it was asked with; 4.00 has none.
std::string envelopeResposta(const ServicoSimulado& servico, const std::string& documento,
                             int cUF) {
    const std::string ns = servico.nameSpace();
    const std::string cabecalho =
        servico.leiaute400()
            ? ""
            : fmt::format(
                  "<soap:Header><cteCabecMsg xmlns=\"{}\"><cUF>{}</cUF><versaoDados>3.00"
                  "</versaoDados></cteCabecMsg></soap:Header>",
                  ns, cUF);
    return fmt::format("{}{}<soap:Body><{} xmlns=\"{}\">{}</{}></soap:Body></soap:Envelope>",
                       kAbertura, cabecalho, servico.resultado, ns, documento, servico.resultado);
}

// The layout a 4.00 message declares: its root's versao, the infCte's for a CT-e.
std::string versaoDaMensagem(xmlNodePtr mensagem) {
    const std::string nome = NomeLocal(mensagem);
    return Atributo(nome == "CTe" || nome == "CTeOS" ? Procurar(mensagem, "infCte") : mensagem,
                    "versao");
}

std::string cnpjDoCliente(const httplib::Request& req) {
    if (req.ssl == nullptr)
        return "";
    X509* cert = SSL_get1_peer_certificate(req.ssl);
    if (cert == nullptr)
        return "";
    std::string cnpj =
        cte::sefaz::LerDadosCertificado(cert, cte::sefaz::TipoCertificado::tpcA1).CNPJ;
    X509_free(cert);
    return cnpj;
}

std::string lerArquivo(const std::filesystem::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada)
        throw std::runtime_error("Arquivo não encontrado: " + arquivo.string());
    std::ostringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}

std::filesystem::path pastaSchemas400(const OpcoesSimulador& opcoes) {
    if (!opcoes.pastaSchemas400.empty())
        return opcoes.pastaSchemas400;
    std::filesystem::path v300 = opcoes.pastaSchemas;
    if (!v300.has_filename())
        v300 = v300.parent_path();  // "Schemas/V300/"
    return v300.parent_path() / "V400";
}

// The keys of the 4.00 services and the service each names.
constexpr std::array<std::pair<const char*, const char*>, 5> kChaves400{{
    {"CTeRecepcaoSinc_4.00", "CTeRecepcaoSincV4"},
    {"CTeRecepcaoOS_4.00", "CTeRecepcaoOSV4"},
    {"CTeConsultaProtocolo_4.00", "CTeConsultaV4"},
    {"CTeStatusServico_4.00", "CTeStatusServicoV4"},
    {"RecepcaoEvento_4.00", "CTeRecepcaoEventoV4"},
}};

std::string enderecos400(int porta, char ambiente) {
    std::string linhas;
    for (const auto& [chave, servico] : kChaves400)
        linhas += fmt::format("{}=https://127.0.0.1:{}/{}/{}\r\n", chave, porta, ambiente, servico);
    return linhas;
}

}  // namespace

std::string TabelaServicosDoSimulador(int porta) {
    std::istringstream linhas{std::string(cte::sefaz::TabelaServicos::TabelaEmbutida())};
    std::string linha;
    std::string saida;
    char ambiente = 'H';
    bool emSecao = false;
    while (std::getline(linhas, linha)) {
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        if (linha.starts_with("[") && linha.size() > 3) {
            // The 4.00 keys close the section before, beside its 3.00 ones.
            if (emSecao)
                saida += enderecos400(porta, ambiente);
            ambiente = linha[linha.size() - 2];
            emSecao = true;
        }
        auto igual = linha.find('=');
        auto traco = linha.find('_');
        if (igual != std::string::npos && linha.substr(0, igual).ends_with("_4.00"))
            continue;  // a 4.00 address of the table: ours are written above
        if (igual != std::string::npos && igual + 1 < linha.size() && traco < igual &&
            !linha.starts_with(";"))
            linha = fmt::format("{}=https://127.0.0.1:{}/{}/{}", linha.substr(0, igual), porta,
                                ambiente, linha.substr(0, traco));
        saida += linha + "\r\n";
    }
    if (emSecao)
        saida += enderecos400(porta, ambiente);
    return saida;
}

struct Simulador::Impl {
    OpcoesSimulador opcoes;
    CertificadoServidor certificado;
    Autoridade autoridade;
    httplib::SSLServer servidor;
    std::thread escuta;
    std::atomic<bool> escutaEncerrada{false};
    int porta = 0;
    std::mutex trava;
    std::condition_variable parado;
    bool parando = false;
    ContagemPedidos pedidos;

    explicit Impl(const OpcoesSimulador& o)
        : opcoes(o),
          certificado(PrepararCertificadoServidor(o.pasta)),
          autoridade(o.pasta, o.pastaSchemas, pastaSchemas400(o), lerArquivo(o.autoridadeClientes)),
          servidor([this](SSL_CTX& ctx) { return configurarTls(ctx); }) {}

    bool configurarTls(SSL_CTX& ctx) {
        const std::string clientes = opcoes.autoridadeClientes.string();
        if (SSL_CTX_use_certificate_chain_file(&ctx, certificado.certificado.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(&ctx, certificado.chave.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_load_verify_locations(&ctx, clientes.c_str(), nullptr) != 1)
            return false;
        SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(clientes.c_str()));
        SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // A client resuming its TLS session is refused without a session context.
        static const unsigned char contexto[] = "qv-sefaz-simulador";
        SSL_CTX_set_session_id_context(&ctx, contexto, sizeof contexto - 1);
        return true;
    }

    void atender(const httplib::Request& req, httplib::Response& res) {
        const std::string servico = req.matches[2];
        Cenario cenario = Cenario::Ler(opcoes.pasta);
        switch (cenario.Modo(servico, pedidos.Contar(cenario, servico))) {
            case ModoResposta::SemResposta:
                semResposta(res);
                return;
            case ModoResposta::ProcessaSemResposta:
                // The authority keeps what it decided; only its answer is lost.
                processar(req, res);
                semResposta(res);
                return;
            case ModoResposta::Http500:
                res.status = 500;
                res.set_content(falhaSoap("Erro interno simulado"), kMimeSoap);
                return;
            case ModoResposta::CorpoMalformado:
                res.set_content(std::string(kAbertura) + "<soap:Body><retConsStatServCte><cStat>10",
                                kMimeSoap);
                return;
            case ModoResposta::Normal:
                processar(req, res);
                return;
        }
    }

    // Held past the client's time-out (or until the simulator stops), then nothing to read.
    void semResposta(httplib::Response& res) {
        {
            std::unique_lock espera(trava);
            parado.wait_for(espera, std::chrono::seconds(opcoes.segundosSemResposta),
                            [this] { return parando; });
        }
        res.status = 504;
        res.body.clear();
        res.headers.erase("Content-Type");
    }

    void processar(const httplib::Request& req, httplib::Response& res) {
        const std::string& ambiente = req.matches[1];
        const std::string servico = req.matches[2];
        const std::optional<ServicoSimulado> descricao = ServicoDoEndereco(servico);
        if (!descricao) {
            res.status = 404;
            res.set_content(falhaSoap("Serviço desconhecido: " + servico, "soap:Sender"),
                            kMimeSoap);
            return;
        }
        EnvelopeRecebido envelope =
            LerEnvelope(req.get_header_value("Content-Type"), req.get_header_value("SOAPAction"),
                        req.body, *descricao);
        if (envelope.falha) {
            res.status = envelope.falha->status;
            res.set_content(falhaSoap(envelope.falha->motivo, envelope.falha->codigo), kMimeSoap);
            return;
        }
        Requisicao r;
        r.servico = servico;
        r.versao = descricao->versao;
        r.tpAmb = ambiente == "P" ? 1 : 2;
        r.cnpjCertificado = cnpjDoCliente(req);
        if (descricao->leiaute400()) {
            // The decompressed document lives as long as the request is answered.
            std::optional<DocumentoXml> descompactado;
            if (!lerMensagem400(*descricao, envelope, r, descompactado, req.body.size(), res))
                return;
            responder(*descricao, r, res);
            return;
        }
        // Two digits or nothing: "35x" is no state code.
        const std::string cUF = Texto(envelope.cabecalho, "cUF");
        r.cUF = cUF.size() == 2 && std::isdigit(static_cast<unsigned char>(cUF[0])) &&
                        std::isdigit(static_cast<unsigned char>(cUF[1]))
                    ? std::stoi(cUF)
                    : 0;
        r.dados = PrimeiroFilhoElemento(envelope.dadosMsg);
        if (r.dados == nullptr) {
            semMensagem(res);
            return;
        }
        if (req.body.size() > kLimiteMensagem)
            r.rejeicao = 214;
        else if (Texto(envelope.cabecalho, "versaoDados") != "3.00")
            r.rejeicao = 239;
        else
            r.rejeicao = FalhaDeForma(envelope.dadosMsg, envelope.documento.codificacaoDeclarada());
        responder(*descricao, r, res);
    }

    static void semMensagem(httplib::Response& res) {
        res.status = 400;
        res.set_content(falhaSoap("Elemento cteDadosMsg sem mensagem", "soap:Sender"), kMimeSoap);
    }

    // The data area of a 4.00 request and the rules of the message as a whole, in the manual's
    // order: decompression (reception), size, form, version. False when the SOAP layer already
    // answered.
    static bool lerMensagem400(const ServicoSimulado& servico, const EnvelopeRecebido& envelope,
                               Requisicao& r, std::optional<DocumentoXml>& descompactado,
                               std::size_t tamanhoPedido, httplib::Response& res) {
        if (tamanhoPedido > kLimiteMensagem) {
            r.rejeicao = 214;
            return true;
        }
        if (!servico.compactado) {
            r.dados = PrimeiroFilhoElemento(envelope.dadosMsg);
            if (r.dados == nullptr) {
                semMensagem(res);
                return false;
            }
            r.rejeicao = FalhaDeForma(envelope.dadosMsg, envelope.documento.codificacaoDeclarada());
        } else {
            DadosDescompactados dados = Descompactar(envelope.dadosMsg);
            r.rejeicao = dados.rejeicao;
            if (r.rejeicao)
                return true;
            descompactado.emplace(dados.xml);
            if (!descompactado->valido()) {
                r.rejeicao = 243;
                return true;
            }
            r.dados = descompactado->raiz();
            r.rejeicao = FalhaDeForma(*descompactado, dados.xml);
        }
        if (!r.rejeicao && versaoDaMensagem(r.dados) != servico.versao)
            r.rejeicao = 239;
        return true;
    }

    void responder(const ServicoSimulado& servico, const Requisicao& r, httplib::Response& res) {
        try {
            res.set_content(envelopeResposta(servico, autoridade.Atender(r), r.cUF), kMimeSoap);
        } catch (const std::exception& erro) {
            res.status = 500;
            res.set_content(falhaSoap(erro.what()), kMimeSoap);
        }
    }
};

Simulador::Simulador(const OpcoesSimulador& opcoes) : impl_(std::make_unique<Impl>(opcoes)) {
    Impl& i = *impl_;
    if (!i.servidor.is_valid())
        throw std::runtime_error(
            "Simulador: certificado do servidor ou autoridade dos clientes "
            "inválidos em " +
            opcoes.pasta.string());
    i.servidor.set_payload_max_length(4 * 1024 * 1024);
    // An idle kept-alive connection holds a worker, and stopping waits for it.
    i.servidor.set_keep_alive_timeout(1);
    i.servidor.set_tcp_nodelay(true);  // small answers are not held back by Nagle
    i.servidor.Post(R"(/([HP])/(\w+))", [&i](const httplib::Request& req, httplib::Response& res) {
        i.atender(req, res);
    });
    i.porta = opcoes.porta == 0
                  ? i.servidor.bind_to_any_port("127.0.0.1")
                  : (i.servidor.bind_to_port("127.0.0.1", opcoes.porta) ? opcoes.porta : -1);
    if (i.porta <= 0)
        throw std::runtime_error(fmt::format("Simulador: porta {} indisponível", opcoes.porta));
    std::ofstream(tabelaServicos(), std::ios::binary) << TabelaServicosDoSimulador(i.porta);
    i.escuta = std::thread([&i] {
        i.servidor.listen_after_bind();
        i.escutaEncerrada = true;
    });
    while (!i.servidor.is_running() && !i.escutaEncerrada)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!i.servidor.is_running()) {
        i.escuta.join();
        throw std::runtime_error("Simulador: não foi possível atender em 127.0.0.1");
    }
}

Simulador::~Simulador() {
    Parar();
}

void Simulador::Parar() {
    {
        const std::lock_guard guarda(impl_->trava);
        impl_->parando = true;
    }
    impl_->parado.notify_all();
    impl_->servidor.stop();
    if (impl_->escuta.joinable())
        impl_->escuta.join();
}

int Simulador::porta() const {
    return impl_->porta;
}

std::string Simulador::url(std::string_view servico, char ambiente) const {
    return fmt::format("https://127.0.0.1:{}/{}/{}", impl_->porta, ambiente, servico);
}

const CertificadoServidor& Simulador::certificado() const {
    return impl_->certificado;
}

std::filesystem::path Simulador::tabelaServicos() const {
    return impl_->opcoes.pasta / "CTeServicos.ini";
}

}  // namespace simulador
