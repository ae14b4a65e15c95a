#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace sefaz_testing {

// An HTTPS server on 127.0.0.1 (a free port) that answers every POST with `atender`, with the
// simulator's server identity kept in `pasta` (its authority in autoridade()). For answers no
// authority gives: HTML pages, oversized or dripping bodies.
class ServidorHttpsTeste {
  public:
    using Atender = std::function<void(const httplib::Request&, httplib::Response&)>;
    ServidorHttpsTeste(const std::filesystem::path& pasta, Atender atender);
    ~ServidorHttpsTeste();
    ServidorHttpsTeste(const ServidorHttpsTeste&) = delete;
    ServidorHttpsTeste& operator=(const ServidorHttpsTeste&) = delete;

    std::string url() const;
    const std::filesystem::path& autoridade() const { return autoridade_; }

  private:
    std::filesystem::path autoridade_;
    std::unique_ptr<httplib::SSLServer> servidor_;
    std::thread escuta_;
    int porta_ = 0;
};

// An HTTP proxy on 127.0.0.1 that opens CONNECT tunnels to 127.0.0.1 only, after the client
// proved the user and password by the one scheme it offers.
class ProxyTeste {
  public:
    enum class Esquema { Basic, Digest };
    ProxyTeste(Esquema esquema, std::string usuario, std::string senha);
    ~ProxyTeste();
    ProxyTeste(const ProxyTeste&) = delete;
    ProxyTeste& operator=(const ProxyTeste&) = delete;

    int porta() const { return porta_; }
    int tuneisAbertos() const { return tuneis_; }
    int recusas() const { return recusas_; }  // 407 answers given

  private:
    void aceitar();
    void atender(int cliente);
    bool autorizado(const std::string& pedido) const;

    Esquema esquema_;
    std::string usuario_;
    std::string senha_;
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<int> tuneis_{0};
    std::atomic<int> recusas_{0};
    std::thread aceitador_;
};

}  // namespace sefaz_testing
