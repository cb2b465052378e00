// A file size limit for the whole process, as a full disk: writes beyond it fail with EFBIG.
#pragma once

#include <csignal>
#include <sys/resource.h>

// Limits the size of every file this process writes while it lives; writes beyond it fail with EFBIG
// instead of raising SIGXFSZ.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        FSet = ::getrlimit(RLIMIT_FSIZE, &FOld) == 0;
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        FSet = FSet && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit() {
        if (FSet)
            ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    bool Set() const { return FSet; }

private:
    rlimit FOld{};
    bool FSet = false;
    void (*FOldHandler)(int) = nullptr;
};
