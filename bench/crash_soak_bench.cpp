// Crash soak: writers of the host's tables and lot sends (operation 18 against the simulator)
// killed with SIGKILL at random moments, each followed by the recovery path (the next open of
// the tables, the lot sent again). After each round Perl XBase's index_dump, an independent
// reader, lists every tag of every index, compared with the table's rows; and every CT-e the
// authority authorised must have its SICTEREG row. Prints kills, index mismatches and
// authorised CT-e without their row; target 0 and 0.
//
//   crash_soak_bench [kills of each kind, default 50]

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "db/dbf/cdx_file.h"
#include "db/dbf/dbf_backend.h"
#include "db/dbf/dbf_backend_table.h"
#include "db/dbf/key_expression.h"
#include "db/dbf/table.h"
#include "integration/instalacao_varer2.h"
#include "records/fila_email.h"
#include "records/registro_autorizacao.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace db::dbf;

std::string semEspacos(std::string texto) {
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

// What index_dump prints of one tag: (key, record) pairs; character keys as text, others by
// their record numbers only.
std::multiset<std::pair<std::string, std::uint32_t>> tagLida(const fs::path& indice,
                                                             const std::string& tag,
                                                             bool caracteres) {
    const auto lido = testing_support::executarPrograma(
        "/usr/bin/index_dump", {caracteres ? "--type=char" : "--type=num", indice.string(), tag});
    std::multiset<std::pair<std::string, std::uint32_t>> entradas;
    std::istringstream linhas(lido.out);
    std::string linha;
    while (std::getline(linhas, linha)) {
        const std::size_t espaco = linha.find_last_of(' ');
        if (espaco == std::string::npos) {
            continue;
        }
        const auto registro = static_cast<std::uint32_t>(std::stoul(linha.substr(espaco + 1)));
        entradas.emplace(caracteres ? semEspacos(linha.substr(0, espaco)) : "", registro);
    }
    if (lido.status != 0) {
        entradas.emplace("ERRO index_dump: " + lido.err, 0);
    }
    return entradas;
}

// Tags of one index file whose listing by index_dump differs from the table's rows.
int tagsDiferentes(const fs::path& tabela, const fs::path& indice) {
    const Table linhas = Table::open(tabela, OpenMode::ReadOnly);
    const CdxFile cdx(indice, linhas.fields(), CdxFile::Access::ReadOnly);
    int diferentes = cdx.verify().empty() ? 0 : 1;
    for (const CdxTag& tag : cdx.tags()) {
        const KeyExpression chave = KeyExpression::parse(tag.keyExpression, linhas.fields());
        std::optional<KeyExpression> filtro;
        if (!tag.forExpression.empty()) {
            filtro = KeyExpression::parse(tag.forExpression, linhas.fields());
        }
        const bool caracteres = chave.type() == ExpressionType::Character;
        std::multiset<std::pair<std::string, std::uint32_t>> esperadas;
        std::set<std::string> vistas;
        for (std::uint32_t r = 1; r <= linhas.recordCount(); ++r) {
            const Record registro = linhas.readRecord(r);
            const RecordView vista = registro.view();
            if (filtro && !filtro->matches(vista)) {
                continue;
            }
            const std::string valor = chave.key(vista);
            if (tag.unique && !vistas.insert(valor).second) {
                continue;
            }
            esperadas.emplace(caracteres ? semEspacos(valor) : "", r);
        }
        if (tagLida(indice, tag.name, caracteres) != esperadas) {
            std::fprintf(stderr, "  índice %s, tag %s difere da tabela\n",
                         indice.filename().c_str(), tag.name.c_str());
            ++diferentes;
        }
    }
    return diferentes;
}

// The recovery path: every table opened as a run opens it (a marked index is rebuilt), then
// each of its index files compared with it.
int indicesDiferentes(const fs::path& empresa) {
    int diferentes = 0;
    const std::map<std::string, std::vector<std::string>> indices = {
        {"SICRTC.DBF", {"SICRTC.CDX"}},
        {"SICTEREG.DBF", {"SICTEREG.CDX", "SIREGCTE.CDX"}},
        {"CTEENV.DBF", {"CTEENV.CDX"}},
        {"CTE/CTEENV.DBF", {"CTE/CTEENV.CDX"}}};
    for (const auto& [tabela, arquivos] : indices) {
        if (!fs::exists(empresa / tabela)) {
            continue;
        }
        IndexedTable::open(empresa / tabela, OpenMode::ReadOnly);
        for (const std::string& arquivo : arquivos) {
            if (fs::exists(empresa / arquivo)) {
                diferentes += tagsDiferentes(empresa / tabela, empresa / arquivo);
            }
        }
    }
    return diferentes;
}

std::set<std::string> chavesRegistradas(db::Backend& banco) {
    std::set<std::string> chaves;
    auto linhas = banco.select("SELECT CHAVE FROM SICTEREG");
    while (linhas->next()) {
        chaves.insert(semEspacos(linhas->text("CHAVE")));
    }
    return chaves;
}

// Bills marked "A" in SICRTC without their SICTEREG row.
int autorizadosSemRegistro(db::Backend& banco) {
    std::set<std::string> registrados;
    auto registros = banco.select("SELECT CODIGO_CTE, SERIE_CTE FROM SICTEREG");
    while (registros->next()) {
        registrados.insert(semEspacos(registros->text("CODIGO_CTE")) + "/" +
                           semEspacos(registros->text("SERIE_CTE")));
    }
    int faltando = 0;
    auto marcados = banco.select("SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC WHERE SITUAC_CTE = 'A'");
    while (marcados->next()) {
        const std::string numero = semEspacos(marcados->text("CODIGO_CRT"));
        const std::string serie = semEspacos(marcados->text("SERIE_CRT"));
        if (registrados.count(std::string(9 - numero.size(), '0') + numero + "/" +
                              std::string(3 - std::min<std::size_t>(3, serie.size()), '0') +
                              serie) == 0) {
            ++faltando;
        }
    }
    return faltando;
}

// CT-e the simulator authorised whose key has no SICTEREG row.
int autorizadosPelaAutoridadeSemRegistro(const fs::path& pastaSimulador, db::Backend& banco) {
    const std::set<std::string> registradas = chavesRegistradas(banco);
    sqlite3* estado = nullptr;
    int faltando = 0;
    if (sqlite3_open_v2((pastaSimulador / "autoridade.sqlite").c_str(), &estado,
                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* consulta = nullptr;
        sqlite3_prepare_v2(estado, "SELECT chave FROM cte", -1, &consulta, nullptr);
        while (consulta != nullptr && sqlite3_step(consulta) == SQLITE_ROW) {
            const std::string chave =
                reinterpret_cast<const char*>(sqlite3_column_text(consulta, 0));
            if (registradas.count(chave) == 0) {
                std::fprintf(stderr, "  autorizado sem registro: %s\n", chave.c_str());
                ++faltando;
            }
        }
        sqlite3_finalize(consulta);
    }
    sqlite3_close(estado);
    return faltando;
}

struct Placar {
    int mortes = 0;
    int indices = 0;
    int semRegistro = 0;
};

// Writers: bills appended and recorded as authorised, their mail queued, killed at random.
Placar escritores(const fs::path& empresa, const fs::path& raiz, int mortes, std::mt19937& sorte) {
    Placar placar;
    for (int k = 0; k < mortes; ++k) {
        const pid_t escritor = ::fork();
        if (escritor == 0) {
            try {
                DbfBackend banco(DbfFolders{empresa, raiz / "QV"});
                for (int i = 0;; ++i) {
                    const std::string numero = fmt::format("{:06}", 300000 + k * 1000 + i);
                    banco.execute("INSERT INTO SICRTC (CODIGO_CRT, SERIE_CRT) VALUES (?, '009')",
                                  {numero});
                    const std::string chave = fmt::format("352612234567890001955700900{:09}1{:08}1",
                                                          std::stoi(numero), i);
                    records::registrarAutorizacao(banco, db::Banco::Dbf,
                                                  {.chave = chave,
                                                   .recibo = "351000000000001",
                                                   .carimboUsuario = "0101000001",
                                                   .codigoUsuario = "000001",
                                                   .serie = "009",
                                                   .numero = numero,
                                                   .hora = "10:00:00",
                                                   .data = "04/01/2027",
                                                   .assinatura = "x",
                                                   .mensagem = "Autorizado o uso do CT-e",
                                                   .protocolo = "135270000000001"});
                    records::enfileirarEmail(banco, db::Banco::Dbf, numero, "009",
                                             "cliente@example.com", chave);
                }
            } catch (const std::exception& falha) {
                std::fprintf(stderr, "escritor: %s\n", falha.what());
                ::_exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + sorte() % 60000));
        ::kill(escritor, SIGKILL);
        ::waitpid(escritor, nullptr, 0);
        ++placar.mortes;
        placar.indices += indicesDiferentes(empresa) > 0 ? 1 : 0;
        DbfBackend banco(DbfFolders{empresa, raiz / "QV"});
        placar.semRegistro += autorizadosSemRegistro(banco);
    }
    return placar;
}

// Lot sends of four bills of series 002 killed at random, each lot then sent again in full.
Placar lotes(const fs::path& empresa, const fs::path& raiz, const std::string& programa, int mortes,
             std::mt19937& sorte) {
    Placar placar;
    const fs::path entrada = raiz / "lote.txt";
    const auto executar = [&](const std::string& operacao, const std::string& numero,
                              const std::string& digitado) -> pid_t {
        testing_support::gravarArquivo(entrada, digitado);
        const std::string saida = (raiz / "lote.out").string();
        std::vector<std::string> argumentos{programa, "\\QV\\FIRMA01", operacao,
                                            numero,   "002",           "000001",
                                            "",       "--console",     "--respostas=N"};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("QVCTE_UNIDADE", raiz.c_str(), 1);
            const int in = ::open(entrada.c_str(), O_RDONLY);
            const int out = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<char*> argv;
            for (std::string& argumento : argumentos) {
                argv.push_back(argumento.data());
            }
            argv.push_back(nullptr);
            ::execv(programa.c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    };
    const auto enviar = [&](int lote) {
        return executar("18", "000001",
                        fmt::format("{}\n{}\n002\n2\n", 4 * lote + 1, 4 * lote + 4));
    };
    // One lot to its end tells how long a send takes, so kills land inside one.
    const auto inicio = std::chrono::steady_clock::now();
    ::waitpid(enviar(0), nullptr, 0);
    const auto duracao = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - inicio);
    for (int k = 0; k < mortes; ++k) {
        const int lote = 1 + k;
        const pid_t envio = enviar(lote);
        std::this_thread::sleep_for(std::chrono::microseconds(sorte() % (duracao.count() + 1)));
        ::kill(envio, SIGKILL);
        ::waitpid(envio, nullptr, 0);
        ++placar.mortes;
        // The recovery: the clerk sends the lot again, then consults by key (operation 3) each
        // bill it still reports as not authorised (a duplicate of a CT-e granted before the kill).
        ::waitpid(enviar(lote), nullptr, 0);
        DbfBackend banco(DbfFolders{empresa, raiz / "QV"});
        for (int numero = 4 * lote + 1; numero <= 4 * lote + 4; ++numero) {
            auto linha = banco.select(
                "SELECT SITUAC_CTE FROM SICRTC WHERE CODIGO_CRT = ? AND SERIE_CRT = '002'",
                {fmt::format("{:06}", numero)});
            if (linha->next() && semEspacos(linha->text("SITUAC_CTE")) != "A") {
                ::waitpid(executar("3", fmt::format("{:06}", numero), ""), nullptr, 0);
            }
        }
        if (std::getenv("QV_SOAK_SAIDA") != nullptr) {
            std::fprintf(stderr, "%s\n", testing_support::lerArquivo(raiz / "lote.out").c_str());
        }
        placar.indices += indicesDiferentes(empresa) > 0 ? 1 : 0;
    }
    DbfBackend banco(DbfFolders{empresa, raiz / "QV"});
    placar.semRegistro =
        autorizadosPelaAutoridadeSemRegistro(raiz / "sefaz", banco) + autorizadosSemRegistro(banco);
    return placar;
}

}  // namespace

int main(int argc, char** argv) {
    const int mortes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    std::mt19937 sorte(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const testing_support::PastaTemporaria raiz;
    const auto instalacao = testing_support::instalarVarer2(
        raiz.caminho(), std::nullopt, 20 + 4 * static_cast<std::size_t>(mortes + 1));
    const fs::path empresa = testing_support::pastaEmpresaDemo(raiz.caminho());

    const Placar escrita = escritores(empresa, raiz.caminho(), mortes, sorte);
    std::printf("escritores: %d mortes, %d índices divergentes, %d autorizados sem SICTEREG\n",
                escrita.mortes, escrita.indices, escrita.semRegistro);
    const Placar envio = lotes(empresa, raiz.caminho(), instalacao.programa, mortes, sorte);
    std::printf("envios em lote: %d mortes, %d índices divergentes, %d autorizados sem SICTEREG\n",
                envio.mortes, envio.indices, envio.semRegistro);
    std::fflush(stdout);
    return escrita.indices + escrita.semRegistro + envio.indices + envio.semRegistro == 0 ? 0 : 1;
}
