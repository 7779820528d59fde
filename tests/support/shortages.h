// Makes the system refuse things to the whole process, for as long as the object lives. They hold for root too.
#pragma once

#include <pthread.h>
#include <sys/resource.h>

#include <csignal>

namespace tarv::test {

// No file grows beyond `bytes`, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before);
        const rlimit limit = {bytes, before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before); }

private:
    rlimit before{};
};

// No thread can start, because its stack would not fit the address space.
class NoNewThreads {
public:
    NoNewThreads() {
        pthread_getattr_default_np(&attributes);
        pthread_attr_getstacksize(&attributes, &stackSize);
        SetStackSize(size_t{1} << 60);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;
    ~NoNewThreads() {
        SetStackSize(stackSize);
        pthread_attr_destroy(&attributes);
    }

private:
    void SetStackSize(size_t size) {
        pthread_attr_setstacksize(&attributes, size);
        pthread_setattr_default_np(&attributes);
    }

    pthread_attr_t attributes{};
    size_t stackSize = 0;
};

}  // namespace tarv::test
