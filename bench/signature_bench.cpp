// Signing and schema-validating one CT-e in process, against the same work done by the
// xmlsec1 and xmllint command-line programs on the same files. Prints both medians and their
// ratio (the target is at least 10x).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <openssl/pkcs12.h>

#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/schema_validation.h"
#include "cte/sefaz/test_certificate.h"
#include "cte/sefaz/xml_signature.h"
#include "median_reporter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string lerArquivo(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), {});
}

void gravarArquivo(const fs::path& arquivo, const std::string& conteudo) {
    std::ofstream(arquivo, std::ios::binary) << conteudo;
}

// A throw-away certificate, the demo CT-e and the files the command-line programs need.
struct Cenario {
    fs::path pasta;
    std::shared_ptr<const cte::sefaz::Certificado> certificado;
    std::string cte;
    std::string schema;
    fs::path pfxSemSenha;  // the CLI gets a password-less copy: no secret on its command line
    fs::path modelo;       // the CT-e with the empty signature template
    fs::path assinado;

    Cenario() {
        std::string molde = (fs::temp_directory_path() / "qvcte-bench-XXXXXX").string();
        pasta = ::mkdtemp(molde.data());
        const auto criado = cte::sefaz::CriarCertificadoTeste(
            {.CNPJ = "11222333000181", .RazaoSocial = "TRANSPORTES AGUIA LTDA", .pasta = pasta});
        std::string senha = lerArquivo(criado.arquivoSenha);
        senha.pop_back();
        certificado = cte::sefaz::RepositorioCertificados::AbrirPKCS12(criado.arquivoPFX, senha);

        PKCS12* semSenha = PKCS12_create("", "bench", certificado->chave(), certificado->x509(),
                                         nullptr, 0, 0, 0, 0, 0);
        unsigned char* der = nullptr;
        const int tamanho = i2d_PKCS12(semSenha, &der);
        PKCS12_free(semSenha);
        pfxSemSenha = pasta / "bench.pfx";
        gravarArquivo(pfxSemSenha, std::string(reinterpret_cast<char*>(der), tamanho));
        OPENSSL_free(der);

        cte = lerArquivo(fs::path(QV_SOURCE_DIR) / "tests/cte/sefaz/data/cte_rodoviario.xml");
        schema = (fs::path(QV_SOURCE_DIR) / "resources/Schemas/V300/cte_v3.00.xsd").string();
        modelo = pasta / "modelo.xml";
        gravarArquivo(
            modelo, cte::sefaz::InserirModeloAssinatura(cte, "CTe", cte::sefaz::SSLDgst::dgstSHA1));
        assinado = pasta / "assinado.xml";
    }
    ~Cenario() {
        std::error_code ignorado;
        fs::remove_all(pasta, ignorado);
    }
};

Cenario& cenario() {
    static Cenario criado;
    return criado;
}

// Runs the program with its output thrown away; throws when it fails.
void executar(const std::vector<std::string>& argumentos) {
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& argumento : argumentos) {
        argv.push_back(const_cast<char*>(argumento.c_str()));
    }
    argv.push_back(nullptr);
    pid_t processo = 0;
    const int erro = posix_spawnp(&processo, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    int estado = 0;
    if (erro != 0 || waitpid(processo, &estado, 0) < 0 || !WIFEXITED(estado) ||
        WEXITSTATUS(estado) != 0) {
        throw std::runtime_error(argumentos[0] + " falhou");
    }
}

void emProcesso(benchmark::State& state) {
    Cenario& c = cenario();
    std::string mensagem;
    for (auto _ : state) {
        const std::string assinado = cte::sefaz::AssinarXml(c.cte, "CTe", *c.certificado);
        if (!cte::sefaz::ValidarXml(assinado, c.schema, mensagem)) {
            state.SkipWithError(mensagem.c_str());
        }
    }
}

void linhaDeComando(benchmark::State& state) {
    Cenario& c = cenario();
    for (auto _ : state) {
        executar({"xmlsec1", "--sign", "--pkcs12", c.pfxSemSenha.string(), "--pwd", "",
                  "--id-attr:Id", "http://www.portalfiscal.inf.br/cte:infCte", "--output",
                  c.assinado.string(), c.modelo.string()});
        executar({"xmllint", "--noout", "--nonet", "--schema", c.schema, c.assinado.string()});
    }
}

BENCHMARK(emProcesso)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(linhaDeComando)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    auto medians = runBenchmarks(argc, argv);           // a benchmark filtered out reads as 0
    const double nosso = medians["emProcesso"] * 1000;  // milliseconds
    const double cli = medians["linhaDeComando"] * 1000;
    if (nosso > 0 && cli > 0) {
        fmt::print(
            "sign + validate one CT-e: in process {:.2f} ms, xmlsec1 + xmllint {:.2f} ms; "
            "ratio {:.1f}x (target 10x)\n",
            nosso, cli, cli / nosso);
    }
    return 0;
}
