// Ownership and error helpers over the Firebird client API, and its transactions.
#include "db/firebird/client_api.h"

#include <algorithm>
#include <vector>

namespace db::firebird {

namespace {

std::vector<unsigned char> transactionParameters(Transaction::Mode mode,
                                                 std::chrono::seconds lockWait,
                                                 std::string_view reservedTable) {
    // Read committed in both modes: each statement sees what other programs committed.
    std::vector<unsigned char> parameters = {isc_tpb_version3, isc_tpb_read_committed,
                                             isc_tpb_rec_version};
    if (mode == Transaction::Mode::Read) {
        parameters.push_back(isc_tpb_read);
        return parameters;
    }
    const auto seconds =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(lockWait.count(), 1, 32767));
    parameters.insert(parameters.end(), {isc_tpb_write, isc_tpb_wait, isc_tpb_lock_timeout, 4,
                                         static_cast<unsigned char>(seconds & 0xFF),
                                         static_cast<unsigned char>((seconds >> 8) & 0xFF), 0, 0});
    if (!reservedTable.empty()) {
        parameters.push_back(isc_tpb_lock_write);
        parameters.push_back(static_cast<unsigned char>(reservedTable.size()));
        parameters.insert(parameters.end(), reservedTable.begin(), reservedTable.end());
        parameters.push_back(isc_tpb_protected);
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

bool isLockWait(Firebird::IStatus* status) {
    // The vector holds (argument kind, value) pairs up to isc_arg_end; a counted string has
    // its length in between.
    const ISC_STATUS* item = status->getErrors();
    while (*item != isc_arg_end) {
        if (item[0] == isc_arg_gds &&
            (item[1] == isc_lock_timeout || item[1] == isc_lock_conflict)) {
            return true;
        }
        item += item[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

Transaction::Transaction(Firebird::IAttachment* attachment, Mode mode,
                         std::chrono::seconds lockWait, std::string_view reservedTable) {
    ThrowingStatus status;
    std::vector<unsigned char> parameters = transactionParameters(mode, lockWait, reservedTable);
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

void Transaction::commitRetaining() {
    ThrowingStatus status;
    try {
        transaction_->commitRetaining(status.get());
    } catch (const Firebird::FbException&) {
        // Undone now, so that a later commit in this transaction cannot carry it after all.
        Firebird::CheckStatusWrapper undo(master()->getStatus());
        transaction_->rollbackRetaining(&undo);
        undo.dispose();
        throw;
    }
}

}  // namespace db::firebird
