// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/sysfsdevicefinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A sysfs tree with the parts the finder reads: /sys/class/tty/<name>/device leading into
// /sys/devices, where the USB device above holds idVendor, idProduct and serial.
class FakeSysfs {
public:
    QTemporaryDir dir;
    QString root() const { return dir.path(); }

    // A USB-serial bridge in the USB port (e.g. "1-1.2") as the tty name given.
    void plug(const QString &tty, const QString &usbPort, const QString &serial,
        const QString &vendor = QStringLiteral("10c4"),
        const QString &product = QStringLiteral("ea60"))
    {
        const QString usb = root() + "/devices/pci0000:00/0000:00:14.0/usb1/" + usbPort;
        const QString port = usb + "/" + usbPort + ":1.0/" + tty;
        QVERIFY(QDir().mkpath(port));
        write(usb + "/idVendor", vendor);
        write(usb + "/idProduct", product);
        if (!serial.isEmpty())
            write(usb + "/serial", serial);
        classEntry(tty, port);
    }
    // A built-in port: no USB device above it.
    void builtIn(const QString &tty)
    {
        const QString port = root() + "/devices/platform/serial8250/" + tty;
        QVERIFY(QDir().mkpath(port));
        classEntry(tty, port);
    }
    void unplug(const QString &tty)
    {
        QVERIFY(QDir(root() + "/class/tty/" + tty).removeRecursively());
    }

private:
    void classEntry(const QString &tty, const QString &device)
    {
        const QString entry = root() + "/class/tty/" + tty;
        QVERIFY(QDir().mkpath(entry));
        QVERIFY(QFile::link(device, entry + "/device"));
    }
    static void write(const QString &path, const QString &text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1() + "\n");
    }
};

} // namespace

class TestDeviceFinder : public QObject {
    Q_OBJECT
private slots:
    void identifiesUsbBridges();
    void findsTheSameBridgeOnAnotherNumber();
    void twinsAreToldApartByTheirPort();
};

void TestDeviceFinder::identifiesUsbBridges()
{
    FakeSysfs sys;
    sys.plug("ttyUSB0", "1-1.2", "0001");
    sys.plug("ttyACM0", "1-3", "");
    sys.builtIn("ttyS0");
    const SysfsDeviceFinder finder(sys.root());

    const std::optional<DeviceIdentity> bridge = finder.identify("/dev/ttyUSB0");
    QVERIFY(bridge);
    QCOMPARE(bridge->vendorId, QStringLiteral("10c4"));
    QCOMPARE(bridge->productId, QStringLiteral("ea60"));
    QCOMPARE(bridge->serial, QStringLiteral("0001"));
    QCOMPARE(bridge->usbPort, QStringLiteral("1-1.2"));
    QVERIFY(finder.identify("/dev/ttyACM0")); // no serial at all is an identity too
    QVERIFY(!finder.identify("/dev/ttyS0"));
    QVERIFY(!finder.identify("/dev/pts/4")); // a pseudo-terminal never comes back

    // A link to the device, as /dev/serial/by-id has them.
    QTemporaryDir links;
    const QString link = links.filePath("usb-meter");
    QVERIFY(QFile::link("/dev/ttyUSB0", link));
    QCOMPARE(finder.identify(link)->serial, QStringLiteral("0001"));
}

void TestDeviceFinder::findsTheSameBridgeOnAnotherNumber()
{
    FakeSysfs sys;
    sys.plug("ttyUSB0", "1-1", "A1B2");
    const SysfsDeviceFinder finder(sys.root(), "/dev");
    const DeviceIdentity meter = *finder.identify("/dev/ttyUSB0");

    sys.unplug("ttyUSB0");
    QCOMPARE(finder.find(meter), QString());
    sys.plug("ttyUSB0", "1-2", "FFFF"); // another bridge took the number
    QCOMPARE(finder.find(meter), QString());
    sys.plug("ttyUSB1", "1-2", "A1B2", "10c4", "ea61"); // another product, same serial
    QCOMPARE(finder.find(meter), QString());
    sys.plug("ttyUSB2", "1-4", "A1B2"); // the meter's bridge, in another socket
    QCOMPARE(finder.find(meter), QStringLiteral("/dev/ttyUSB2"));
}

void TestDeviceFinder::twinsAreToldApartByTheirPort()
{
    FakeSysfs sys;
    sys.plug("ttyUSB0", "1-1", "0001");
    sys.plug("ttyUSB1", "1-2", "0001");
    const SysfsDeviceFinder finder(sys.root(), "/dev");
    const DeviceIdentity meter = *finder.identify("/dev/ttyUSB1");
    QCOMPARE(finder.find(meter), QStringLiteral("/dev/ttyUSB1"));

    sys.unplug("ttyUSB1");
    QCOMPARE(finder.find(meter), QString()); // its twin stays what it is
    sys.unplug("ttyUSB0");
    sys.plug("ttyUSB5", "1-3", "0001");
    sys.plug("ttyUSB6", "1-4", "0001");
    QCOMPARE(finder.find(meter), QString()); // two alike, neither in the meter's socket
    sys.plug("ttyUSB7", "1-2", "0001");
    QCOMPARE(finder.find(meter), QStringLiteral("/dev/ttyUSB7"));
}

QTEST_GUILESS_MAIN(TestDeviceFinder)
#include "tst_devicefinder.moc"
