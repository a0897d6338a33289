// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsqueue.h"

#include <QFile>
#include <QLibrary>

#include <cups/cups.h>

#include <memory>

namespace {

// libcups is loaded the first time a queue is asked for, not with the program: with the
// TLS, Kerberos and Avahi libraries it brings, it adds 3.3 MB to every window, most of which
// never print.
// clang-format off
#define KALVENDO_CUPS_FUNCTIONS(X)                                                              \
    X(cupsGetNamedDest) X(cupsFreeDests) X(cupsGetOption) X(cupsCopyDestInfo)                   \
    X(cupsFreeDestInfo) X(cupsGetDestMediaByName) X(cupsCreateJob) X(cupsLastErrorString)       \
    X(cupsStartDocument) X(cupsWriteRequestData) X(cupsFinishDocument) X(cupsCancelJob2)        \
    X(cupsDoRequest) X(ippNewRequest) X(ippAddString) X(ippAddStrings) X(ippFindAttribute)      \
    X(ippGetCount) X(ippGetString) X(ippGetInteger) X(ippGetStatusCode) X(ippDelete)
// clang-format on

struct LibCups {
#define KALVENDO_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    KALVENDO_CUPS_FUNCTIONS(KALVENDO_CUPS_POINTER)
#undef KALVENDO_CUPS_POINTER
};

// The library's functions, or nullptr where it cannot be loaded: then there is no queue.
// A queue exists only once they are there, so its own calls use them without a check.
const LibCups *libCups()
{
    static const LibCups *const loaded = []() -> const LibCups * {
        static QLibrary library(QStringLiteral("cups"), 2);
        static LibCups functions;
        if (!library.load())
            return nullptr;
#define KALVENDO_CUPS_RESOLVE(name)                                                                \
    functions.name = reinterpret_cast<decltype(functions.name)>(library.resolve(#name));           \
    if (!functions.name)                                                                           \
        return nullptr;
        KALVENDO_CUPS_FUNCTIONS(KALVENDO_CUPS_RESOLVE)
#undef KALVENDO_CUPS_RESOLVE
        return &functions;
    }();
    return loaded;
}

const LibCups &cups()
{
    return *libCups();
}

struct DestDeleter {
    void operator()(cups_dest_t *dest) const { cups().cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestDeleter>;

Dest namedDest(const QString &name)
{
    return Dest(cups().cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : name.toUtf8().constData(), nullptr));
}

QString option(const cups_dest_t *dest, const char *name)
{
    return QString::fromUtf8(cups().cupsGetOption(name, dest->num_options, dest->options));
}

struct IppDeleter {
    void operator()(ipp_t *ipp) const { cups().ippDelete(ipp); }
};

// The reasons a job ended that are the system's doing, not the user's.
bool endedBySystem(ipp_t *job)
{
    ipp_attribute_t *reasons = cups().ippFindAttribute(job, "job-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < cups().ippGetCount(reasons); ++i) {
        const QByteArray reason = cups().ippGetString(reasons, i, nullptr);
        if (reason == "job-canceled-by-user")
            return false;
    }
    return true;
}

} // namespace

std::optional<CupsQueue> CupsQueue::defaultQueue()
{
    if (!libCups())
        return std::nullopt;
    const Dest dest = namedDest({});
    if (!dest)
        return std::nullopt;
    return CupsQueue(QString::fromUtf8(dest->name));
}

QString CupsQueue::refusal() const
{
    const Dest dest = namedDest(m_name);
    if (!dest)
        return QStringLiteral("no such queue");
    if (option(dest.get(), "printer-is-accepting-jobs") == QLatin1String("false"))
        return QStringLiteral("not accepting jobs");
    if (option(dest.get(), "printer-state") == QLatin1String("5"))
        return QStringLiteral("stopped");
    return {};
}

QMarginsF CupsQueue::a4PrintableMargins() const
{
    const Dest dest = namedDest(m_name);
    if (!dest)
        return {};
    cups_dinfo_t *info = cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get());
    if (!info)
        return {};
    cups_size_t size{};
    const bool found = cups().cupsGetDestMediaByName(
        CUPS_HTTP_DEFAULT, dest.get(), info, CUPS_MEDIA_A4, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    cups().cupsFreeDestInfo(info);
    if (!found)
        return {};
    // Hundredths of a millimetre.
    const auto points = [](int hundredths) { return hundredths / 2540.0 * 72.0; };
    return {points(size.left), points(size.top), points(size.right), points(size.bottom)};
}

std::optional<int> CupsQueue::submitPdf(const QString &path, const QString &title)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = file.errorString();
        return std::nullopt;
    }
    const QByteArray queue = m_name.toUtf8();
    const int job = cups().cupsCreateJob(
        CUPS_HTTP_DEFAULT, queue.constData(), title.toUtf8().constData(), 0, nullptr);
    if (job == 0) {
        m_lastError = QString::fromUtf8(cups().cupsLastErrorString());
        return std::nullopt;
    }
    bool sent = cups().cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job,
                    title.toUtf8().constData(), CUPS_FORMAT_PDF, 1)
        == HTTP_STATUS_CONTINUE;
    while (sent && !file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        sent = !chunk.isEmpty()
            && cups().cupsWriteRequestData(
                   CUPS_HTTP_DEFAULT, chunk.constData(), std::size_t(chunk.size()))
                == HTTP_STATUS_CONTINUE;
    }
    // The document is finished even after a failed write, so that the server lets go of
    // the job; what it answers then decides.
    const ipp_status_t finished = cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
    if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
        m_lastError = QString::fromUtf8(cups().cupsLastErrorString());
        cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return std::nullopt;
    }
    return job;
}

CupsQueue::JobFate CupsQueue::jobFate(int job) const
{
    ipp_t *request = cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(job);
    cups().ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    static const char *const wanted[] = {"job-state", "job-state-reasons"};
    cups().ippAddStrings(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    const std::unique_ptr<ipp_t, IppDeleter> answer(
        cups().cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (!answer || cups().ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
        return JobFate::Waiting; // not known (yet): ask again
    ipp_attribute_t *state = cups().ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
    switch (state ? cups().ippGetInteger(state, 0) : 0) {
    case IPP_JSTATE_COMPLETED:
        return JobFate::Printed;
    case IPP_JSTATE_ABORTED:
    case IPP_JSTATE_STOPPED: // the queue could not go on with it
        return JobFate::Failed;
    case IPP_JSTATE_CANCELED:
        return endedBySystem(answer.get()) ? JobFate::Failed : JobFate::Printed;
    default:
        break;
    }
    // A job waiting in a queue that stopped (its backend failed) will not print.
    return refusal() == QLatin1String("stopped") ? JobFate::Failed : JobFate::Waiting;
}
