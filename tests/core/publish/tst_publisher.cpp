// SPDX-License-Identifier: GPL-3.0-or-later
// A meter's way to the broker against a connection the test drives: the spool that keeps
// every message until the broker has it, the order, the resending after a loss, the retained
// status, and a spool found again after the process was killed.
#include "core/link/meterframe.h"
#include "core/logger/logformat.h"
#include "core/publish/meterpublisher.h"
#include "core/publish/spool.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

class FakeClient final : public MqttClient {
public:
    struct Sent {
        QString topic;
        QByteArray payload;
        bool retain;
        int id;
    };
    QList<Sent> sent;
    bool isConnected = false;
    int nextId = 1;
    Will will;

    void start(const MqttSettings &, const QString &, const QString &, const Will &w) override
    {
        will = w;
    }
    int publish(const QString &topic, const QByteArray &payload, bool retain) override
    {
        if (!isConnected)
            return -1;
        sent.append({topic, payload, retain, nextId});
        return nextId++;
    }
    void stop() override { }

    void up()
    {
        isConnected = true;
        emit connected();
    }
    void down()
    {
        isConnected = false;
        emit disconnected();
    }
    // Acknowledges what was sent before the call. An acknowledgement may send more, which
    // grows the list under the loop: hence by index, up to the count at the start.
    void ackAll()
    {
        const qsizetype count = sent.size();
        for (qsizetype i = 0; i < count; ++i)
            emit acknowledged(sent.at(i).id);
    }
    QList<QByteArray> readings() const
    {
        QList<QByteArray> out;
        for (const Sent &s : sent)
            if (s.topic.endsWith(QLatin1String("/reading")))
                out << s.payload;
        return out;
    }
};

LoggedReading reading(int nr)
{
    MeterFrame f{1, 2, 0, 0, 0, 0, 0, std::uint8_t(nr % 10)};
    return loggedReading(
        nr, QDateTime(QDate(2026, 12, 13), QTime(10, 0)), decodeFrame(f), QStringLiteral("volt"));
}

const QDateTime kRun(QDate(2026, 12, 13), QTime(9, 0));

MqttSettings spoolIn(const QTemporaryDir &dir, const QString &prefix = QStringLiteral("kalvendo"))
{
    MqttSettings settings;
    settings.spool = dir.path();
    settings.topicPrefix = prefix;
    return settings;
}

// One run of the meter "volt": its publisher, on a connection the test drives.
struct Run {
    FakeClient client;
    MeterPublisher publisher;

    explicit Run(const MqttSettings &settings) : publisher(settings, QStringLiteral("volt"), client)
    {
    }
    // Opens the spool, and the broker takes the connection.
    bool connected()
    {
        QString error;
        if (!publisher.open(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        client.up();
        return true;
    }
};

} // namespace

class TestPublisher : public QObject {
    Q_OBJECT
private slots:
    void sentInOrderOnceConnected();
    void waitsWhileTheBrokerIsAwayAndSendsAgain();
    void aKilledRunLeavesItsSpoolToTheNext();
    void goesOnAfterTheSpoolStartsAgain();
    void statusIsRetainedAndTheWillSaysOffline();
    void spoolIsPrivate();
};

void TestPublisher::sentInOrderOnceConnected()
{
    QTemporaryDir dir;
    Run run(spoolIn(dir));
    QVERIFY(run.connected());
    auto &[client, publisher] = run;
    QString error;
    for (int i = 1; i <= 5; ++i)
        QVERIFY(publisher.publish(reading(i), kRun, &error));
    QCOMPARE(client.readings().size(), 5);
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(client.readings()[i - 1], publishedReading(reading(i), kRun).toUtf8());
    QCOMPARE(client.sent.last().topic, QStringLiteral("kalvendo/volt/reading"));
    QVERIFY(!client.sent.last().retain);
    QVERIFY(!publisher.allSent());
    client.ackAll();
    QVERIFY(publisher.allSent());
}

void TestPublisher::waitsWhileTheBrokerIsAwayAndSendsAgain()
{
    QTemporaryDir dir;
    Run run(spoolIn(dir));
    QVERIFY(run.connected());
    auto &[client, publisher] = run;
    QString error;
    QVERIFY(publisher.publish(reading(1), kRun, &error));
    QVERIFY(publisher.publish(reading(2), kRun, &error));
    emit client.acknowledged(client.sent.last().id - 1); // only reading 1
    client.down(); // reading 2 is in flight, unacknowledged
    for (int i = 3; i <= 200; ++i)
        QVERIFY(publisher.publish(reading(i), kRun, &error));
    QCOMPARE(client.readings().size(), 2); // nothing goes while the broker is away
    client.sent.clear();
    client.up();
    // From the first unacknowledged, in order; no more in flight than the window.
    QList<QByteArray> got = client.readings();
    QVERIFY(got.size() < 199);
    QCOMPARE(got.first(), publishedReading(reading(2), kRun).toUtf8());
    while (!publisher.allSent()) {
        const int before = int(client.sent.size());
        client.ackAll();
        QVERIFY(client.sent.size() > before || publisher.allSent());
    }
    got = client.readings();
    QCOMPARE(got.size(), 199);
    for (int i = 2; i <= 200; ++i)
        QCOMPARE(got[i - 2], publishedReading(reading(i), kRun).toUtf8());
}

void TestPublisher::aKilledRunLeavesItsSpoolToTheNext()
{
    QTemporaryDir dir;
    QString error;
    {
        Run run(spoolIn(dir));
        QVERIFY(run.connected());
        auto &[client, publisher] = run;
        for (int i = 1; i <= 3; ++i)
            QVERIFY(publisher.publish(reading(i), kRun, &error));
        emit client.acknowledged(client.sent[1].id); // reading 1 (after the status) arrived
        QVERIFY(publisher.sync(&error));
        client.down();
        QVERIFY(publisher.publish(reading(4), kRun, &error));
        QVERIFY(publisher.sync(&error));
    } // killed: nothing more is done
    // A line cut off by the kill is not whole, and goes.
    {
        QFile spool(dir.filePath("volt.spool"));
        QVERIFY(spool.open(QIODevice::Append));
        spool.write("{\"meter\":\"volt\",\"nr\":5,\"ti");
    }
    Run next(spoolIn(dir));
    QVERIFY(next.connected());
    const QList<QByteArray> got = next.client.readings();
    QCOMPARE(got.size(), 3);
    for (int i = 2; i <= 4; ++i)
        QCOMPARE(got[i - 2], publishedReading(reading(i), kRun).toUtf8());
}

// A long run: the spool starts again from nothing once the broker has all of it, and the
// readings after that go out as before.
void TestPublisher::goesOnAfterTheSpoolStartsAgain()
{
    QTemporaryDir dir;
    Run run(spoolIn(dir));
    QVERIFY(run.connected());
    auto &[client, publisher] = run;
    QString error;
    const QString spool = dir.filePath("volt.spool");
    int nr = 0;
    while (QFileInfo(spool).size() <= (1 << 20)) {
        QVERIFY(publisher.publish(reading(++nr), kRun, &error));
        client.ackAll();
        client.sent.clear();
    }
    QVERIFY(publisher.sync(&error));
    QCOMPARE(QFileInfo(spool).size(), 0);
    for (int i = 1; i <= 3; ++i)
        QVERIFY(publisher.publish(reading(nr + i), kRun, &error));
    QCOMPARE(client.readings().size(), 3);
    QCOMPARE(client.readings().last(), publishedReading(reading(nr + 3), kRun).toUtf8());
    client.ackAll();
    QVERIFY(publisher.allSent());
    QVERIFY(publisher.sync(&error));
    // What the next run finds: three messages, all acknowledged.
    Run next(spoolIn(dir));
    QVERIFY(next.connected());
    QVERIFY(next.client.readings().isEmpty());
    QVERIFY(next.publisher.allSent());
}

void TestPublisher::statusIsRetainedAndTheWillSaysOffline()
{
    QTemporaryDir dir;
    Run run(spoolIn(dir, QStringLiteral("bench7")));
    auto &[client, publisher] = run;
    QString error;
    QVERIFY(publisher.open(&error));
    publisher.start({});
    QCOMPARE(client.will.topic, QStringLiteral("bench7/volt/status"));
    QCOMPARE(client.will.payload, QByteArray("offline"));
    publisher.setPortOpen(true);
    client.up();
    QCOMPARE(client.sent.last().topic, QStringLiteral("bench7/volt/status"));
    QCOMPARE(client.sent.last().payload, QByteArray("online"));
    QVERIFY(client.sent.last().retain);
    publisher.setPortOpen(false);
    QCOMPARE(client.sent.last().payload, QByteArray("offline"));
    QVERIFY(client.sent.last().retain);
}

void TestPublisher::spoolIsPrivate()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("state/spool");
    Spool spool;
    QString error;
    QVERIFY2(spool.open(folder, QStringLiteral("volt"), &error), qPrintable(error));
    struct stat st { };
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    QCOMPARE(::stat(QFile::encodeName(folder + "/volt.spool").constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    // A folder that cannot be made is said so.
    Spool refused;
    QVERIFY(!refused.open(QStringLiteral("/proc/kalvendo-spool"), QStringLiteral("volt"), &error));
    QVERIFY2(error.contains(QStringLiteral("Spool")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestPublisher)
#include "tst_publisher.moc"
