/*
 * Starts a Python SMTP server as a child process with a throwaway self-signed certificate, and
 * reads back the mail it stores. The ServidorSmtp constructor makes the certificate, spawns the
 * script with its output sent to files, and polls that output until a port is printed. A test then
 * connects to porta() and gives autoridade() to its client. Messages come back through the file
 * system, as .eml files in caixa() that mensagens() reads and aguardarMensagens() polls for.
 * lerMensagemRecebida turns one of them into plain lines to compare.
 */
#pragma once

// A real SMTP server on a free port of 127.0.0.1 for the tests (tests/support/servidor_smtp.py,
// Debian's aiosmtpd) with a test certificate made for it, and the messages it accepted.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

extern char** environ;

namespace testing_support {

struct OpcoesServidorSmtp {
    // With both flags false the script is asked for implicit TLS; if both are set, semTls wins.
    bool starttls = false;
    bool semTls = false;  // plain text only: a client must refuse it
    bool recusarLogin = false;
    // Empty means the option is not passed to the script at all.
    std::string recusarDestinatario;
};

class ServidorSmtp {
  public:
    static constexpr const char* kLogin = "cte@transportes.com.br";
    static constexpr const char* kSenha = "segredo";

    // A server that fails to start, or prints no port in time, leaves porta() at 0; the
    // constructor still returns, and erros() holds whatever the script wrote to stderr.
    explicit ServidorSmtp(const OpcoesServidorSmtp& opcoes = {}) {
        const std::string pasta = pasta_.str();
        executarPrograma("/usr/bin/openssl",
                         {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                          "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                          "-keyout", pasta + "/chave.pem", "-out", autoridade()});
        std::vector<std::string> argumentos{QV_SOURCE_DIR "/tests/support/servidor_smtp.py",
                                            "--caixa",
                                            caixa().string(),
                                            "--certificado",
                                            autoridade(),
                                            "--chave",
                                            pasta + "/chave.pem",
                                            "--tls",
                                            opcoes.semTls     ? "nenhum"
                                            : opcoes.starttls ? "starttls"
                                                              : "implicito"};
        if (opcoes.recusarLogin)
            argumentos.push_back("--recusar-login");
        if (!opcoes.recusarDestinatario.empty()) {
            argumentos.push_back("--recusar-destinatario");
            argumentos.push_back(opcoes.recusarDestinatario);
        }
        // argv points into the strings of argumentos, so that vector must not grow or change from
        // here until posix_spawn returns.
        std::vector<char*> argv{const_cast<char*>("/usr/bin/python3")};
        for (std::string& argumento : argumentos)
            argv.push_back(argumento.data());
        argv.push_back(nullptr);
        const std::string saida = pasta + "/saida.txt";
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        // A file rather than a pipe: it can be read again from the start at each poll, and nobody
        // has to drain it for the server to go on writing.
        posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, saida.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, (pasta + "/erros.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, "/usr/bin/python3", &acoes, nullptr, argv.data(), environ) != 0) {
            // After a failed spawn the pid is unspecified. The polling loop and the destructor
            // both test for pid_ > 0, which also keeps kill() from being called with -1, meaning
            // every process it may signal.
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&acoes);
        // At most 200 tries 50 ms apart, so about 10 seconds.
        for (int tentativa = 0; pid_ > 0 && porta_ == 0 && tentativa < 200; ++tentativa) {
            const std::string texto = lerArquivo(saida);
            // The line counts only once its newline is there: a read halfway through
            // "porta=54321\n" could see "porta=54" and give port 54.
            if (const auto inicio = texto.find("porta=");
                inicio != std::string::npos && texto.find('\n', inicio) != std::string::npos) {
                porta_ = std::stoi(texto.substr(inicio + 6));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    // Waiting after SIGTERM leaves no zombie, and the server has ended before pasta_ is destroyed,
    // which happens after this body.
    ~ServidorSmtp() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int estado = 0;
            ::waitpid(pid_, &estado, 0);
        }
    }
    // A copy would signal and wait for the same child twice.
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    int porta() const { return porta_; }
    // The server's certificate, which is its own authority.
    std::string autoridade() const { return pasta_.str() + "/certificado.pem"; }
    std::filesystem::path caixa() const { return pasta_.caminho() / "caixa"; }
    std::string erros() const { return lerArquivo(pasta_.caminho() / "erros.txt"); }

    // The messages accepted so far, oldest first, as received.
    std::vector<std::string> mensagens() const {
        std::vector<std::filesystem::path> arquivos;
        std::error_code erro;
        // With the error_code overload a mailbox folder that does not exist yet gives an empty
        // list instead of an exception.
        for (const auto& item : std::filesystem::directory_iterator(caixa(), erro)) {
            if (item.path().extension() == ".eml")
                arquivos.push_back(item.path());
        }
        // Directory order is unspecified. Sorting by path gives oldest first as long as the script
        // names its files in order of arrival.
        std::sort(arquivos.begin(), arquivos.end());
        std::vector<std::string> textos;
        for (const auto& arquivo : arquivos)
            textos.push_back(lerArquivo(arquivo));
        return textos;
    }

    // Waits up to `segundos` for `quantas` messages.
    std::vector<std::string> aguardarMensagens(std::size_t quantas, int segundos = 20) const {
        // When the time runs out the caller gets what has arrived, which may be fewer than
        // `quantas`, so it must check the size itself.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
        while (mensagens().size() < quantas && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return mensagens();
    }

  private:
    PastaTemporaria pasta_;
    pid_t pid_ = -1;
    int porta_ = 0;
};

// The parts of a received message, read by Python's own e-mail parser so that the check does not
// share our encoder: "Subject: ...", "From: ...", "To: ...", then "anexo: <name> <type> <bytes>"
// per attachment and "texto: <body>".
inline std::string lerMensagemRecebida(const std::string& mensagem) {
    // With -c, sys.argv[1] is the path that follows the script. An absent header prints as None,
    // so a message without Reply-To gives "Reply-To: None"; one without a text/plain body makes
    // the script fail at its last line.
    PastaTemporaria pasta;
    gravarArquivo(pasta.caminho() / "m.eml", mensagem);
    return executarPrograma("/usr/bin/python3",
                            {"-c",
                             "import email, email.policy, sys\n"
                             "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), "
                             "policy=email.policy.default)\n"
                             "for h in ('Subject', 'From', 'Reply-To', 'To'):\n"
                             "    print(h + ': ' + str(m[h]))\n"
                             "for p in m.iter_attachments():\n"
                             "    print('anexo:', p.get_filename(), p.get_content_type(), "
                             "len(p.get_content()))\n"
                             "print('texto: ' + m.get_body(('plain',)).get_content().strip())\n",
                             (pasta.caminho() / "m.eml").string()})
        .out;
}

}  // namespace testing_support
