// Every path into the data folder, formed in one place. All of them are
// relative to the working directory.
#pragma once

#include "errors/Expected.h"

#include <QString>

namespace DataPaths {

// The longest file name the file system takes, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

QString dataFolder();                   // "data"
QString groupList();                    // "data/groups.ini"
QString groupChecks();                  // "data/groupsconfig.ini"
QString pcList(const QString& group);   // "data/" + group + ".ini"
QString pcChecks(const QString& group); // "data/" + group + "config.ini"
QString halvernIni();                   // "data/halvern.ini"
QString optionsIni();                   // "data/options.ini"
QString timerIni();                     // "data/timer.ini"
QString tool();                         // "data/poweroff", the carried shutdown tool
QString toolSettings();                 // "data/poweroff.ini", the tool's settings
QString macs();                         // "data/macs.ini", the PCs' MAC addresses
QString runLog();                       // "log.txt", beside the data folder
QString results();                      // "results.csv", beside log.txt
QString instanceLock();                 // "data/halvern.lock", held while the window runs

// Whether a group name can be part of a file name, or why not. pcList() and
// pcChecks() throw IoError ("Invalid filename") for a name refused here, so
// no name ever forms a path that leads elsewhere.
Expected<Done> checkGroupFileName(const QString& group);

// Whether the files of a listed group can be named, or the status text
// that says why not: "Cannot Use Group : " + name + ". " and the reason as a
// sentence.
Expected<Done> checkUsableGroup(const QString& group);

} // namespace DataPaths
