// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/dialout.h"

#include <QTest>

class TestDialout : public QObject {
    Q_OBJECT
private slots:
    void membership_data();
    void membership();
};

void TestDialout::membership_data()
{
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QList<gid_t>>("processGroups");
    QTest::addColumn<int>("state");
    // The user anna is listed in the member list of dialout, group 20.
    const QString joined = "root:x:0:\ndialout:x:20:anna,bert\nusers:x:100:\n";
    // clang-format off
    QTest::newRow("not a member") << "dialout:x:20:bert\n" << QList<gid_t>{100} << int(DialoutState::NotMember);
    // The group file lists her, but the process groups lack 20, so she has joined but not logged
    // in again.
    QTest::newRow("joined, old groups") << joined << QList<gid_t>{100} << int(DialoutState::JoinedNotLoggedIn);
    // With 20 among the process groups, the membership is in effect.
    QTest::newRow("joined and logged in") << joined << QList<gid_t>{100, 20} << int(DialoutState::Active);
    QTest::newRow("no such group") << "users:x:100:anna\n" << QList<gid_t>{100} << int(DialoutState::NotMember);
    // Dialout has no members here, but gid 20 is her primary group for this row, which counts as
    // joined.
    QTest::newRow("primary group") << "dialout:x:20:\n" << QList<gid_t>{100} << int(DialoutState::JoinedNotLoggedIn);
    // clang-format on
}

void TestDialout::membership()
{
    QFETCH(QString, groups);
    QFETCH(QList<gid_t>, processGroups);
    // Only the row tagged "primary group" gets primary gid 20; every other row uses 100, the users
    // group.
    const gid_t primary = QByteArray(QTest::currentDataTag()) == "primary group" ? 20 : 100;
    // The enum is compared as an int because the state column is an int.
    QTEST(int(dialoutState(groups, "anna", primary, processGroups)), "state");
}

QTEST_APPLESS_MAIN(TestDialout)
#include "tst_dialout.moc"
