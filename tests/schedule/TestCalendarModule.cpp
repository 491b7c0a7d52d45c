// The calendar module is looked for in its folders in turn, and only one
// that no other user may change is loaded. The failures come first: a
// module once loaded stays loaded for the process.
#include "schedule/CalendarModule.h"
#include "schedule/ScheduleCalendar.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Checks in which folders the calendar module is looked for and when it is refused, both directly
// through CalendarModule::read() and through the import, which has to pass on the same reason. Qt
// Test runs the slots in the order of declaration, so the refusals come before the slot that loads
// the module for good. The folder list is shared by the whole process, and each of the two tests
// sets it before reading. m_other gets its module file anew for each row, while m_empty stays
// without one.
class TestCalendarModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedModule_data();
    void refusedModule();
    void moduleOfALaterFolderReadsTheCalendar();

private:
    QTemporaryDir m_empty;
    QTemporaryDir m_other;
    // The folder comes from a macro set by the build, which must be a string literal for
    // QStringLiteral to take it.
    const QString m_built = QStringLiteral(HALVERN_CALENDAR_MODULE_DIR);
};

void TestCalendarModule::initTestCase()
{
    QVERIFY(m_empty.isValid() && m_other.isValid());
    QVERIFY(QFile::exists(m_built + u'/' + CalendarModule::fileName()));
}

// "BUILT" asks for a copy of the real module, empty bytes for no file, and mode 0 for no chmod.
// EMPTY and OTHER in a reason are replaced by the paths of the temporary folders.
void TestCalendarModule::refusedModule_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the module file of the other folder, if any
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("in no folder") << QByteArray() << 0
                                  << "the calendar reader halvern-calendar.so is not installed in "
                                     "EMPTY, OTHER";
    // The file is the real module, so its write permission for others is the only ground for the
    // refusal.
    QTest::newRow("that others may change")
        << QByteArray("BUILT") << 0666
        << "the calendar reader OTHER/halvern-calendar.so may be changed by other users, so it "
           "is not loaded";
    QTest::newRow("that is no library") << QByteArray("not a library") << 0644
                                        << "the calendar reader OTHER/halvern-calendar.so cannot "
                                           "be loaded: ";
}

void TestCalendarModule::refusedModule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    const QString path = m_other.filePath(CalendarModule::fileName());
    // QFile::copy does not overwrite, and a file left by the row before would be found in this
    // one.
    QFile::remove(path);
    if (bytes == "BUILT") {
        QVERIFY(QFile::copy(m_built + u'/' + CalendarModule::fileName(), path));
    } else if (!bytes.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    if (mode)
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    CalendarModule::setFolders({m_empty.path(), m_other.path()});
    const Expected<CalendarRead> read = CalendarModule::read();
    QVERIFY(!read);
    reason.replace(QStringLiteral("EMPTY"), m_empty.path())
        .replace(QStringLiteral("OTHER"), m_other.path());
    // Only the start is compared because the last row's reason ends in ": ", after which further
    // text may follow.
    QVERIFY2(read.reason().english().startsWith(reason), qPrintable(read.reason().english()));
    // And the import says so.
    const CalendarImport imported = ScheduleCalendar::read("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
                                                           QDate(2026, 1, 1), QDate(2026, 12, 31));
    QCOMPARE(imported.problem.english(), read.reason().english());
}

void TestCalendarModule::moduleOfALaterFolderReadsTheCalendar()
{
    CalendarModule::setFolders({m_empty.path(), m_built});
    const CalendarImport imported = ScheduleCalendar::read(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:a\r\n"
        "DTSTART;VALUE=DATE:20261224\r\nDTEND;VALUE=DATE:20261227\r\nSUMMARY:Christmas\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n",
        QDate(2026, 1, 1), QDate(2026, 12, 31));
    QVERIFY2(!imported.problem, qPrintable(imported.problem.english()));
    QCOMPARE(imported.spans.size(), 1);
    QCOMPARE(imported.spans[0].first, QDate(2026, 12, 24));
    // In iCalendar DTEND names the first day after the event, so 27 December gives 26 December as
    // the last day.
    QCOMPARE(imported.spans[0].last, QDate(2026, 12, 26));
    QCOMPARE(imported.spans[0].label, QStringLiteral("Christmas"));
}

QTEST_GUILESS_MAIN(TestCalendarModule)
#include "TestCalendarModule.moc"
