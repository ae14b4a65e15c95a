// Opens or creates the company's Firebird database, password from deployment config only.
#include "db/firebird/conexao.h"

#include <fmt/format.h>

#include <cstdlib>

#include "db/firebird/client_api.h"
#include "db/firebird/fetched_result_set.h"
#include "db/firebird/parameter_message.h"
#include "db/firebird/row_reader.h"

namespace db::firebird {

namespace {

Error databaseError(const std::string& path, std::string message) {
    return Error(fmt::format("Banco de dados {}: {}", path, message));
}

class FirebirdBackend final : public Backend {
  public:
    FirebirdBackend(std::string path, Firebird::IAttachment* attachment)
        : path_(std::move(path)), attachment_(attachment) {}

    ~FirebirdBackend() override {
        Firebird::CheckStatusWrapper status(master()->getStatus());
        attachment_->detach(&status);  // releases the interface on success
        if ((status.getState() & Firebird::IStatus::STATE_ERRORS) != 0) {
            attachment_->release();
        }
        status.dispose();
    }

    std::unique_ptr<ResultSet> select(std::string_view sql,
                                      const std::vector<Value>& parameters) override {
        try {
            Transaction transaction(attachment_, Transaction::Mode::Read);
            ThrowingStatus status;
            Ref<Firebird::IStatement> statement = prepare(transaction, sql, parameters.size());
            ParameterMessage input(parameters);
            Ref<Firebird::IMessageMetadata> output(statement->getOutputMetadata(status.get()));
            RowReader reader(output.get(), attachment_, transaction.get());
            Ref<Firebird::IResultSet> cursor(statement->openCursor(status.get(), transaction.get(),
                                                                   input.metadata(), input.buffer(),
                                                                   output.get(), 0));
            std::vector<unsigned char> message(reader.messageLength());
            std::vector<std::vector<Cell>> rows;
            while (cursor->fetchNext(status.get(), message.data()) ==
                   Firebird::IStatus::RESULT_OK) {
                rows.push_back(reader.read(message.data()));
            }
            cursor->close(status.get());  // releases the interface on success
            cursor.releaseOwnership();
            transaction.commit();
            return makeFetchedResultSet(reader.columnNames(), std::move(rows));
        } catch (const Firebird::FbException& failure) {
            throw databaseError(path_, statusText(failure.getStatus()));
        }
    }

    std::int64_t execute(std::string_view sql, const std::vector<Value>& parameters) override {
        try {
            Transaction transaction(attachment_, Transaction::Mode::Write);
            ThrowingStatus status;
            Ref<Firebird::IStatement> statement = prepare(transaction, sql, parameters.size());
            ParameterMessage input(parameters);
            statement->execute(status.get(), transaction.get(), input.metadata(), input.buffer(),
                               nullptr, nullptr);
            auto changed = static_cast<std::int64_t>(statement->getAffectedRecords(status.get()));
            transaction.commit();
            return changed;
        } catch (const Firebird::FbException& failure) {
            throw databaseError(path_, statusText(failure.getStatus()));
        }
    }

    std::unique_ptr<TableCursor> openTable(std::string_view) override {
        throw Error("Operação de tabela não disponível no Firebird");
    }

  private:
    Ref<Firebird::IStatement> prepare(const Transaction& transaction, std::string_view sql,
                                      std::size_t parameterCount) {
        ThrowingStatus status;
        Ref<Firebird::IStatement> statement(attachment_->prepare(
            status.get(), transaction.get(), static_cast<unsigned>(sql.size()), sql.data(),
            SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        Ref<Firebird::IMessageMetadata> input(statement->getInputMetadata(status.get()));
        unsigned expected = input->getCount(status.get());
        if (expected != parameterCount) {
            throw databaseError(path_, fmt::format("a instrução tem {} parâmetros e recebeu {}.",
                                                   expected, parameterCount));
        }
        return statement;
    }

    std::string path_;
    Firebird::IAttachment* attachment_;
};

struct Disposer {
    void operator()(Firebird::IDisposable* disposable) const { disposable->dispose(); }
};

std::string withoutSecret(std::string text, const std::string& secret) {
    if (secret.empty()) {
        return text;
    }
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), "****");
    }
    return text;
}

std::unique_ptr<Backend> attach(const std::string& path, const std::string& user,
                                const std::string& password, bool create) {
    ThrowingStatus status;
    try {
        std::unique_ptr<Firebird::IXpbBuilder, Disposer> parameters(
            util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
        parameters->insertString(status.get(), isc_dpb_user_name, user.c_str());
        if (!password.empty()) {
            parameters->insertString(status.get(), isc_dpb_password, password.c_str());
        }
        parameters->insertString(status.get(), isc_dpb_lc_ctype, "UTF8");
        if (create) {
            parameters->insertString(status.get(), isc_dpb_set_db_charset, "UTF8");
            parameters->insertInt(status.get(), isc_dpb_sql_dialect, SQL_DIALECT_V6);
            parameters->insertInt(status.get(), isc_dpb_force_write, 1);
        }
        unsigned length = parameters->getBufferLength(status.get());
        const unsigned char* buffer = parameters->getBuffer(status.get());
        Ref<Firebird::IProvider> provider(master()->getDispatcher());
        Firebird::IAttachment* attachment =
            create ? provider->createDatabase(status.get(), path.c_str(), length, buffer)
                   : provider->attachDatabase(status.get(), path.c_str(), length, buffer);
        return std::make_unique<FirebirdBackend>(path, attachment);
    } catch (const Firebird::FbException& failure) {
        throw databaseError(path, withoutSecret(statusText(failure.getStatus()), password));
    }
}

}  // namespace

std::string senhaConfigurada(std::string_view senhaDoIni) {
    const char* fromEnvironment = std::getenv(kVariavelSenha);
    return fromEnvironment != nullptr ? std::string(fromEnvironment) : std::string(senhaDoIni);
}

std::unique_ptr<Backend> configuraConexaoBD(const std::string& caminhoBanco,
                                            const std::string& usuario, const std::string& senha) {
    return attach(caminhoBanco, usuario, senha, false);
}

std::unique_ptr<Backend> criaBancoDeDados(const std::string& caminhoBanco,
                                          const std::string& usuario, const std::string& senha) {
    return attach(caminhoBanco, usuario, senha, true);
}

std::string mensagemErroConexao(std::string_view falha) {
    return "Erro ao conectar ao Banco de Dados! Erro: " + std::string(falha);
}

}  // namespace db::firebird
