// Every path into the data folder, formed in one place. All of them are
// relative to the working directory.
#pragma once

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

// Why a group name cannot be part of a file name, in the user's words, or an
// empty text when it can. pcList() and pcChecks() throw IoError ("Invalid
// filename") for a name that has a reason here, so no name ever forms a path
// that leads elsewhere.
QString groupFileNameProblem(const QString& group);

// The status text for a listed group whose files cannot be named ("Cannot Use
// Group : " + name + ". " and the reason), or an empty text when they can.
QString unusableGroupText(const QString& group);

// The two above in the user's language (QCoreApplication::translate), for
// the windows' status; without a translation the same texts.
QString shownGroupFileNameProblem(const QString& group);
QString shownUnusableGroupText(const QString& group);

} // namespace DataPaths
