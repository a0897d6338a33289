// SPDX-License-Identifier: GPL-3.0-or-later
#include "endingsignals.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

int blockEndingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    // Blocking comes first, so these signals wait for the signalfd instead of running a handler or
    // ending the process.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

int takeEndingSignal(int signalFd)
{
    signalfd_siginfo info{};
    // On an empty non-blocking descriptor the read fails, which gives 0.
    return ::read(signalFd, &info, sizeof info) == ssize_t(sizeof info) ? int(info.ssi_signo) : 0;
}
