// Tests of the reading of sudo's long listing of rules: the entry that
// decides a command line, and whether it needs a password.
#include "SudoListing.h"

#include <QtTest>

using namespace poweroff;

// QFETCH and addColumn find a column's type through Qt's meta-type system. The macro has to stand
// at global scope and before passwordFor_data instantiates addColumn<SudoPassword>.
Q_DECLARE_METATYPE(SudoPassword)

namespace {

// A listing of sudo 1.9.13 (sudo -ll) with the given defaults and entries.
QString listing(const QString& entries, const QString& defaults = "env_reset")
{
    // The entries follow straight after the header line, so an entry brings its own leading blank
    // line. Passing other defaults replaces env_reset altogether: a row that wants to keep it has
    // to name it again.
    return "Matching Defaults entries for alice on lab07:\n    " + defaults +
           "\n\nUser alice may run the following commands on lab07:\n" + entries;
}

// An empty runAs or options leaves the whole line out instead of writing one without a value. That
// is how the rows reach the fallbacks: root when RunAsUsers is absent, and the listing's defaults
// when Options is absent.
QString entry(const QString& commands, const QString& options = "!authenticate",
              const QString& runAs = "root")
{
    QString text = "\nSudoers entry:\n";
    if (!runAs.isEmpty())
        text += "    RunAsUsers: " + runAs + "\n";
    if (!options.isEmpty())
        text += "    Options: " + options + "\n";
    text += "    Commands:\n";
    // Commands are parted by " | " and keep their order, which the negated rules depend on. "ALL |
    // !/usr/sbin/shutdown" becomes two tab-indented lines, the grant first and its exception
    // second.
    for (const QString& command : commands.split(" | "))
        text += "\t" + command + "\n";
    return text;
}

} // namespace

class TestSudoListing : public QObject {
    Q_OBJECT
private slots:
    void listed_data();
    void listed();
    void passwordFor_data();
    void passwordFor();
};

void TestSudoListing::listed_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("listed");
    QTest::newRow("a listing") << listing(entry("/usr/sbin/shutdown")) << true;
    QTest::newRow("an LDAP role") << listing("\nLDAP Role: halvern\n    Commands:\n\tALL\n")
                                  << true;
    QTest::newRow("nothing: a shim that ran nothing") << QString() << false;
    QTest::newRow("the short form has no entries")
        << listing("    (root) NOPASSWD: /usr/sbin/shutdown\n") << false;
    // listing("") still ends with the "User alice may run" line, so both needed lines are present
    // here. Their order is what makes the answer false.
    QTest::newRow("an entry before the header is none")
        << "Sudoers entry:\n" + listing("") << false;
    QTest::newRow("a refusal") << "sudo: a password is required\n" << false;
}

void TestSudoListing::listed()
{
    QFETCH(QString, output);
    QFETCH(bool, listed);
    QCOMPARE(sudoRulesListed(output.toStdString()), listed);
}

// The rows are judged against one command line, fixed in passwordFor: /usr/sbin/shutdown with the
// arguments -P -- +1. Unknown is the expected answer when no entry surely decides, Needed when the
// deciding entry asks for a password.
void TestSudoListing::passwordFor_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("runAs");
    QTest::addColumn<SudoPassword>("password");
    const QString shutdown = "/usr/sbin/shutdown";
    QTest::newRow("the command's path, any arguments")
        << listing(entry(shutdown)) << "root" << SudoPassword::NotNeeded;
    QTest::newRow("ALL") << listing(entry("ALL")) << "root" << SudoPassword::NotNeeded;
    QTest::newRow("the path without /usr, where /usr is merged")
        << listing(entry("/sbin/shutdown")) << "root" << SudoPassword::NotNeeded;
    QTest::newRow("another file of the same name cannot be compared here")
        << listing(entry("/opt/bin/shutdown")) << "root" << SudoPassword::Unknown;
    // The star has to cover the rest of the argument string: "-P *" takes "-P -- +1" with "-- +1"
    // under the star. The next row's "-c" fits no part of it, so that entry leaves the question
    // open.
    QTest::newRow("arguments that fit the rule's glob")
        << listing(entry(shutdown + " -P *")) << "root" << SudoPassword::NotNeeded;
    QTest::newRow("arguments the rule's glob does not take")
        << listing(entry(shutdown + " -c")) << "root" << SudoPassword::Unknown;
    QTest::newRow("\"\": no arguments at all")
        << listing(entry(shutdown + " \"\"")) << "root" << SudoPassword::Unknown;
    QTest::newRow("a folder of commands")
        << listing(entry("/usr/sbin/")) << "root" << SudoPassword::NotNeeded;
    QTest::newRow("a glob in the path")
        << listing(entry("/usr/sbin/shut*")) << "root" << SudoPassword::NotNeeded;
    QTest::newRow("the rule wants a password")
        << listing(entry(shutdown, "authenticate")) << "root" << SudoPassword::Needed;
    QTest::newRow("no options: the defaults' password")
        << listing(entry(shutdown, "")) << "root" << SudoPassword::Needed;
    QTest::newRow("no options, and the defaults need none")
        << listing(entry(shutdown, ""), "env_reset, !authenticate") << "root"
        << SudoPassword::NotNeeded;
    // Entries are read to the end and a later match replaces an earlier one. Here the free
    // shutdown rule comes first and ALL without options second, so the defaults' password wins;
    // the next row swaps the two and expects the opposite.
    QTest::newRow("the last entry that matches decides: a password")
        << listing(entry(shutdown) + entry("ALL", "", "ALL")) << "root" << SudoPassword::Needed;
    QTest::newRow("the last entry that matches decides: none")
        << listing(entry("ALL", "", "ALL") + entry(shutdown)) << "root" << SudoPassword::NotNeeded;
    // The last entry is free but names apt, so the search for the last match must pass over it.
    // The earlier ALL entry with its password decides.
    QTest::newRow("a free rule for another command decides nothing")
        << listing(entry("ALL", "authenticate", "ALL") + entry("/usr/bin/apt")) << "root"
        << SudoPassword::Needed;
    QTest::newRow("an entry for another user to run as")
        << listing(entry(shutdown, "!authenticate", "www-data")) << "root" << SudoPassword::Unknown;
    QTest::newRow("the user the prefix names")
        << listing(entry(shutdown, "!authenticate", "www-data, operator")) << "operator"
        << SudoPassword::NotNeeded;
    QTest::newRow("root by its id")
        << listing(entry(shutdown, "!authenticate", "#0")) << "root" << SudoPassword::NotNeeded;
    QTest::newRow("RunAsUsers left out: root")
        << listing(entry(shutdown, "!authenticate", "")) << "root" << SudoPassword::NotNeeded;
    QTest::newRow("a group to run as: the PC's to decide")
        << listing(entry(shutdown, "!authenticate", "%wheel")) << "root" << SudoPassword::Unknown;
    QTest::newRow("taken away after it was given")
        << listing(entry(shutdown + " | !" + shutdown)) << "root" << SudoPassword::Unknown;
    QTest::newRow("taken away, then given again by a later entry")
        << listing(entry("ALL | !" + shutdown) + entry(shutdown)) << "root"
        << SudoPassword::NotNeeded;
    // The expression is not evaluated. The plain rule before it is a sure match without a
    // password, but if the expression matched too, its "authenticate" would come last, so the
    // answer has to fall back to Unknown.
    QTest::newRow("a regular expression after the match may match too")
        << listing(entry(shutdown) + entry("^/usr/sbin/.*$", "authenticate")) << "root"
        << SudoPassword::Unknown;
    QTest::newRow("a digest cannot be compared here")
        << listing(entry("sha256:0123abcd " + shutdown)) << "root" << SudoPassword::Unknown;
    // The extra section is appended after the entries, outside any of them. Even though it names
    // this very command with !authenticate, the expected answer is Unknown and not NotNeeded.
    QTest::newRow("a command-specific default may change the password")
        << listing(entry(shutdown, "authenticate")) +
               "\nRunas and Command-specific defaults for alice:\n    Defaults!/usr/sbin/shutdown "
               "!authenticate\n"
        << "root" << SudoPassword::Unknown;
    QTest::newRow("an LDAP role")
        << listing("\nLDAP Role: halvern\n    RunAsUsers: ALL\n    Options: !authenticate\n"
                   "    Commands:\n\t" +
                   shutdown + "\n")
        << "root" << SudoPassword::NotNeeded;
    QTest::newRow("entries without the header are none")
        << entry(shutdown) << "root" << SudoPassword::Unknown;
    QTest::newRow("CR LF lines") << listing(entry(shutdown)).replace("\n", "\r\n") << "root"
                                 << SudoPassword::NotNeeded;
}

// The run-as user is the one the command prefix would name. It decides whether an entry's
// RunAsUsers line applies, so the same rule may count for "operator" and not for "root".
void TestSudoListing::passwordFor()
{
    QFETCH(QString, listing);
    QFETCH(QString, runAs);
    QFETCH(SudoPassword, password);
    QCOMPARE(
        sudoPasswordFor(listing.toStdString(), "/usr/sbin/shutdown -P -- +1", runAs.toStdString()),
        password);
}

// The guiless main creates no GUI application, so the tests run without a display. Because the
// Q_OBJECT class is declared in this .cpp, its generated .moc has to be included after it.
QTEST_GUILESS_MAIN(TestSudoListing)
#include "TestSudoListing.moc"
