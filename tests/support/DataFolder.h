// A temporary working folder holding a data folder, made current for the
// life of the fixture, with helpers to write and read its line files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "store/LineFile.h"

#include <functional>
#include <memory>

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

    // What can stand in place of a data file.
    enum class Special {
        Fifo,
        DevNullLink, // a link to /dev/null
        DeviceNode,  // a character device made with mknod (root only)
        Directory,
        Socket,
        DanglingLink, // a link to a file that does not exist
        LinkLoop,     // a link to itself
        LinkOut,      // a link to outsideFile(), a regular file out of the working folder
        Oversize,     // a sparse regular file of LineFile::kMaxFileBytes + 1 bytes
    };
    // Puts the special file in place of relative (whatever was there goes).
    // False when it cannot be made here, as a device node without root.
    bool makeSpecial(const QString& relative, Special kind);
    static QString specialName(Special kind);
    static QList<Special> specials();
    // The regular file a LinkOut leads to, in a folder of its own that the
    // fixture also removes.
    QString outsideFile();

    // Every entry under the working folder and the outside file's folder,
    // links not followed: its kind, mode, owner, group and, for a regular
    // file, its size and the SHA-256 of its bytes (holes skipped). Two
    // snapshots differ when any file changed.
    QMap<QString, QString> snapshot() const;

    // Runs LineFile::commit() in a child process that ends at once at the
    // step (and file index) given, as a kill there would leave the folder.
    static void interruptedCommit(const QList<LineFile::FileText>& files,
                                  const QStringList& deletions, LineFile::CommitStep step,
                                  int index = 0);
    // The same for any work that commits through LineFile.
    static void interrupted(const std::function<void()>& work, LineFile::CommitStep step,
                            int index = 0);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_outside;
    QList<std::pair<QString, bool>> m_groups;
    QString m_previous;
};
