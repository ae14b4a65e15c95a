// Opens or creates the company's Firebird database, password from deployment config only.
#include "db/firebird/conexao.h"

#include <fmt/format.h>

#include <cstdlib>
#include <type_traits>

#include "db/firebird/client_api.h"
#include "db/firebird/fetched_result_set.h"
#include "db/firebird/parameter_message.h"
#include "db/firebird/row_reader.h"

namespace db::firebird {

namespace {

Error databaseError(const std::string& path, std::string message) {
    return Error(fmt::format("Banco de dados {}: {}", path, message));
}

// The transaction a reservation holds; while it lives the connection's statements run in it.
class FirebirdReservation final : public ReservaInclusao {
  public:
    FirebirdReservation(Firebird::IAttachment* attachment, std::chrono::seconds lockWait,
                        std::string_view table, Transaction*& active)
        : transaction_(attachment, Transaction::Mode::Write, lockWait, table),
          active_(active),
          outer_(active) {
        active_ = &transaction_;
    }
    // Every write in it was committed as it ran; letting go rolls back only what never finished.
    ~FirebirdReservation() override { active_ = outer_; }
    FirebirdReservation(const FirebirdReservation&) = delete;
    FirebirdReservation& operator=(const FirebirdReservation&) = delete;

  private:
    Transaction transaction_;
    Transaction*& active_;
    Transaction* outer_;  // a reservation of another table taken before this one, if any
};

class FirebirdBackend final : public Backend {
  public:
    FirebirdBackend(std::string path, Firebird::IAttachment* attachment,
                    std::chrono::seconds lockWait)
        : path_(std::move(path)), attachment_(attachment), lockWait_(lockWait) {}

    ~FirebirdBackend() override {
        Firebird::CheckStatusWrapper status(master()->getStatus());
        attachment_->detach(&status);  // releases the interface on success
        if ((status.getState() & Firebird::IStatus::STATE_ERRORS) != 0) {
            attachment_->release();
        }
        status.dispose();
    }

    // The reservation must be let go before the connection.
    std::unique_ptr<ReservaInclusao> reservarInclusao(std::string_view table) override {
        try {
            return std::make_unique<FirebirdReservation>(attachment_, lockWait_, table, reserved_);
        } catch (const Firebird::FbException& failure) {
            if (isLockWait(failure.getStatus())) {
                throw databaseError(
                    path_, fmt::format("a tabela {} continua em uso por outra execução ou "
                                       "programa após {} s de espera; nada foi gravado nela. "
                                       "Tente novamente.",
                                       table, lockWait_.count()));
            }
            throw databaseError(path_, statusText(failure.getStatus()));
        }
    }

    std::unique_ptr<ResultSet> select(std::string_view sql,
                                      const std::vector<Value>& parameters) override {
        return inTransaction(Transaction::Mode::Read, [&](const Transaction& transaction) {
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
            return makeFetchedResultSet(reader.columnNames(), std::move(rows));
        });
    }

    std::int64_t execute(std::string_view sql, const std::vector<Value>& parameters) override {
        return inTransaction(Transaction::Mode::Write, [&](const Transaction& transaction) {
            ThrowingStatus status;
            Ref<Firebird::IStatement> statement = prepare(transaction, sql, parameters.size());
            ParameterMessage input(parameters);
            statement->execute(status.get(), transaction.get(), input.metadata(), input.buffer(),
                               nullptr, nullptr);
            return static_cast<std::int64_t>(statement->getAffectedRecords(status.get()));
        });
    }

    std::unique_ptr<TableCursor> openTable(std::string_view) override {
        throw Error("Operação de tabela não disponível no Firebird");
    }

  private:
    // Runs `work` in the reservation's transaction when one is held (committing what it wrote
    // but keeping the reservation), else in a transaction of its own committed at the end.
    template <class Work>
    std::invoke_result_t<Work&, const Transaction&> inTransaction(Transaction::Mode mode,
                                                                  Work&& work) {
        try {
            if (reserved_ != nullptr) {
                auto result = work(*reserved_);
                if (mode == Transaction::Mode::Write) {
                    reserved_->commitRetaining();
                }
                return result;
            }
            Transaction transaction(attachment_, mode, lockWait_);
            auto result = work(transaction);
            transaction.commit();
            return result;
        } catch (const Firebird::FbException& failure) {
            if (isLockWait(failure.getStatus())) {
                throw databaseError(
                    path_, fmt::format("dados em uso por outra execução ou programa após {} s de "
                                       "espera; nada foi gravado. Tente novamente. ({})",
                                       lockWait_.count(), statusText(failure.getStatus())));
            }
            throw databaseError(path_, statusText(failure.getStatus()));
        }
    }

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
    std::chrono::seconds lockWait_;
    Transaction* reserved_ = nullptr;  // the innermost reservation held, if any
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
                                const std::string& password, bool create,
                                std::chrono::seconds lockWait) {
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
        return std::make_unique<FirebirdBackend>(path, attachment, lockWait);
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
                                            const std::string& usuario, const std::string& senha,
                                            std::chrono::seconds espera) {
    return attach(caminhoBanco, usuario, senha, false, espera);
}

std::unique_ptr<Backend> criaBancoDeDados(const std::string& caminhoBanco,
                                          const std::string& usuario, const std::string& senha,
                                          std::chrono::seconds espera) {
    return attach(caminhoBanco, usuario, senha, true, espera);
}

std::string mensagemErroConexao(std::string_view falha) {
    return "Erro ao conectar ao Banco de Dados! Erro: " + std::string(falha);
}

}  // namespace db::firebird
