#pragma once

// The fixture every end-to-end suite of VAREr2 shares: the demo company installed under a
// temporary root on one back-end, the program run on it as the host runs it, and what the
// host's tables hold afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/dbf/dbf_backend.h"
#include "db/firebird/conexao.h"
#include "integration/instalacao_varer2.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace testing_support {

// Where the demo company's tables are: DBF files, a local Firebird database file the program
// opens itself, or a database on the private server scripts/firebird-server started, named
// with its host or by its folder alone (which the program reaches through the local server).
enum class BaseDemo { Dbf, Firebird, FirebirdServidor, FirebirdPastaDoServidor };

// File names compared as the program finds them, whatever their case.
inline std::string minusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texto;
}

// Names the instantiations of a suite by their back-end.
inline std::string nomeDaBase(const ::testing::TestParamInfo<BaseDemo>& base) {
    constexpr const char* kNomes[] = {"Dbf", "Firebird", "FirebirdServidor",
                                      "FirebirdPastaDoServidor"};
    return kNomes[static_cast<int>(base.param)];
}

// The private server: "127.0.0.1/<port>:<its folder>", the folder, and its SYSDBA password;
// nothing when the test runs without one.
struct ServidorFirebird {
    std::string prefixo;
    std::string pasta;
    std::string senha;
};

inline std::optional<ServidorFirebird> servidorFirebirdDeTeste() {
    const char* pasta = std::getenv("QVCTE_FIREBIRD_TESTE");
    if (pasta == nullptr || *pasta == '\0') {
        return std::nullopt;
    }
    std::ifstream arquivo(std::filesystem::path(pasta) / "servidor.env");
    std::string linha, porta, senha;
    while (std::getline(arquivo, linha)) {
        if (linha.starts_with("PORTA=")) {
            porta = linha.substr(6);
        } else if (linha.starts_with("SENHA=")) {
            senha = linha.substr(6);
        }
    }
    return ServidorFirebird{"127.0.0.1/" + porta + ":" + pasta, pasta, senha};
}

// Suites that run on one back-end only derive from this and call instalar() in SetUp.
class InstalacaoTesteVarer2 : public ::testing::Test {
  protected:
    PastaTemporaria raiz;

    // Skips the test when the back-end is the private server and none runs.
    void instalar(BaseDemo base, const std::string& cnpj = kCNPJDemo) {
        base_ = base;
        if (servidor()) {
            const auto servidor = servidorFirebirdDeTeste();
            if (!servidor) {
                GTEST_SKIP() << "sem servidor Firebird de teste (scripts/firebird-server run)";
            }
            pastaBanco_ = servidor->prefixo;
            dirServidor_ = base == BaseDemo::FirebirdServidor ? servidor->prefixo : servidor->pasta;
            senha_ = servidor->senha;
            // The client's settings of the private server: "localhost:" then means its port.
            confServidor_ = servidor->pasta + "/conf";
            // Tests share the server's folder: each gets a database of its own.
            nomeBase_ += raiz.caminho().filename().string().substr(6);
        } else {
            pastaBanco_ = dirServidor_ = raiz.str();
            senha_ = db::firebird::senhaConfigurada("");
        }
        std::optional<BaseFirebirdDemo> firebird;
        if (base != BaseDemo::Dbf) {
            firebird =
                BaseFirebirdDemo{bancoFirebird(), senha_, dirServidor_, base == BaseDemo::Firebird};
        }
        instalacao_ = instalarVarer2(raiz.caminho(), firebird, 0, cnpj);
        if (cnpj != kCNPJDemo) {
            trocarCNPJ(cnpj);
        }
    }

    bool dbf() const { return base_ == BaseDemo::Dbf; }
    bool servidor() const {
        return base_ == BaseDemo::FirebirdServidor || base_ == BaseDemo::FirebirdPastaDoServidor;
    }
    std::filesystem::path pastaEmpresa() const { return pastaEmpresaDemo(raiz.caminho()); }
    // The database as this test process reaches it.
    std::string bancoFirebird() const { return pastaBanco_ + "/" + nomeBase_ + ".fdb"; }
    // The sixth parameter the program is given, and the environment it runs with.
    const std::string& nomeBase() const { return nomeBase_; }
    std::vector<std::string> ambiente() const {
        std::vector<std::string> variaveis{"QVCTE_UNIDADE=" + raiz.str()};
        if (servidor()) {
            variaveis.push_back("QVCTE_FIREBIRD_SENHA=" + senha_);
            variaveis.push_back("FIREBIRD=" + confServidor_);
        }
        variaveis.insert(variaveis.end(), ambienteAdicional.begin(), ambienteAdicional.end());
        return variaveis;
    }
    const simulador::Simulador& autoridade() const { return *instalacao_.simulador; }

    std::unique_ptr<db::Backend> banco() const {
        if (dbf()) {
            return std::make_unique<db::dbf::DbfBackend>(
                db::dbf::DbfFolders{pastaEmpresa(), raiz.caminho() / "QV"});
        }
        return db::firebird::configuraConexaoBD(bancoFirebird(), db::firebird::kUsuarioPadrao,
                                                senha_);
    }

    // The local authority's behaviour for the next runs.
    void cenario(const std::string& texto) const {
        gravarArquivo(raiz.caminho() / "sefaz" / "cenario.ini", texto);
    }

    // What the program printed for one operation on one bill of series "001"; `digitado` is
    // what the user types, one answer a line.
    std::string executar(const std::string& operacao, const std::string& numero,
                         const std::vector<std::string>& extras = {},
                         const std::string& digitado = "") const {
        const std::filesystem::path entrada = raiz.caminho() / "digitado.txt";
        gravarArquivo(entrada, digitado);
        std::vector<std::string> argumentos{"\\QV\\FIRMA01", operacao,  numero,     "001",
                                            "000001",        nomeBase_, "--console"};
        argumentos.insert(argumentos.end(), extras.begin(), extras.end());
        const auto saida =
            executarPrograma(instalacao_.programa, argumentos, ambiente(), entrada.string());
        EXPECT_EQ(saida.status, 0);
        return saida.out + saida.err;
    }

    // The PDFs a folder of the company's CT-e tree holds now, whatever the case of its name.
    std::vector<std::filesystem::path> pdfsEm(const std::string& pasta) const {
        std::vector<std::filesystem::path> pdfs;
        for (const auto& item : std::filesystem::recursive_directory_iterator(pastaEmpresa())) {
            if (item.is_regular_file() && item.path().extension() == ".pdf" &&
                minusculas(item.path().parent_path().filename().string()) == pasta) {
                pdfs.push_back(item.path());
            }
        }
        return pdfs;
    }

    void removerPdfs() const {
        for (const char* pasta : {"pdf", "visualizar"}) {
            for (const std::filesystem::path& pdf : pdfsEm(pasta)) {
                std::filesystem::remove(pdf);
            }
        }
    }

    // xmlsec1 checks the document's first signature (of a CT-e or of an event) with the
    // authority that issued the company's certificate.
    bool assinaturaConfere(const std::filesystem::path& xml) const {
        std::filesystem::path autoridade;
        for (const auto& item :
             std::filesystem::directory_iterator(raiz.caminho() / "QV" / "CERT")) {
            if (item.path().filename().string().ends_with("-ac.pem")) {
                autoridade = item.path();
            }
        }
        const auto verificacao = executarPrograma(
            "/usr/bin/xmlsec1", {"--verify", "--trusted-pem", autoridade.string(), "--id-attr:Id",
                                 "http://www.portalfiscal.inf.br/cte:infCte", "--id-attr:Id",
                                 "http://www.portalfiscal.inf.br/cte:infEvento", xml.string()});
        return verificacao.status == 0;
    }

    static bool contem(const std::string& texto, const std::string& parte) {
        return texto.find(parte) != std::string::npos;
    }

    // One column of the first row `sql` selects with `valor` bound, trimmed.
    std::string campo(const std::string& sql, const std::string& valor, const char* nome) const {
        auto linha = banco()->select(sql, {valor});
        return linha->next() ? platform::trim(linha->text(nome)) : std::string("(sem linha)");
    }

    // Variables the next runs of the program get besides the installation's.
    std::vector<std::string> ambienteAdicional;

  private:
    // The company and its own trucks and bills under another CNPJ.
    void trocarCNPJ(const std::string& cnpj) const {
        const std::unique_ptr<db::Backend> tabelas = banco();
        tabelas->execute("UPDATE DADOSSIS SET CGC = ?", {cnpj});
        tabelas->execute("UPDATE SIESTTRA SET CGC_TRA = ? WHERE CGC_TRA = ?",
                         {cnpj, std::string(kCNPJDemo)});
        tabelas->execute("UPDATE SICRTC SET CNPJ_TRA = ? WHERE CNPJ_TRA = ?",
                         {cnpj, std::string(kCNPJDemo)});
    }

    BaseDemo base_ = BaseDemo::Dbf;
    std::string pastaBanco_;    // the database's folder as this process reaches it
    std::string dirServidor_;   // QVTALP.ini DIRSERVIDOR
    std::string confServidor_;  // the private server's configuration folder
    std::string senha_;
    std::string nomeBase_ = "DEMO";
    InstalacaoVarer2 instalacao_;
};

// Suites that run on several back-ends: INSTANTIATE_TEST_SUITE_P with the back-ends and
// nomeDaBase.
class TesteVarer2 : public InstalacaoTesteVarer2, public ::testing::WithParamInterface<BaseDemo> {
  protected:
    void SetUp() override { instalar(GetParam()); }
};

}  // namespace testing_support
