// A status request through our transport to the simulator on loopback, against a bare
// libcurl POST of the same envelope with the same client certificate to the same address.
// Both keep their connection between requests. Prints both medians and their ratio (the
// target is at most 2x).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/envelope_soap.h"
#include "cte/sefaz/test_certificate.h"
#include "cte/sefaz/transporte_curl.h"
#include "median_reporter.h"
#include "simulador.h"

namespace {

namespace fs = std::filesystem;
using namespace cte::sefaz;

constexpr const char* kConsStatus =
    "<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
    "<tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>";

// The simulator, the company certificate and the request, made once.
struct Cenario {
    fs::path pasta;
    std::shared_ptr<const Certificado> certificado;
    std::unique_ptr<simulador::Simulador> servidor;
    ConfiguracoesCTe conf;
    PedidoSoap pedido;
    fs::path certificadoPem;  // the baseline reads the same certificate and key from files
    fs::path chavePem;

    Cenario() {
        std::string molde = (fs::temp_directory_path() / "qvcte-bench-XXXXXX").string();
        pasta = ::mkdtemp(molde.data());
        const auto criado = CriarCertificadoTeste(
            {.CNPJ = "11222333000181", .RazaoSocial = "TRANSPORTES AGUIA LTDA", .pasta = pasta});
        certificado = RepositorioCertificados(pasta).Carregar(criado.NumeroSerie);
        servidor = std::make_unique<simulador::Simulador>(simulador::OpcoesSimulador{
            .pasta = pasta / "sefaz",
            .autoridadeClientes = criado.arquivoAC,
            .pastaSchemas = fs::path(QV_BINARY_DIR) / "QV/CTE/Schemas/V300"});
        // Ours trusts the system's authorities plus the simulator's, as installed; the
        // baseline only the simulator's.
        conf.WebServices.ArquivoCAs = servidor->certificado().autoridade.string();
        pedido.URL = servidor->url("CTeStatusServico");
        pedido.SoapAction = SoapActionServico("CteStatusServico", "/cteStatusServicoCT");
        pedido.Envelope =
            MontarEnvelopeSoap({NamespaceServico("CteStatusServico"), 35, "3.00"}, kConsStatus);
        certificadoPem = pasta / "cliente.pem";
        chavePem = pasta / "cliente-chave.pem";
        gravarPem(certificadoPem, [&](FILE* f) { return PEM_write_X509(f, certificado->x509()); });
        gravarPem(chavePem, [&](FILE* f) {
            return PEM_write_PrivateKey(f, certificado->chave(), nullptr, nullptr, 0, nullptr,
                                        nullptr);
        });
    }
    ~Cenario() {
        servidor.reset();
        std::error_code ignorado;
        fs::remove_all(pasta, ignorado);
    }

    template <typename Escrever>
    static void gravarPem(const fs::path& arquivo, Escrever escrever) {
        FILE* f = std::fopen(arquivo.c_str(), "wb");
        if (f == nullptr || escrever(f) != 1)
            throw std::runtime_error(arquivo.string());
        std::fclose(f);
    }
};

Cenario& cenario() {
    static Cenario criado;
    return criado;
}

void verificarResposta(const std::string& resposta, benchmark::State& state) {
    if (resposta.find("<cStat>107</cStat>") == std::string::npos)
        state.SkipWithError("resposta inesperada do simulador");
}

void nossoTransporte(benchmark::State& state) {
    Cenario& c = cenario();
    TransporteCurl transporte(c.conf.WebServices, [&c] { return c.certificado; });
    for (auto _ : state)
        verificarResposta(transporte.Enviar(c.pedido), state);
}

std::size_t guardar(char* dados, std::size_t, std::size_t n, void* destino) {
    static_cast<std::string*>(destino)->append(dados, n);
    return n;
}

void curlSimples(benchmark::State& state) {
    Cenario& c = cenario();
    CURL* curl = curl_easy_init();
    curl_slist* cabecalhos = nullptr;
    cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/soap+xml; charset=utf-8");
    cabecalhos =
        curl_slist_append(cabecalhos, ("SOAPAction: \"" + c.pedido.SoapAction + "\"").c_str());
    std::string resposta;
    curl_easy_setopt(curl, CURLOPT_URL, c.pedido.URL.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, c.pedido.Envelope.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(curl, CURLOPT_SSLCERT, c.certificadoPem.c_str());
    curl_easy_setopt(curl, CURLOPT_SSLKEY, c.chavePem.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, c.conf.WebServices.ArquivoCAs.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, guardar);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &resposta);
    for (auto _ : state) {
        resposta.clear();
        if (curl_easy_perform(curl) != CURLE_OK)
            state.SkipWithError("curl falhou");
        verificarResposta(resposta, state);
    }
    curl_slist_free_all(cabecalhos);
    curl_easy_cleanup(curl);
}

}  // namespace

BENCHMARK(nossoTransporte)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(curlSimples)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv) {
    const auto medianas = runBenchmarks(argc, argv);
    if (medianas.count("nossoTransporte") && medianas.count("curlSimples")) {
        fmt::print(
            "status request: our transport {:.0f} us, bare libcurl {:.0f} us; ratio "
            "{:.2f}x (target at most 2x)\n",
            medianas.at("nossoTransporte") * 1e6, medianas.at("curlSimples") * 1e6,
            medianas.at("nossoTransporte") / medianas.at("curlSimples"));
    }
    return 0;
}
