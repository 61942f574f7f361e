#pragma once

// A disk that fills up, for the whole process while it lives: no file can grow past `bytes`, and
// a write past that fails with EFBIG as on a full disk (SIGXFSZ, which would end the process, is
// ignored meanwhile). The limit and the signal's handler are restored when it goes. Files the
// test needs are written before it is made.

#include <signal.h>
#include <sys/resource.h>

class DiscoLleno {
public:
    explicit DiscoLleno(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &antes_);
        struct sigaction ignorar {};
        ignorar.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignorar, &senal_);
        rlimit limite = antes_;
        limite.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~DiscoLleno()
    {
        ::setrlimit(RLIMIT_FSIZE, &antes_);
        ::sigaction(SIGXFSZ, &senal_, nullptr);
    }
    DiscoLleno(const DiscoLleno&) = delete;
    DiscoLleno& operator=(const DiscoLleno&) = delete;

private:
    rlimit antes_{};
    struct sigaction senal_ {};
};
