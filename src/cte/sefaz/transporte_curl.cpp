// HTTPS transport to the authority over libcurl, always verifying the server.
#include "cte/sefaz/transporte_curl.h"

#include "cte/sefaz/envelope_soap.h"
#include "cte/sefaz/resposta_ilegivel.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace cte::sefaz {

namespace {

void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long prazoTotal(const WebServicesConf& conf) {
    if (conf.PrazoTotal > 0)
        return conf.PrazoTotal;
    return conf.TimeOut > 0 ? 3L * conf.TimeOut : 0;
}

// PEM text held only during one call and wiped when dropped (it may be the private key).
class PemTemporario {
  public:
    PemTemporario() = default;
    PemTemporario(const PemTemporario&) = delete;
    PemTemporario& operator=(const PemTemporario&) = delete;
    ~PemTemporario() { OPENSSL_cleanse(texto_.data(), texto_.size()); }

    template <typename Escrever>
    bool gerar(Escrever escrever) {
        BIO* bio = BIO_new(BIO_s_secmem());
        if (bio == nullptr)
            return false;
        bool ok = escrever(bio) == 1;
        char* dados = nullptr;
        long tamanho = BIO_get_mem_data(bio, &dados);
        if (ok && tamanho > 0)
            texto_.assign(dados, static_cast<std::size_t>(tamanho));
        BIO_free(bio);
        return ok && !texto_.empty();
    }
    curl_blob blob() { return {texto_.data(), texto_.size(), CURL_BLOB_NOCOPY}; }

  private:
    std::string texto_;
};

struct Cabecalhos {
    curl_slist* lista = nullptr;
    ~Cabecalhos() { curl_slist_free_all(lista); }
    void incluir(const std::string& linha) { lista = curl_slist_append(lista, linha.c_str()); }
};

std::string mensagemErro(int codigoInterno, long codigoHTTP, const std::string& url,
                         const std::string& causa) {
    return fmt::format("Erro Interno: {}\r\nErro HTTP: {}\r\nURL: {}\r\n{}", codigoInterno,
                       codigoHTTP, url, causa);
}

FalhaTransporte tipoDaFalha(CURLcode codigo) {
    switch (codigo) {
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_ABORTED_BY_CALLBACK:
            return FalhaTransporte::TimeOut;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
            return FalhaTransporte::Certificado;
        default:
            return FalhaTransporte::Conexao;
    }
}

std::string causaEmPortugues(CURLcode codigo, const WebServicesConf& conf) {
    switch (codigo) {
        case CURLE_OPERATION_TIMEDOUT:
            return fmt::format("Tempo limite de {} ms esgotado sem resposta do servidor",
                               conf.TimeOut);
        case CURLE_ABORTED_BY_CALLBACK:
            return fmt::format(
                "Tempo limite de {} ms para a chamada inteira esgotado antes do "
                "fim da resposta do servidor",
                prazoTotal(conf));
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ISSUER_ERROR:
            return "O certificado do servidor não é confiável: não foi validado pelas "
                   "autoridades certificadoras configuradas";
        case CURLE_SSL_CACERT_BADFILE:
            return fmt::format("Arquivo de autoridades certificadoras inválido: {}",
                               conf.ArquivoCAs);
        case CURLE_SSL_CERTPROBLEM:
            return "O certificado digital da empresa não pôde ser usado na conexão";
        case CURLE_SSL_CONNECT_ERROR:
            return "Falha ao estabelecer a conexão segura com o servidor";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Servidor não encontrado";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Proxy não encontrado";
        case CURLE_COULDNT_CONNECT:
            return "Não foi possível conectar ao servidor";
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return "A conexão foi encerrada pelo servidor";
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "Endereço do serviço inválido";
        default:
            return "Falha de comunicação com o servidor";
    }
}

// That TLS version as both the least and the most accepted.
long somente(long versao) {
    return versao | (versao << 16);
}

long versaoTls(TipoSSL tipo) {
    switch (tipo) {
        case TipoSSL::LT_TLSv1:
            return somente(CURL_SSLVERSION_TLSv1_0);
        case TipoSSL::LT_TLSv1_1:
            return somente(CURL_SSLVERSION_TLSv1_1);
        case TipoSSL::LT_TLSv1_2:
            return somente(CURL_SSLVERSION_TLSv1_2);
        // SSLv2 and SSLv3 are broken and SSHv2 is no TLS version: the best TLS both sides
        // offer is negotiated instead of a protocol that would expose the company's data.
        default:
            return CURL_SSLVERSION_DEFAULT;
    }
}

bool enderecoHttps(std::string_view url) {
    constexpr std::string_view kHttps = "https://";
    return url.size() > kHttps.size() &&
           std::equal(kHttps.begin(), kHttps.end(), url.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// The reason of a SOAP fault, whatever prefix the server gives the envelope.
std::string motivoFalhaSoap(const std::string& resposta) {
    for (const char* elemento : {"soap:Text", "soap12:Text", "env:Text", "s:Text", "Text"})
        if (std::string motivo = SeparaResultado(resposta, elemento); !motivo.empty())
            return motivo.size() > 300 ? motivo.substr(0, 300) : motivo;
    return "";
}

// The answer body as it arrives, refused past its cap (the transfer then ends).
struct CorpoResposta {
    std::string texto;
    std::size_t limite = 0;
    bool excedido = false;
};

std::size_t guardarResposta(char* dados, std::size_t, std::size_t n, void* destino) {
    auto* corpo = static_cast<CorpoResposta*>(destino);
    if (corpo->texto.size() + n > corpo->limite) {
        corpo->excedido = true;
        return 0;
    }
    corpo->texto.append(dados, n);
    return n;
}

// The company certificate followed by the authorities its file carried.
bool escreverCadeia(BIO* bio, const Certificado& certificado) {
    if (PEM_write_bio_X509(bio, certificado.x509()) != 1)
        return false;
    return std::ranges::all_of(certificado.cadeia(), [bio](X509* autoridade) {
        return PEM_write_bio_X509(bio, autoridade) == 1;
    });
}

}  // namespace

// One libcurl handle with its own connection cache.
struct TransporteCurl::Conexao {
    CURL* easy;
    CURLM* multi;
    std::atomic<bool> abortar{false};

    Conexao() : easy(curl_easy_init()), multi(curl_multi_init()) {
        if (easy == nullptr || multi == nullptr)
            throw std::bad_alloc();
    }
    ~Conexao() {
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
    }
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    std::string executar(const PedidoSoap& pedido, const WebServicesConf& conf,
                         const Certificado* certificado);

  private:
    CURLcode transferir(long timeOutMs, long prazoMs);
};

// Runs the transfer; TimeOut without a byte sent or received ends it (libcurl's own low-speed
// check averages over several seconds, too coarse for the receive time-out), and so does the
// whole call outlasting its deadline (a server dripping a byte now and then).
CURLcode TransporteCurl::Conexao::transferir(long timeOutMs, long prazoMs) {
    using Relogio = std::chrono::steady_clock;
    curl_multi_add_handle(multi, easy);
    int ativos = 1;
    CURLcode resultado = CURLE_OK;
    curl_off_t movidos = -1;
    const auto inicio = Relogio::now();
    auto ultimaAtividade = inicio;
    while (ativos > 0) {
        if (curl_multi_perform(multi, &ativos) != CURLM_OK) {
            resultado = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (ativos == 0)
            break;
        if (abortar ||
            (prazoMs > 0 && Relogio::now() - inicio >= std::chrono::milliseconds(prazoMs))) {
            resultado = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_off_t enviados = 0;
        curl_off_t recebidos = 0;
        long cabecalhos = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &enviados);
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &recebidos);
        curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &cabecalhos);
        if (curl_off_t total = enviados + recebidos + cabecalhos; total != movidos) {
            movidos = total;
            ultimaAtividade = Relogio::now();
        } else if (timeOutMs > 0 &&
                   Relogio::now() - ultimaAtividade >= std::chrono::milliseconds(timeOutMs)) {
            resultado = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    int restantes = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &restantes))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy)
            resultado = msg->data.result;
    curl_multi_remove_handle(multi, easy);
    return resultado;
}

std::string TransporteCurl::Conexao::executar(const PedidoSoap& pedido, const WebServicesConf& conf,
                                              const Certificado* certificado) {
    if (!enderecoHttps(pedido.URL))
        throw ErroTransporte(FalhaTransporte::Conexao, CURLE_UNSUPPORTED_PROTOCOL, 0,
                             mensagemErro(CURLE_UNSUPPORTED_PROTOCOL, 0, pedido.URL,
                                          "Endereço do serviço inválido: somente endereços "
                                          "https são aceitos"));
    curl_easy_reset(easy);
    CorpoResposta resposta;
    resposta.limite = conf.TamanhoMaximoResposta;
    char detalhe[CURL_ERROR_SIZE] = {};
    Cabecalhos cabecalhos;
    cabecalhos.incluir("Content-Type: " + pedido.MimeType);
    if (!pedido.SoapAction.empty() && pedido.SoapAction != "*")
        cabecalhos.incluir("SOAPAction: \"" + pedido.SoapAction + "\"");
    cabecalhos.incluir("Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, pedido.URL.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(conf.TamanhoMaximoResposta));
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, pedido.Envelope.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(pedido.Envelope.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, cabecalhos.lista);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, guardarResposta);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);

    long timeOut = conf.TimeOut > 0 ? conf.TimeOut : 0;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeOut);

    // Only the configured proxy, never one from the environment.
    std::string proxy;
    if (!conf.ProxyHost.empty())
        proxy = conf.ProxyPort.empty() ? conf.ProxyHost : conf.ProxyHost + ":" + conf.ProxyPort;
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    if (!proxy.empty() && !conf.ProxyUser.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, conf.ProxyUser.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, conf.ProxyPass.c_str());
        // Whatever the proxy asks for: Basic, Digest, NTLM or Negotiate.
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
    }

    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, versaoTls(conf.SSLType));
    if (!conf.UsarCAsDoSistema) {
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAINFO,
                         conf.ArquivoCAs.empty() ? nullptr : conf.ArquivoCAs.c_str());
    } else if (!conf.ArquivoCAs.empty()) {
        // The extra bundle as the file, the system's authorities through their hashed folder
        // (looked up only for the issuer at hand, and the connection stays reusable).
        char* pastaSistema = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CAPATH, &pastaSistema);
        std::string pasta = pastaSistema ? pastaSistema : "/etc/ssl/certs";
        curl_easy_setopt(easy, CURLOPT_CAINFO, conf.ArquivoCAs.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, pasta.c_str());
    }

    PemTemporario pemCertificado;
    PemTemporario pemChave;
    if (certificado != nullptr) {
        bool ok = pemCertificado.gerar([&](BIO* b) {
            return escreverCadeia(b, *certificado) ? 1 : 0;
        }) && pemChave.gerar([&](BIO* b) {
            return PEM_write_bio_PrivateKey(b, certificado->chave(), nullptr, nullptr, 0, nullptr,
                                            nullptr);
        });
        if (!ok)
            throw ErroTransporte(FalhaTransporte::Certificado, 0, 0,
                                 mensagemErro(0, 0, pedido.URL,
                                              "O certificado digital da empresa não pôde ser "
                                              "preparado para a conexão"));
        curl_blob cert = pemCertificado.blob();
        curl_blob chave = pemChave.blob();
        curl_easy_setopt(easy, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(easy, CURLOPT_SSLCERT_BLOB, &cert);
        curl_easy_setopt(easy, CURLOPT_SSLKEYTYPE, "PEM");
        curl_easy_setopt(easy, CURLOPT_SSLKEY_BLOB, &chave);
    }

    CURLcode resultado = transferir(timeOut, prazoTotal(conf));
    // The handle must not keep pointers into buffers that go away with this call.
    curl_easy_setopt(easy, CURLOPT_SSLKEY_BLOB, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSLCERT_BLOB, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    long statusProxy = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &statusProxy);
    if (statusProxy == 407 || status == 407)
        throw ErroTransporte(FalhaTransporte::Proxy, resultado, 407,
                             mensagemErro(resultado, 407, pedido.URL,
                                          "O proxy recusou a conexão: exige autenticação ou não "
                                          "aceitou o usuário e a senha configurados (HTTP 407)"));
    if (resposta.excedido || resultado == CURLE_FILESIZE_EXCEEDED)
        throw ErroTransporte(FalhaTransporte::RespostaIlegivel, resultado, static_cast<int>(status),
                             mensagemErro(resultado, status, pedido.URL,
                                          MensagemRespostaIlegivel(
                                              static_cast<int>(status),
                                              fmt::format("a resposta passa do limite de {} bytes",
                                                          conf.TamanhoMaximoResposta),
                                              resposta.texto)));
    if (resultado != CURLE_OK) {
        std::string causa = causaEmPortugues(resultado, conf);
        if (detalhe[0] != '\0')
            causa += fmt::format(" ({})", detalhe);
        throw ErroTransporte(tipoDaFalha(resultado), resultado, static_cast<int>(status),
                             mensagemErro(resultado, status, pedido.URL, causa));
    }
    if (status < 200 || status > 299) {
        std::string causa = fmt::format("O servidor respondeu com o status HTTP {}", status);
        if (std::string motivo = motivoFalhaSoap(resposta.texto); !motivo.empty())
            causa += ": " + motivo;
        else if (!resposta.texto.empty())
            causa += ".\r\nInício da resposta: " + InicioDaResposta(resposta.texto);
        throw ErroTransporte(FalhaTransporte::HTTP, 0, static_cast<int>(status),
                             mensagemErro(0, status, pedido.URL, causa));
    }
    if (std::string problema = ProblemaEnvelopeResposta(resposta.texto); !problema.empty())
        throw ErroTransporte(FalhaTransporte::RespostaIlegivel, 0, static_cast<int>(status),
                             mensagemErro(0, status, pedido.URL,
                                          MensagemRespostaIlegivel(static_cast<int>(status),
                                                                   problema, resposta.texto)));
    return std::move(resposta.texto);
}

TransporteCurl::TransporteCurl(const WebServicesConf& conf, FonteCertificado certificado)
    : conf_(conf), certificado_(std::move(certificado)) {
    iniciarCurl();
}

TransporteCurl::~TransporteCurl() = default;

std::string TransporteCurl::Enviar(const PedidoSoap& pedido) {
    const std::lock_guard guarda(trava_);
    if (conf_.TimeOutPorThread)
        return enviarNaThread(pedido);
    auto certificado = certificado_ ? certificado_() : nullptr;
    if (!conexao_)
        conexao_ = std::make_unique<Conexao>();
    return conexao_->executar(pedido, conf_, certificado.get());
}

// The worker uses a handle of its own; the caller waits at most TimeOut, polling every 50 ms,
// and stops the worker when the time is up.
std::string TransporteCurl::enviarNaThread(const PedidoSoap& pedido) {
    auto certificado = certificado_ ? certificado_() : nullptr;
    Conexao conexao;
    std::string resposta;
    std::exception_ptr erro;
    std::atomic<bool> terminou{false};
    std::thread trabalhador([&] {
        try {
            resposta = conexao.executar(pedido, conf_, certificado.get());
        } catch (...) {
            erro = std::current_exception();
        }
        terminou = true;
    });
    const auto inicio = std::chrono::steady_clock::now();
    const auto limite = std::chrono::milliseconds(std::max(0, conf_.TimeOut));
    while (!terminou && std::chrono::steady_clock::now() - inicio < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!terminou) {
        conexao.abortar = true;
        curl_multi_wakeup(conexao.multi);
    }
    trabalhador.join();
    if (!terminou || (erro && conexao.abortar))
        throw ErroTransporte(FalhaTransporte::TimeOut, 0, 0,
                             "Timeout - Não foi possível obter a resposta do servidor");
    if (erro) {
        try {
            std::rethrow_exception(erro);
        } catch (const ErroTransporte& e) {
            throw ErroTransporte(FalhaTransporte::Thread, e.codigoInterno(), e.codigoHTTP(),
                                 std::string("Erro na thread de envio: ") + e.what());
        } catch (const std::exception& e) {
            throw ErroTransporte(FalhaTransporte::Thread, 0, 0,
                                 std::string("Erro na thread de envio: ") + e.what());
        }
    }
    if (resposta.empty())
        throw ErroTransporte(FalhaTransporte::TimeOut, 0, 0,
                             "Timeout - Não foi possível obter a resposta do servidor");
    return resposta;
}

}  // namespace cte::sefaz
