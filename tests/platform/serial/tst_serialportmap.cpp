// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/sysfsserialportmap.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestSerialPortMap : public QObject {
    Q_OBJECT
private slots:
    void bridgeLookup_data();
    void bridgeLookup();
};

// Each row gives the entry names to create under the cp210x driver folder and under the ftdi_sio
// folder, and the port name the lookup should return.
void TestSerialPortMap::bridgeLookup_data()
{
    QTest::addColumn<QStringList>("cp210x");
    QTest::addColumn<QStringList>("otherDriver");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("none") << QStringList{} << QStringList{"ttyUSB0"} << "";
    QTest::newRow("ttyUSB0 is COM1") << QStringList{"ttyUSB0"} << QStringList{} << "COM1";
    // Both entries are cp210x, and the row expects COM4: ttyUSB3 is chosen although ttyUSB7 was
    // created first.
    QTest::newRow("first of two") << QStringList{"ttyUSB7", "ttyUSB3"} << QStringList{"ttyUSB0"} << "COM4";
    QTest::newRow("ttyUSB15 is COM16") << QStringList{"ttyUSB15"} << QStringList{} << "COM16";
    // The COM number is the ttyUSB number plus one: ttyUSB15 gives COM16, while ttyUSB16 falls
    // outside that range and comes back as its device path.
    QTest::newRow("beyond COM16: the device") << QStringList{"ttyUSB16"} << QStringList{} << "/dev/ttyUSB16";
    // Names that are not ttyUSB followed by digits are never taken for a port, so this row finds
    // nothing.
    QTest::newRow("other entries ignored") << QStringList{"bind", "module", "ttyUSBx"} << QStringList{} << "";
    // clang-format on
}

void TestSerialPortMap::bridgeLookup()
{
    QFETCH(QStringList, cp210x);
    QFETCH(QStringList, otherDriver);
    QTemporaryDir sys;
    QDir root(sys.path());
    root.mkpath("bus/usb-serial/drivers/cp210x");
    // The ftdi_sio folder is always created, so the "none" row shows that a device bound to
    // another driver is not counted.
    root.mkpath("bus/usb-serial/drivers/ftdi_sio");
    // In sysfs the bound devices are links into the device tree; plain folders do here.
    for (const QString &name : cp210x)
        root.mkpath("bus/usb-serial/drivers/cp210x/" + name);
    for (const QString &name : otherDriver)
        root.mkpath("bus/usb-serial/drivers/ftdi_sio/" + name);
    // The map gets the temporary folder as its root; QTEST compares the result with the row's
    // "expected" column.
    QTEST(SysfsSerialPortMap(sys.path()).bridgePortName(), "expected");
}

QTEST_APPLESS_MAIN(TestSerialPortMap)
#include "tst_serialportmap.moc"
