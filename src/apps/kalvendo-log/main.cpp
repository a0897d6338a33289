// SPDX-License-Identifier: GPL-3.0-or-later
// kalvendo-log: the headless logger. One line per reading, as it arrives, to standard
// output or to the end of a file; no display, nothing kept in memory.
#include "logsession.h"

#include "core/files/nativename.h"
#include "core/logger/logoptions.h"
#include "platform/serial/endingsignals.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>
#include <cstdio>

namespace {

void printTo(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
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
    // A reader that went away (a closed pipe), and a file that reached the size limit set
    // for the process (ulimit -f), are failed writes, reported as such.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalvendo-log"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALVENDO_VERSION));
    // The command line's own complaints in German, as the rest of the program speaks.
    auto *translator = new QTranslator(&app);
    if (translator->load(
            QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);

    // The arguments as given: a file name of any bytes stays that file's name.
    const LogCommandLine commandLine = parseLogCommandLine(argumentsAsGiven(argc, argv));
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
    if (const std::optional<int> status = session.start(&error)) {
        if (!error.isEmpty())
            printTo(stderr, QStringLiteral("kalvendo-log: %1\n").arg(error));
        return *status;
    }
    return QCoreApplication::exec();
}
