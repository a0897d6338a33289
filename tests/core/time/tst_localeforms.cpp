// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/time/localeforms.h"

#include <QTest>

class TestLocaleForms : public QObject {
    Q_OBJECT
private slots:
    void germanForms();
    void formatRewrites_data();
    void formatRewrites();
    void oneInstantPerStamp();
};

void TestLocaleForms::germanForms()
{
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime when(QDate(2012, 5, 14), QTime(7, 3, 31));
    QCOMPARE(forms.shortDate(when.date()), QStringLiteral("14.05.2012"));
    // Hours keep their leading zero: 07.
    QCOMPARE(forms.longTime(when.time()), QStringLiteral("07:03:31"));
    QCOMPARE(forms.stamp(when), QStringLiteral("14.05.2012\\07:03:31"));
    // Exactly one backslash joins date and time.
    QCOMPARE(forms.stamp(when).toLatin1().count('\\'), 1);
    // The clock text uses a space where the stamp uses a backslash.
    QCOMPARE(forms.clockText(when), QStringLiteral("14.05.2012 07:03:31"));
}

void TestLocaleForms::formatRewrites_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("zone");
    // widenYear turns a two-digit yy into yyyy and leaves a four-digit year and any t as they are.
    // dropTimeZone removes an unquoted t and the space before it, keeping quoted text and AP.
    QTest::newRow("german") << "dd.MM.yy"
                            << "dd.MM.yyyy"
                            << "dd.MM.yy";
    QTest::newRow("four digits stay") << "yyyy-MM-dd"
                                      << "yyyy-MM-dd"
                                      << "yyyy-MM-dd";
    QTest::newRow("us") << "M/d/yy"
                        << "M/d/yyyy"
                        << "M/d/yy";
    QTest::newRow("time zone") << "HH:mm:ss t"
                               << "HH:mm:ss t"
                               << "HH:mm:ss";
    QTest::newRow("quoted t stays") << "HH 'Uhr' t"
                                    << "HH 'Uhr' t"
                                    << "HH 'Uhr'";
    QTest::newRow("am pm then zone") << "h:mm:ss AP t"
                                     << "h:mm:ss AP t"
                                     << "h:mm:ss AP";
}

void TestLocaleForms::formatRewrites()
{
    QFETCH(QString, in);
    // Each function is called on the same input and compared with its own column.
    QTEST(LocaleForms::widenYear(in), "year");
    QTEST(LocaleForms::dropTimeZone(in), "zone");
}

void TestLocaleForms::oneInstantPerStamp()
{
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    // One second before midnight: the day and the time belong to the same instant.
    const QDateTime when(QDate(2012, 12, 31), QTime(23, 59, 59));
    // The date and time both come from the one value given, so 23:59:59 stays on 31.12.2012.
    QCOMPARE(forms.stamp(when), QStringLiteral("31.12.2012\\23:59:59"));
}

QTEST_APPLESS_MAIN(TestLocaleForms)
#include "tst_localeforms.moc"
