// The private folder of one ansible-playbook call: mode 0700, every file in
// it 0600 (0700 for what runs), under the user's own runtime folder or else
// under the data folder; removed as a whole when the call is over.
#pragma once

#include "errors/Expected.h"

#include <QByteArray>
#include <QString>

#include <memory>

class AnsibleFolder {
public:
    // A new folder "halvern-ansible-XXXXXX" under XDG_RUNTIME_DIR when that
    // is a folder of this user's that nobody else may enter, else under
    // fallback (the data folder).
    static Expected<std::shared_ptr<AnsibleFolder>> make(const QString& fallback);
    ~AnsibleFolder(); // remove()
    AnsibleFolder(const AnsibleFolder&) = delete;
    AnsibleFolder& operator=(const AnsibleFolder&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + u'/' + name; }
    // Writes a new file (never over one, never through a link) with the
    // mode; returns its path.
    Expected<QString> write(const QString& name, const QByteArray& content, bool program = false);
    // A folder of the private folder, 0700.
    Expected<QString> folder(const QString& name);
    void remove();

private:
    explicit AnsibleFolder(QString path) : m_path(std::move(path)) {}
    QString m_path;
};
