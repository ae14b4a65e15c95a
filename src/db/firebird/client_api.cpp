// Ownership and error helpers over the Firebird client API, and its transactions.
#include "db/firebird/client_api.h"

#include <vector>

namespace db::firebird {

namespace {

// How long a write waits for a row that another program (the host ERP) is changing.
constexpr unsigned char kLockTimeoutSeconds = 15;

std::vector<unsigned char> transactionParameters(Transaction::Mode mode) {
    // Read committed in both modes: each statement sees what other programs committed.
    std::vector<unsigned char> parameters = {isc_tpb_version3, isc_tpb_read_committed,
                                             isc_tpb_rec_version};
    if (mode == Transaction::Mode::Read) {
        parameters.push_back(isc_tpb_read);
    } else {
        parameters.insert(parameters.end(), {isc_tpb_write, isc_tpb_wait, isc_tpb_lock_timeout, 1,
                                             kLockTimeoutSeconds});
    }
    return parameters;
}

}  // namespace

Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() {
    return master()->getUtilInterface();
}

std::string statusText(Firebird::IStatus* status) {
    char buffer[4096];
    unsigned length = util()->formatStatus(buffer, sizeof buffer, status);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

Transaction::Transaction(Firebird::IAttachment* attachment, Mode mode) {
    ThrowingStatus status;
    std::vector<unsigned char> parameters = transactionParameters(mode);
    transaction_ = attachment->startTransaction(
        status.get(), static_cast<unsigned>(parameters.size()), parameters.data());
}

Transaction::~Transaction() {
    if (transaction_ == nullptr) {
        return;
    }
    Firebird::CheckStatusWrapper status(master()->getStatus());
    transaction_->rollback(&status);
    if ((status.getState() & Firebird::IStatus::STATE_ERRORS) != 0) {
        transaction_->release();
    }
    status.dispose();
}

void Transaction::commit() {
    ThrowingStatus status;
    transaction_->commit(status.get());  // releases the interface on success
    transaction_ = nullptr;
}

}  // namespace db::firebird
