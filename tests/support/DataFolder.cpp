// The data-folder fixture of the tests.
#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

DataFolder::DataFolder(Contents contents) : m_previous(QDir::currentPath())
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkdir(QStringLiteral("data"));
    QDir::setCurrent(m_dir.path());
    if (contents == Contents::Empty)
        return;
    write(QStringLiteral("data/groups.ini"), {QStringLiteral("EOF")});
    write(QStringLiteral("data/groupsconfig.ini"), {});
    write(QStringLiteral("data/halvern.ini"),
          {QStringLiteral("checked"), QStringLiteral("unchecked"), QStringLiteral("unchecked"),
           QStringLiteral("MacMetal (internal)")});
    write(QStringLiteral("data/options.ini"),
          {QStringLiteral("unchecked"), QStringLiteral("unchecked"), QStringLiteral("30 sec"),
           QStringLiteral("Going down")});
    write(QStringLiteral("data/timer.ini"), {QStringLiteral("9:05:00 AM"), QStringLiteral("9"),
                                             QStringLiteral("05"), QStringLiteral("AM")});
}

DataFolder::~DataFolder()
{
    QDir::setCurrent(m_previous);
    // Read-only files and folders must not keep the folder from going.
    QDir dir(m_dir.path());
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(dir.filePath(QStringLiteral("data")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString DataFolder::path(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

QByteArray DataFolder::crlf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

void DataFolder::write(const QString& relative, const QStringList& lines) const
{
    writeBytes(relative, crlf(lines));
}

void DataFolder::writeBytes(const QString& relative, const QByteArray& bytes) const
{
    QFile file(path(relative));
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(relative));
    file.write(bytes);
}

QByteArray DataFolder::read(const QString& relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

bool DataFolder::exists(const QString& relative) const
{
    return QFile::exists(path(relative));
}

void DataFolder::remove(const QString& relative) const
{
    QFile::remove(path(relative));
}

void DataFolder::makeReadOnly(const QString& relative) const
{
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

void DataFolder::addGroup(const QString& name, const QStringList& pcs, const QList<bool>& ticks,
                          bool groupTicked)
{
    m_groups.append({name, groupTicked});
    QStringList names;
    QStringList states;
    for (const auto& [group, ticked] : m_groups) {
        names.append(group);
        states.append(ticked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    }
    names.append(QStringLiteral("EOF"));
    write(QStringLiteral("data/groups.ini"), names);
    write(QStringLiteral("data/groupsconfig.ini"), states);

    QStringList pcList = pcs;
    pcList.append(QStringLiteral("EOF"));
    write(QStringLiteral("data/") + name + QStringLiteral(".ini"), pcList);
    QStringList pcStates;
    for (qsizetype i = 0; i < pcs.size(); ++i)
        pcStates.append(i < ticks.size() && ticks[i] ? QStringLiteral("checked")
                                                     : QStringLiteral("unchecked"));
    write(QStringLiteral("data/") + name + QStringLiteral("config.ini"), pcStates);
}
