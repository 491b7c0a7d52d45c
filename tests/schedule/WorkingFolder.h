// A temporary working folder with a data folder, for the tests of schedule.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Gives a test an empty data folder inside a temporary directory and makes that directory current
// for the object's lifetime, so relative paths such as data/groups.ini land there.
class WorkingFolder {
public:
    WorkingFolder() : m_previous(QDir::currentPath())
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("data"));
        QDir::setCurrent(m_dir.path());
    }
    // This body runs before m_dir is destroyed, so the process has left the folder when it is
    // removed.
    ~WorkingFolder() { QDir::setCurrent(m_previous); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll();
    }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};
