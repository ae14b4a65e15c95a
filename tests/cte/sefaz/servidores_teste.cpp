// Loopback HTTPS server and HTTP proxy for the transport tests.
#include "servidores_teste.h"

#include "certificado_servidor.h"

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>

namespace sefaz_testing {

// Runs two small servers on the loopback address, each with its own thread: an HTTPS server that
// passes any POST to a function given by the test, and a proxy that opens CONNECT tunnels once the
// client has authenticated. Both bind to a free port before their thread starts, so the port is
// known when the constructor returns. In the proxy, one thread accepts and each connection gets
// another, which reads requests, checks credentials and then copies bytes both ways. The
// destructors first make the blocking calls end and then join, since a thread still running would
// use a destroyed object.
ServidorHttpsTeste::ServidorHttpsTeste(const std::filesystem::path& pasta, Atender atender) {
    const auto identidade = simulador::PrepararCertificadoServidor(pasta);
    autoridade_ = identidade.autoridade;
    servidor_ = std::make_unique<httplib::SSLServer>(identidade.certificado.c_str(),
                                                     identidade.chave.c_str());
    // The function is captured by value because the handler outlives the constructor's parameter.
    // The pattern matches any path, so the one in url() is free to change.
    servidor_->Post(".*", [atender](const httplib::Request& req, httplib::Response& res) {
        atender(req, res);
    });
    porta_ = servidor_->bind_to_any_port("127.0.0.1");
    if (porta_ <= 0)
        throw std::runtime_error("servidor de teste sem porta");
    escuta_ = std::thread([this] { servidor_->listen_after_bind(); });
    // Waiting until the server runs lets a test connect right after construction, and means that
    // the stop() in the destructor acts on a running server.
    while (!servidor_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServidorHttpsTeste::~ServidorHttpsTeste() {
    // Ends listen_after_bind in the other thread; without it the join would wait forever.
    servidor_->stop();
    escuta_.join();
}

std::string ServidorHttpsTeste::url() const {
    return "https://127.0.0.1:" + std::to_string(porta_) + "/H/CTeStatusServico";
}

namespace {

std::string md5(const std::string& texto) {
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_Digest(texto.data(), texto.size(), resumo, &tamanho, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string saida;
    for (unsigned int i = 0; i < tamanho; ++i) {
        // High half first, in lower case: byte 0xB1 becomes "b1". Digest hashes are built over
        // this text, so upper case would give other results.
        saida += hex[resumo[i] >> 4];
        saida += hex[resumo[i] & 0xF];
    }
    return saida;
}

std::string base64(const std::string& texto) {
    // Base64 takes four characters for each started group of three bytes, and EVP_EncodeBlock adds
    // a terminating zero, hence the + 1. Five bytes need 8 + 1; the resize then drops the zero.
    std::string saida(4 * ((texto.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()),
                                  static_cast<int>(texto.size()));
    saida.resize(static_cast<std::size_t>(n));
    return saida;
}

// The value of a request header, name compared without case; empty when absent.
std::string cabecalho(const std::string& pedido, const std::string& nome) {
    std::string minusculo = pedido;
    std::transform(minusculo.begin(), minusculo.end(), minusculo.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading line break ties the match to the start of a line, so the name is not found
    // inside a longer header name.
    std::string procurado = "\r\n" + nome + ":";
    std::transform(procurado.begin(), procurado.end(), procurado.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto pos = minusculo.find(procurado);
    if (pos == std::string::npos)
        return {};
    const auto inicio = pedido.find_first_not_of(' ', pos + procurado.size());
    // Lowering the case keeps the length, so a position found in the copy is valid in the
    // original, from which the value is taken with its case intact.
    return pedido.substr(inicio, pedido.find("\r\n", inicio) - inicio);
}

// key="value" or key=value pairs of a Digest header.
std::map<std::string, std::string> parametrosDigest(const std::string& valor) {
    std::map<std::string, std::string> parametros;
    // Starts at the space after the scheme name; a value without a space gives an empty map.
    std::size_t pos = valor.find(' ');
    while (pos != std::string::npos && pos < valor.size()) {
        const auto igual = valor.find('=', pos);
        if (igual == std::string::npos)
            break;
        std::string chave = valor.substr(pos, igual - pos);
        // Each later key is cut out with the separators before it, so ", nc" becomes "nc".
        chave.erase(0, chave.find_first_not_of(" ,"));
        std::string conteudo;
        std::size_t fim = 0;
        // A quoted value runs to its closing quote and may contain commas; a bare one ends at the
        // next comma or at the end of the text, where npos also ends the loop.
        if (valor[igual + 1] == '"') {
            fim = valor.find('"', igual + 2);
            conteudo = valor.substr(igual + 2, fim - igual - 2);
            ++fim;
        } else {
            fim = valor.find(',', igual + 1);
            conteudo = valor.substr(igual + 1, fim == std::string::npos ? fim : fim - igual - 1);
        }
        parametros[chave] = conteudo;
        pos = fim;
    }
    return parametros;
}

bool enviarTudo(int socket, const std::string& texto) {
    // One send call, with success meaning that the whole text was taken. MSG_NOSIGNAL turns a
    // closed peer into an error result, where SIGPIPE would end the test process.
    return ::send(socket, texto.data(), texto.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(texto.size());
}

void encaminhar(int a, int b) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char bloco[16384];
    // The tunnel ends when either side closes or fails, or after ten seconds with no traffic at
    // all.
    while (::poll(fds, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            // Hang-ups and errors are read as well, because recv then returns zero or less and
            // ends the loop.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t lidos = ::recv(fds[i].fd, bloco, sizeof bloco, 0);
            if (lidos <= 0 || ::send(fds[1 - i].fd, bloco, static_cast<std::size_t>(lidos),
                                     MSG_NOSIGNAL) != lidos)
                return;
        }
    }
}

// Shared by the challenge and the check, so an answer is accepted on any connection of the proxy.
constexpr const char* kNonce = "b1f4a9c3e7d2";

}  // namespace

ProxyTeste::ProxyTeste(Esquema esquema, std::string usuario, std::string senha)
    : esquema_(esquema), usuario_(std::move(usuario)), senha_(std::move(senha)) {
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which asks the system for a free one; getsockname then writes the
    // chosen port back into the same structure.
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(escuta_, 16) != 0 ||
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("proxy de teste sem porta");
    porta_ = ntohs(endereco.sin_port);
    // Started last, once the socket listens and nothing below can throw.
    aceitador_ = std::thread([this] { aceitar(); });
}

ProxyTeste::~ProxyTeste() {
    // Set before the shutdown that wakes accept4, so the loops see it. The join also waits for
    // open connections, because aceitar joins their threads; clients should be closed first.
    parar_ = true;
    ::shutdown(escuta_, SHUT_RDWR);
    ::close(escuta_);
    aceitador_.join();
}

void ProxyTeste::aceitar() {
    std::vector<std::thread> conexoes;
    while (!parar_) {
        const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0)
            break;
        // The socket is copied into the lambda, as the loop variable is gone by the next turn. The
        // lambda also closes it, so atender can return from any point.
        conexoes.emplace_back([this, cliente] {
            atender(cliente);
            ::close(cliente);
        });
    }
    for (auto& conexao : conexoes)
        conexao.join();
}

bool ProxyTeste::autorizado(const std::string& pedido) const {
    const std::string credencial = cabecalho(pedido, "Proxy-Authorization");
    if (esquema_ == Esquema::Basic)
        return credencial == "Basic " + base64(usuario_ + ":" + senha_);
    if (!credencial.starts_with("Digest "))
        return false;
    // Not const, because operator[] adds an empty text for an absent parameter; the comparison
    // below then fails without a special case.
    auto p = parametrosDigest(credencial);
    // The realm "teste" must match the one in the challenge, or no client hash would agree.
    const std::string ha1 = md5(usuario_ + ":teste:" + senha_);
    const std::string ha2 = md5("CONNECT:" + p["uri"]);
    // Recomputes the response for qop=auth from the client's own nc, cnonce and uri, so the
    // password is compared through the hash.
    const std::string esperado =
        md5(ha1 + ":" + kNonce + ":" + p["nc"] + ":" + p["cnonce"] + ":" + p["qop"] + ":" + ha2);
    return p["username"] == usuario_ && p["nonce"] == kNonce && p["response"] == esperado;
}

void ProxyTeste::atender(int cliente) {
    std::string pedido;
    char bloco[4096];
    while (!parar_) {
        const auto fim = pedido.find("\r\n\r\n");
        if (fim == std::string::npos) {
            const ssize_t lidos = ::recv(cliente, bloco, sizeof bloco, 0);
            if (lidos <= 0)
                return;
            pedido.append(bloco, static_cast<std::size_t>(lidos));
            continue;
        }
        // The + 4 takes in the blank line. Bytes past it stay in pedido for the next request or
        // for the tunnel.
        const std::string cabeca = pedido.substr(0, fim + 4);
        pedido.erase(0, fim + 4);
        // Only tunnels to this machine: "CONNECT 127.0.0.1:<port> HTTP/1.1".
        constexpr std::string_view kInicio = "CONNECT 127.0.0.1:";
        if (!cabeca.starts_with(kInicio)) {
            enviarTudo(cliente, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        if (!autorizado(cabeca)) {
            // Counts each 407, including the one for a first request sent without credentials.
            ++recusas_;
            const std::string desafio = esquema_ == Esquema::Basic
                                            ? "Basic realm=\"teste\""
                                            : std::string("Digest realm=\"teste\", nonce=\"") +
                                                  kNonce + "\", qop=\"auth\", algorithm=MD5";
            enviarTudo(cliente,
                       "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: " +
                           desafio + "\r\nContent-Length: 0\r\n\r\n");
            // The connection stays open, so the client can repeat its CONNECT with credentials on
            // the same socket.
            continue;
        }
        // stoi stops at the first character that is not a digit: "8443 HTTP/1.1" gives 8443.
        const int porta = std::stoi(cabeca.substr(kInicio.size()));
        const int destino = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        endereco.sin_port = htons(static_cast<std::uint16_t>(porta));
        if (::connect(destino, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
            ::close(destino);
            enviarTudo(cliente, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // Counted before the 200 goes out, so a client that has its answer finds the tunnel
        // already counted.
        ++tuneis_;
        enviarTudo(cliente, "HTTP/1.1 200 Connection established\r\n\r\n");
        // A client may send tunnel data together with its request; those bytes were already read
        // and must go first, or the stream would lose its start.
        if (!pedido.empty())
            enviarTudo(destino, pedido);
        encaminhar(cliente, destino);
        ::close(destino);
        return;
    }
}

}  // namespace sefaz_testing
