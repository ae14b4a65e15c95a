// Opens the company's DBF tables or Firebird database and prepares the mail queue table.
#include "run/inicio_banco_dados.h"

#include <cctype>

#include "db/dbf/dbf_backend.h"
#include "db/firebird/conexao.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "records/tabela_fila_email.h"

namespace run {

namespace {

bool comLetraDeUnidade(const std::string& pasta) {
    return pasta.size() >= 2 && std::isalpha(static_cast<unsigned char>(pasta[0])) != 0 &&
           pasta[1] == ':';
}

void abrirDbf(Execucao& execucao) {
    const ContextoExecucao& ctx = execucao.contexto;
    if (!platform::folderExists(ctx.CaminhoEmpresa)) {
        throw db::Error("Não foi possível abrir as tabelas: a pasta da empresa " +
                        ctx.CaminhoEmpresa + " não existe.");
    }
    execucao.bancoDados = std::make_unique<db::dbf::DbfBackend>(db::dbf::DbfFolders{
        platform::resolvePath(ctx.CaminhoEmpresa), platform::resolvePath(ctx.caminhoRaiz(""))});
}

void abrirFirebird(Execucao& execucao) {
    const ContextoExecucao& ctx = execucao.contexto;
    const platform::IniFile qvtalp(caminhoQvtalp(ctx));
    try {
        execucao.bancoDados = db::firebird::configuraConexaoBD(
            caminhoBancoFirebird(ctx.Unidade, execucao.configuracao.DirServidor, ctx.NomeBaseFDB,
                                 execucao.configuracao.FirebirdEmbarcado),
            db::firebird::kUsuarioPadrao,
            db::firebird::senhaConfigurada(qvtalp.readString("GERAL", "SENHAFB")));
    } catch (const db::Error& falha) {
        // Nothing of the run can work without its database: say why and end here, rather
        // than let every later step fail on its own.
        execucao.ui.espera.fechar();
        execucao.ui.mensagens.erro(db::firebird::mensagemErroConexao(falha.what()));
        platform::EncerrarPrograma();
    }
}

}  // namespace

std::string caminhoBancoFirebird(const std::string& unidade, const std::string& dirServidor,
                                 const std::string& nomeBase, bool embarcado) {
    const std::string arquivo = nomeBase + ".fdb";
    const std::string servidorLocal = embarcado ? "" : "localhost:";
    if (comLetraDeUnidade(dirServidor)) {
        return servidorLocal +
               platform::normalizePath(unidade + "/" + dirServidor.substr(2) + "/" + arquivo);
    }
    if (dirServidor.find(':') != std::string::npos) {
        const char separador = dirServidor.find('/') != std::string::npos ? '/' : '\\';
        const bool terminaComSeparador =
            !dirServidor.empty() && (dirServidor.back() == '/' || dirServidor.back() == '\\');
        return dirServidor + (terminaComSeparador ? "" : std::string(1, separador)) + arquivo;
    }
    return servidorLocal + platform::normalizePath(dirServidor + "/" + arquivo);
}

void abrirBancoDados(Execucao& execucao) {
    switch (execucao.contexto.BancoDados) {
        case db::Banco::Dbf:
            abrirDbf(execucao);
            break;
        case db::Banco::Firebird:
            abrirFirebird(execucao);
            break;
    }
}

void criarTabelaCTEENV(Execucao& execucao) {
    if (execucao.contexto.BancoDados != db::Banco::Dbf) {
        return;
    }
    const records::MailQueuePreparation resultado =
        records::prepareMailQueueTable(platform::resolvePath(execucao.contexto.CaminhoEmpresa));
    if (!resultado.creationError.empty()) {
        execucao.ui.mensagens.erro(resultado.creationError);
    }
    if (!resultado.conversionError.empty()) {
        execucao.contexto.UltimaMensagem = resultado.conversionError;
    }
}

}  // namespace run
