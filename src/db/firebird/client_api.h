#pragma once

#include <firebird/Interface.h>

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

// A transaction that is rolled back unless committed.
class Transaction {
  public:
    enum class Mode { Read, Write };
    Transaction(Firebird::IAttachment* attachment, Mode mode);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Firebird::ITransaction* get() const { return transaction_; }
    void commit();

  private:
    Firebird::ITransaction* transaction_ = nullptr;
};

}  // namespace db::firebird
