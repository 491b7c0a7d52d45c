// A temporary working folder holding a data folder, made current for the
// life of the fixture, with helpers to write and read its line files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DataFolder {
public:
    enum class Contents {
        // The files a first start needs: an empty group list, an empty
        // check-mark file and the three settings files.
        StarterFiles,
        // An empty data folder, for tests that write every file themselves.
        Empty,
    };

    // A working folder with data/ in it, made current.
    explicit DataFolder(Contents contents = Contents::StarterFiles);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // The working folder itself.
    QString folder() const { return m_dir.path(); }
    // Absolute path of a file under the working folder ("data/groups.ini").
    QString path(const QString& relative) const;
    // Writes the lines, each ended by CR LF.
    void write(const QString& relative, const QStringList& lines) const;
    void writeBytes(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    void remove(const QString& relative) const;
    void makeReadOnly(const QString& relative) const;
    // Appends a group with its PCs and their ticks to the group list, and
    // writes the group's two files.
    void addGroup(const QString& name, const QStringList& pcs, const QList<bool>& ticks = {},
                  bool groupTicked = false);

    // The lines joined with CR LF after every line.
    static QByteArray crlf(const QStringList& lines);

private:
    QTemporaryDir m_dir;
    QList<std::pair<QString, bool>> m_groups;
    QString m_previous;
};
