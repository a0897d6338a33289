// SPDX-License-Identifier: GPL-3.0-or-later
// kalvendo-log: the headless logger. One line per reading, as it arrives, to standard
// output or to the end of a file; no display, nothing kept in memory.
#include "logsession.h"

#include "core/logger/logoptions.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/signalfd.h>

namespace {

void printTo(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// SIGINT and SIGTERM are taken as events of the main loop, between two lines, never in the
// middle of writing one. They are blocked before any thread starts, so that every thread
// inherits the block and none of them is picked to take the signal.
int blockEndingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

QString placeFromEnvironment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

int main(int argc, char *argv[])
{
    const int signalFd = blockEndingSignals();
    // A reader that went away (a closed pipe) is a failed write, reported as such.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalvendo-log"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALVENDO_VERSION));
    // The command line's own complaints in German, as the rest of the program speaks.
    auto *translator = new QTranslator(&app);
    if (translator->load(
            QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);

    const LogCommandLine commandLine = parseLogCommandLine(QCoreApplication::arguments());
    switch (commandLine.action) {
    case LogCommandLine::Action::Help:
        printTo(stdout, logHelpText());
        return 0;
    case LogCommandLine::Action::Version:
        printTo(stdout, QStringLiteral("kalvendo-log %1\n").arg(QStringLiteral(KALVENDO_VERSION)));
        return 0;
    case LogCommandLine::Action::UsageError:
        printTo(stderr,
            QStringLiteral("kalvendo-log: %1\nHilfe: kalvendo-log --help\n")
                .arg(commandLine.error));
        return 2;
    case LogCommandLine::Action::Run:
        break;
    }

    // Where the system shows its devices; a test points these at a tree of its own.
    LogSession::Places places;
    places.sysRoot = placeFromEnvironment("KALVENDO_SYSFS_ROOT", places.sysRoot);
    places.devRoot = placeFromEnvironment("KALVENDO_DEV_ROOT", places.devRoot);

    LogSession session(commandLine.options, places, signalFd);
    QString error;
    if (!session.start(&error)) {
        printTo(stderr, QStringLiteral("kalvendo-log: %1\n").arg(error));
        return 1;
    }
    return QCoreApplication::exec();
}
