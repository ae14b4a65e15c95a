// Byte-range locks waited for in the kernel's queue, bounded by a per-thread timer.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

// A real-time signal nobody else in the program uses; its only job is to interrupt the wait.
int wakeSignal() {
    static const int signal = SIGRTMIN + 7;
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the wait must come back with EINTR
        ::sigaction(signal, &action, nullptr);
    });
    return signal;
}

struct flock request(short type, std::uint64_t offset, std::uint64_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0;  // required by open-file-description locks
    return lock;
}

short typeOf(LockKind kind) {
    return kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
}

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A timer that signals this thread at the deadline and then every few milliseconds, so a
// signal that lands just before the wait starts cannot leave it unbounded.
class DeadlineTimer {
  public:
    DeadlineTimer(int signal, std::chrono::milliseconds timeout) : signal_(signal) {
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, signal_);
        ::pthread_sigmask(SIG_UNBLOCK, &wake, &previousMask_);
        struct sigevent event {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = signal_;
        event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
        if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) {
            ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
            fail("timer_create");
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        struct itimerspec when {};
        when.it_value.tv_sec = seconds.count();
        when.it_value.tv_nsec =
            std::chrono::duration_cast<std::chrono::nanoseconds>(timeout - seconds).count();
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) {
            when.it_value.tv_nsec = 1;
        }
        when.it_interval.tv_nsec = 5'000'000;
        ::timer_settime(timer_, 0, &when, nullptr);
    }
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    ~DeadlineTimer() {
        ::timer_delete(timer_);
        // A signal already queued would interrupt some later call of this thread: take it.
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, signal_);
        ::pthread_sigmask(SIG_BLOCK, &wake, nullptr);
        const struct timespec now {};
        while (::sigtimedwait(&wake, nullptr, &now) == signal_) {
        }
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }

  private:
    int signal_;
    timer_t timer_{};
    sigset_t previousMask_{};
};

}  // namespace

bool tryLockFileRange(int fd, LockKind kind, std::uint64_t offset, std::uint64_t length) {
    struct flock lock = request(typeOf(kind), offset, length);
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EACCES || errno == EAGAIN) {
            return false;
        }
        fail("fcntl");
    }
    return true;
}

bool lockFileRange(int fd, LockKind kind, std::uint64_t offset, std::uint64_t length,
                   std::chrono::milliseconds timeout) {
    if (tryLockFileRange(fd, kind, offset, length)) {
        return true;
    }
    if (timeout <= std::chrono::milliseconds::zero()) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    DeadlineTimer timer(wakeSignal(), timeout);
    struct flock lock = request(typeOf(kind), offset, length);
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) {
            fail("fcntl");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}

void unlockFileRange(int fd, std::uint64_t offset, std::uint64_t length) {
    struct flock lock = request(F_UNLCK, offset, length);
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace platform
