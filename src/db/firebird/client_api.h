#pragma once

#include <firebird/Interface.h>

#include <chrono>
#include <string>
#include <string_view>

// Thin ownership and error helpers over the Firebird OO client API (libfbclient).
namespace db::firebird {

Firebird::IMaster* master();
Firebird::IUtil* util();

// The server's messages of a failed call, one per line, as isql shows them.
std::string statusText(Firebird::IStatus* status);

// A status that turns every failed call into a Firebird::FbException.
class ThrowingStatus {
  public:
    ThrowingStatus() : wrapper_(master()->getStatus()) {}
    ~ThrowingStatus() { wrapper_.dispose(); }
    ThrowingStatus(const ThrowingStatus&) = delete;
    ThrowingStatus& operator=(const ThrowingStatus&) = delete;

    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

  private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// Owns one reference to an interface (statement, result set, metadata, blob...).
template <class Interface>
class Ref {
  public:
    Ref() = default;
    explicit Ref(Interface* pointer) : pointer_(pointer) {}
    ~Ref() { reset(); }
    Ref(Ref&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = other.pointer_;
            other.pointer_ = nullptr;
        }
        return *this;
    }

    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    // For calls that release the interface themselves when they succeed (commit, close...).
    Interface* releaseOwnership() {
        Interface* pointer = pointer_;
        pointer_ = nullptr;
        return pointer;
    }
    void reset() {
        if (pointer_ != nullptr) {
            pointer_->release();
            pointer_ = nullptr;
        }
    }

  private:
    Interface* pointer_ = nullptr;
};

// True when the call failed because a lock wait ran out (or could not wait at all).
bool isLockWait(Firebird::IStatus* status);

// A transaction that is rolled back unless committed.
class Transaction {
  public:
    enum class Mode { Read, Write };
    // A write transaction waits up to `lockWait` for busy rows. With `reservedTable` it also
    // holds that table for protected write from its start (waiting as long for it): others
    // still read it, but their writes to it wait until this transaction ends.
    Transaction(Firebird::IAttachment* attachment, Mode mode, std::chrono::seconds lockWait,
                std::string_view reservedTable = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Firebird::ITransaction* get() const { return transaction_; }
    void commit();
    // Makes the work so far durable and visible, keeping the transaction and its reservation.
    void commitRetaining();

  private:
    Firebird::ITransaction* transaction_ = nullptr;
};

}  // namespace db::firebird
