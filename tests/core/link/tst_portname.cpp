// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/portname.h"

#include <QTest>

// Data-driven checks of the port-name mapping in both directions: a typed name to its device path
// and COM number, and a device path back to the name that is shown.
class TestPortName : public QObject {
    Q_OBJECT
private slots:
    void devicePath_data();
    void devicePath();
    void nameOfDevice_data();
    void nameOfDevice();
};

void TestPortName::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("comPort");
    // COMn for n from 1 to 16 maps to /dev/ttyUSB(n-1) with number n, so COM3 gives /dev/ttyUSB2
    // and 3.
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyUSB0" << 1;
    QTest::newRow("COM3") << "COM3"
                          << "/dev/ttyUSB2" << 3;
    QTest::newRow("COM16") << "COM16"
                           << "/dev/ttyUSB15" << 16;
    // Beyond 16, at 0, with a leading zero or in lower case, the name is no COM port: it only gets
    // /dev/ in front, and its number is 0.
    QTest::newRow("COM17 is no COM port") << "COM17"
                                          << "/dev/COM17" << 0;
    QTest::newRow("COM0") << "COM0"
                          << "/dev/COM0" << 0;
    QTest::newRow("COM01") << "COM01"
                           << "/dev/COM01" << 0;
    QTest::newRow("lower case") << "com3"
                                << "/dev/com3" << 0;
    QTest::newRow("bare ttyUSB name") << "ttyUSB0"
                                      << "/dev/ttyUSB0" << 0;
    QTest::newRow("bare ttyACM name") << "ttyACM0"
                                      << "/dev/ttyACM0" << 0;
    // A name that holds a slash, absolute or relative, is used as it stands, and an empty name
    // stays empty.
    QTest::newRow("device path") << "/dev/pts/7"
                                 << "/dev/pts/7" << 0;
    QTest::newRow("relative path") << "./meter"
                                   << "./meter" << 0;
    QTest::newRow("empty: no device") << ""
                                      << "" << 0;
}

void TestPortName::devicePath()
{
    QFETCH(QString, name);
    QTEST(portDevicePath(name), "device");
    QTEST(comPortNumber(name), "comPort");
}

void TestPortName::nameOfDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("name");
    // The reverse mapping holds only for ttyUSB0 to ttyUSB15. ttyUSB16, a leading zero and other
    // devices come back as the path itself.
    QTest::newRow("first bridge") << "/dev/ttyUSB0"
                                  << "COM1";
    QTest::newRow("sixteenth bridge") << "/dev/ttyUSB15"
                                      << "COM16";
    QTest::newRow("seventeenth bridge") << "/dev/ttyUSB16"
                                        << "/dev/ttyUSB16";
    QTest::newRow("leading zero") << "/dev/ttyUSB01"
                                  << "/dev/ttyUSB01";
    QTest::newRow("pseudo-terminal") << "/dev/pts/3"
                                     << "/dev/pts/3";
}

void TestPortName::nameOfDevice()
{
    QFETCH(QString, device);
    QTEST(portNameOf(device), "name");
}

QTEST_GUILESS_MAIN(TestPortName)
#include "tst_portname.moc"
