// The installation's mailer: sends the company's queued CT-e and correction-letter mail.
//
//   DEDida <company folder> [<Firebird base>] [--unidade <installation root>]
//
// One instance per company; it ends once the queue has had nothing new for ESPERA seconds
// (QVTALP.ini [DEDIDA_CONFIGMAIL], 300 unless told); a row that failed is tried again after
// NOVA_TENTATIVA seconds (60) while it runs, and by the next run. The exit code is 0 unless the
// arguments are wrong.
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "db/dbf/dbf_backend.h"
#include "db/firebird/conexao.h"
#include "mail/configuracao_email.h"
#include "mail/envio_fila_email.h"
#include "mail/log_dedida.h"
#include "mail/trava_dedida.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "run/configuracao.h"
#include "run/contexto_execucao.h"
#include "run/inicio_banco_dados.h"

namespace {

struct Argumentos {
    std::string pastaEmpresa;
    std::string nomeBase;
    std::optional<std::string> unidade;
};

std::optional<Argumentos> lerArgumentos(int argc, char** argv) {
    Argumentos argumentos;
    std::vector<std::string> posicionais;
    for (int i = 1; i < argc; ++i) {
        const std::string argumento = argv[i];
        if (argumento == "--unidade" && i + 1 < argc) {
            argumentos.unidade = argv[++i];
        } else {
            posicionais.push_back(argumento);
        }
    }
    if (posicionais.empty() || posicionais.size() > 2)
        return std::nullopt;
    argumentos.pastaEmpresa = posicionais[0];
    if (posicionais.size() == 2)
        argumentos.nomeBase = posicionais[1];
    return argumentos;
}

// The company's queue CTEENV lives where the program keeps it: its DBF tables, or the Firebird
// database QVTALP.ini names.
std::unique_ptr<db::Backend> abrirBanco(const run::ContextoExecucao& ctx,
                                        const platform::IniFile& qvtalp) {
    if (qvtalp.readString("GERAL", "BDCS", "0") == "1") {
        return db::firebird::configuraConexaoBD(
            run::caminhoBancoFirebird(ctx.Unidade, qvtalp.readString("GERAL", "DIRSERVIDOR"),
                                      ctx.NomeBaseFDB, run::firebirdEmbarcado(qvtalp)),
            db::firebird::kUsuarioPadrao,
            db::firebird::senhaConfigurada(qvtalp.readString("GERAL", "SENHAFB")));
    }
    return std::make_unique<db::dbf::DbfBackend>(db::dbf::DbfFolders{
        platform::resolvePath(ctx.CaminhoEmpresa), platform::resolvePath(ctx.caminhoRaiz(""))});
}

std::string pastaDaEmpresa(const run::ContextoExecucao& ctx) {
    std::string pasta = ctx.caminhoEmpresa("");
    if (pasta.empty() || pasta.back() != '/')
        pasta += '/';
    return pasta;
}

// A local Firebird database is the program's alone while it runs (the embedded engine): the
// mailer started by it waits for it to end, a minute at most, before giving up for this run.
std::unique_ptr<db::Backend> abrirBancoQuandoLivre(const run::ContextoExecucao& ctx,
                                                   const platform::IniFile& qvtalp,
                                                   const mail::LogDEDida& log) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        try {
            return abrirBanco(ctx, qvtalp);
        } catch (const db::Error& falha) {
            if (std::chrono::steady_clock::now() >= limite) {
                log.escrever(std::string("Não foi possível abrir o banco de dados: ") +
                             falha.what() + ". Os e-mails continuam na fila.");
                return nullptr;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// A number of seconds of [DEDIDA_CONFIGMAIL]; `padrao` when blank or not a number.
std::chrono::seconds segundos(const platform::IniFile& qvtalp, std::string_view chave, int padrao) {
    try {
        return std::chrono::seconds(
            std::max(0, std::stoi(qvtalp.readString(mail::kSecaoQvtalp, chave))));
    } catch (const std::exception&) {
        return std::chrono::seconds(padrao);
    }
}

void executar(const run::ContextoExecucao& ctx, const mail::LogDEDida& log) {
    const platform::IniFile qvtalp(ctx.caminhoRaiz("QVTALP.ini"));
    const std::optional<mail::ConfiguracaoEmail> configuracao =
        mail::lerConfiguracaoEmail(mail::fontesDaRaiz(ctx.caminhoRaiz("")));
    if (!configuracao || !configuracao->completa()) {
        log.escrever("E-mail não configurado: informe SMTP, LOGIN e SENHA na seção [" +
                     std::string(mail::kSecaoQvtalp) + "] de " + ctx.caminhoRaiz("QVTALP.ini") +
                     ". Os e-mails continuam na fila.");
        return;
    }
    const std::unique_ptr<db::Backend> banco = abrirBancoQuandoLivre(ctx, qvtalp, log);
    if (!banco)
        return;
    const mail::SmtpServer servidor = configuracao->servidor();
    mail::EnvioFilaEmail envio(
        *banco, ctx.CaminhoEmpresa, configuracao->LOGIN,
        [&servidor](const mail::MailMessage& mensagem) { mail::sendMail(servidor, mensagem); }, log,
        segundos(qvtalp, "NOVA_TENTATIVA", 60));
    const auto espera = segundos(qvtalp, "ESPERA", 300);
    const auto intervalo = std::min<std::chrono::milliseconds>(espera, std::chrono::seconds(5));
    auto ultimaAtividade = std::chrono::steady_clock::now();
    for (;;) {
        if (envio.passar().tentouAlgo()) {
            ultimaAtividade = std::chrono::steady_clock::now();
        }
        // A company folder taken away (an installation removed) has no queue left to send.
        if (std::chrono::steady_clock::now() - ultimaAtividade >= espera ||
            !platform::folderExists(ctx.CaminhoEmpresa))
            break;
        std::this_thread::sleep_for(std::max(intervalo, std::chrono::milliseconds(100)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Argumentos> argumentos = lerArgumentos(argc, argv);
    if (!argumentos) {
        std::cerr << "Uso: DEDida <pasta da empresa> [<base Firebird>] [--unidade <raiz>]\n";
        return 2;
    }
    run::ContextoExecucao ctx = run::derivarContexto(
        {argumentos->pastaEmpresa, "", "", "", "", argumentos->nomeBase},
        argumentos->unidade.value_or(platform::unidade()), platform::programFolder());
    ctx.CaminhoEmpresa = pastaDaEmpresa(ctx);
    if (!platform::folderExists(ctx.CaminhoEmpresa)) {
        std::cerr << "DEDida: a pasta da empresa " << ctx.CaminhoEmpresa << " não existe.\n";
        return 0;
    }
    const mail::LogDEDida log(ctx.CaminhoEmpresa);
    try {
        const std::optional<mail::TravaDEDida> trava =
            mail::TravaDEDida::adquirir(ctx.CaminhoEmpresa);
        if (!trava)
            return 0;  // the company's mailer already runs and will see the new rows
        log.escrever("DEDida iniciado.");
        executar(ctx, log);
        log.escrever("DEDida encerrado.");
    } catch (const std::exception& falha) {
        log.escrever(std::string("DEDida encerrado por erro: ") + falha.what());
    }
    return 0;
}
