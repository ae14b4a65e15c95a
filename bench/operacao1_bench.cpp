// Operation 1 from process start to exit: the real VAREr2 on the demo company (DBF) against
// the simulator on loopback, one fresh bill per run (signing, validation, two SOAP calls, the
// database writes and the PDF export included). The baseline is the same program starting on
// the same bill with operation 16 (start-up only), so the ratio isolates create-and-send. The
// timing log of the last run is broken down and its biggest steps printed. Target: median of
// operation 1 under 500 ms. The same company on layout 4.00 (one synchronous call, no receipt
// polling) runs beside it in the same process; its median is printed next to the 3.00 one with
// their ratio. Target: at most 150 ms.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "cte/sefaz/test_certificate.h"
#include "db/dbf/dbf_backend.h"
#include "median_reporter.h"
#include "simulador.h"

namespace {

namespace fs = std::filesystem;

std::string ler(const fs::path& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    std::stringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

void gravar(const fs::path& caminho, const std::string& texto) {
    std::ofstream(caminho, std::ios::binary) << texto;
}

extern "C" char** environ;

// Runs the program to its end with stdin on /dev/null and both outputs in `saida`; returns
// what it printed.
std::string executarPrograma(const std::string& programa, std::vector<std::string> argumentos,
                             const std::string& ambienteExtra, const fs::path& saida) {
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&acoes, 1, 2);
    argumentos.insert(argumentos.begin(), programa);
    std::vector<char*> argv;
    for (std::string& argumento : argumentos) {
        argv.push_back(argumento.data());
    }
    argv.push_back(nullptr);
    std::string extra = ambienteExtra;
    std::vector<char*> envp{extra.data()};
    for (char** variavel = environ; *variavel != nullptr; ++variavel) {
        envp.push_back(*variavel);
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), envp.data()) == 0) {
        int estado = 0;
        waitpid(pid, &estado, 0);
    }
    posix_spawn_file_actions_destroy(&acoes);
    return ler(saida);
}

// The demo installation with the certificate, the timing log switched on and the program
// beside it, pointed at the simulator.
struct Instalacao {
    fs::path raiz;
    std::string programa;
    std::unique_ptr<simulador::Simulador> servidor;
    int proximaNota = 1;
    std::string ultimaSaida;

    explicit Instalacao(bool leiaute400) {
        std::string molde = (fs::temp_directory_path() / "qvcte-op1-XXXXXX").string();
        raiz = ::mkdtemp(molde.data());
        demo::gravaInstalacaoDbf(raiz, demo::EmpresaDemo(400));
        const fs::path pastaPrograma = raiz / "QV" / "CTE";
        fs::create_directories(pastaPrograma);
        const fs::path construidos = fs::path(QV_BINARY_DIR) / "QV" / "CTE";
        for (const char* item : {"VAREr2", "Schemas", "paises_bacen.csv"}) {
            fs::copy(construidos / item, pastaPrograma / item, fs::copy_options::recursive);
        }
        programa = (pastaPrograma / "VAREr2").string();
        fs::create_directories(raiz / "QV" / "CERT");
        const auto certificado =
            cte::sefaz::CriarCertificadoTeste({.CNPJ = "23456789000195",
                                               .RazaoSocial = "TRANSPORTES SERRA AZUL LTDA",
                                               .diasValidade = 365,
                                               .pasta = raiz / "QV" / "CERT"});
        const fs::path ini = raiz / "QV" / "FIRMA01" / "VeroviRI.ini";
        std::string verovi = std::regex_replace(ler(ini), std::regex("SerieCertificado=[^\r\n]*"),
                                                "SerieCertificado=" + certificado.NumeroSerie);
        if (leiaute400) {
            verovi = std::regex_replace(verovi, std::regex("\\[CTe\\]\r\n"),
                                        "[CTe]\r\nVersaoLayout=4.00\r\n");
        }
        gravar(ini, verovi);
        gravar(raiz / "QV" / "QVTALP.ini", "[GERAL]\r\nBDCS=0\r\nLOGTEMPO=S\r\n");
        servidor = std::make_unique<simulador::Simulador>(
            simulador::OpcoesSimulador{.pasta = raiz / "sefaz",
                                       .autoridadeClientes = certificado.arquivoAC,
                                       .pastaSchemas = pastaPrograma / "Schemas" / "V300"});
        fs::copy_file(servidor->tabelaServicos(), pastaPrograma / "CTeServicos.ini");
        fs::copy_file(servidor->certificado().autoridade, pastaPrograma / "CTeServicos-ac.pem");
    }

    ~Instalacao() {
        servidor.reset();
        std::error_code ignorado;
        fs::remove_all(raiz, ignorado);
    }

    std::unique_ptr<db::Backend> banco() const {
        return std::make_unique<db::dbf::DbfBackend>(
            db::dbf::DbfFolders{raiz / "QV" / "FIRMA01", raiz / "QV"});
    }

    // Bills of series "002" the authority authorised, out of the runs of operation 1.
    int autorizados() const {
        auto linha = banco()->select(
            "SELECT COUNT(*) AS N FROM SICRTC WHERE SERIE_CRT = '002' AND CTE_CD_RET = '100'");
        return linha->next() ? static_cast<int>(linha->integer("N")) : 0;
    }

    void executar(const std::string& operacao, const std::string& numero) {
        ultimaSaida = executarPrograma(
            programa, {"\\QV\\FIRMA01", operacao, numero, "002", "000001", "", "--console"},
            "QVCTE_UNIDADE=" + raiz.string(), raiz / "saida.txt");
    }
};

Instalacao& instalacao() {
    static Instalacao unica(false);
    return unica;
}

Instalacao& instalacao400() {
    static Instalacao unica(true);
    return unica;
}

std::string numero(int n) {
    return fmt::format("{:06}", n);
}

void operacao1(benchmark::State& estado) {
    Instalacao& demo = instalacao();
    for (auto _ : estado) {
        demo.executar("1", numero(demo.proximaNota++));
    }
}

void operacao1Leiaute400(benchmark::State& estado) {
    Instalacao& demo = instalacao400();
    for (auto _ : estado) {
        demo.executar("1", numero(demo.proximaNota++));
    }
}

void inicializacao(benchmark::State& estado) {
    Instalacao& demo = instalacao();
    for (auto _ : estado) {
        demo.executar("16", numero(demo.proximaNota));
    }
}

BENCHMARK(operacao1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime();
BENCHMARK(operacao1Leiaute400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(inicializacao)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->UseRealTime();

// The steps of the timing summary ("(ss:zzz ) hh:mm:ss:zzz > (...) - text"), each with the
// time since the line before it.
// Returns the instant of the last line: what follows it (print, PDF, records, mail queue) is
// not in the summary.
double imprimirMaioresEtapas(const std::string& saida) {
    const std::regex linha(R"(\((\d+):(\d+) \) [0-9:]+ > \([^)]*\)\s+-\s+([^\r\n]*))");
    std::vector<std::pair<double, std::string>> etapas;
    double anterior = 0;
    for (auto it = std::sregex_iterator(saida.begin(), saida.end(), linha);
         it != std::sregex_iterator(); ++it) {
        const double instante = std::stod((*it)[1]) + std::stod((*it)[2]) / 1000.0;
        etapas.emplace_back(instante - anterior, (*it)[3]);
        anterior = instante;
    }
    std::sort(etapas.begin(), etapas.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    fmt::print("Maiores etapas da última operação 1 (log de tempo):\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(6, etapas.size()); ++i) {
        fmt::print("  {:7.1f} ms  até \"{}\"\n", etapas[i].first * 1000, etapas[i].second);
    }
    return anterior;
}

}  // namespace

int main(int argc, char** argv) {
    const auto medianas = runBenchmarks(argc, argv);
    const auto op1 = medianas.find("operacao1");
    const auto base = medianas.find("inicializacao");
    if (op1 != medianas.end() && base != medianas.end()) {
        fmt::print(
            "operação 1: {:.0f} ms (alvo < 500 ms); só a inicialização: {:.0f} ms; "
            "razão {:.2f}x\n",
            op1->second * 1000, base->second * 1000, op1->second / base->second);
        instalacao().executar("1", numero(instalacao().proximaNota++));
        fmt::print("autorizados: {} de {} execuções da operação 1\n", instalacao().autorizados(),
                   instalacao().proximaNota - 1);
        const double resumo = imprimirMaioresEtapas(instalacao().ultimaSaida);
        fmt::print(
            "  {:7.1f} ms  depois do resumo (impressão, PDF, registros, fila), pela "
            "mediana\n",
            (op1->second - resumo) * 1000);
    }
    const auto op1Leiaute400 = medianas.find("operacao1Leiaute400");
    if (op1 != medianas.end() && op1Leiaute400 != medianas.end()) {
        fmt::print(
            "operação 1 no leiaute 4.00: {:.0f} ms (alvo <= 150 ms); no 3.00: {:.0f} ms; "
            "razão 4.00/3.00 {:.2f}x\n",
            op1Leiaute400->second * 1000, op1->second * 1000, op1Leiaute400->second / op1->second);
        fmt::print("autorizados no leiaute 4.00: {} de {} execuções\n",
                   instalacao400().autorizados(), instalacao400().proximaNota - 1);
    }
    return 0;
}
