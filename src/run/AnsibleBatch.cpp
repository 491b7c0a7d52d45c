// Handing a run's Ansible PCs to ansible-playbook and their ends back to the
// results.
#include "run/AnsibleBatch.h"

#include "ansible/AnsiblePlay.h"
#include "poweroff/RegularFiles.h"
#include "run/RunResults.h"
#include "store/DataPaths.h"
#include "store/ToolInput.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Gathers the PCs of a run that go through Ansible and runs them in as few plays as their settings
// allow. The caller asks handles() for a PC, may ask problem() whether the program is there, hands
// the PC over with add() and at the end calls start() once. start() groups the entries by equal
// setup and gives each group a play, whose signals lead back to the entry they concern. Settings
// are read from poweroff.ini on first need and kept, so that all these steps judge a PC alike.
poweroff::Request requestOf(const QStringList& arguments)
{
    // The tool's own reading of the arguments it would have been given.
    std::vector<std::string> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(ToolInput::argvBytes(argument).toStdString());
    const std::vector<std::string_view> views(bytes.begin(), bytes.end());
    return poweroff::parseArguments(views).request;
}

} // namespace

AnsibleBatch::AnsibleBatch(RunResults* results)
    : QObject(results), m_results(results),
      m_dataFolder(QDir::current().absoluteFilePath(DataPaths::dataFolder()))
{
    // When the run stops starting PCs, the plays are stopped too.
    connect(results, &RunResults::startsStopped, this, &AnsibleBatch::stop);
}

AnsibleBatch::~AnsibleBatch() = default;

// The pointer belongs to the cache, so callers must not keep it beyond the batch. It is null when
// the file could not be read, is empty or is refused for this PC.
const poweroff::PcSettings* AnsibleBatch::settingsOf(const QString& pc)
{
    if (!m_ini) {
        const poweroff::FileText file = poweroff::readRegularFile(
            "settings file",
            ToolInput::argvBytes(QDir(m_dataFolder).filePath(QStringLiteral("poweroff.ini")))
                .toStdString(),
            poweroff::kMaxSettingsBytes);
        // An unreadable file is kept as empty text, which marks it as read: it is not tried again,
        // and every PC then has no settings.
        m_ini = file.problem.empty() ? file.text : std::string();
    }
    // Names that differ only in case share one entry.
    const QString key = pc.toLower();
    if (const auto found = m_settings.constFind(key); found != m_settings.constEnd())
        return found->get();
    std::shared_ptr<poweroff::PcSettings> settings;
    // A poweroff.ini that the tool refuses is the tool's to tell.
    if (!m_ini->empty()) {
        const poweroff::SettingsResult read =
            poweroff::settingsFor(*m_ini, ToolInput::argvBytes(pc).toStdString(),
                                  ToolInput::argvBytes(m_dataFolder).toStdString());
        if (read.problem.empty())
            settings = std::make_shared<poweroff::PcSettings>(read.settings);
    }
    // A null is stored too, so a refusal is worked out once for each PC.
    m_settings.insert(key, settings);
    return settings.get();
}

bool AnsibleBatch::handles(const QString& pc, const QStringList& arguments)
{
    const poweroff::PcSettings* settings = settingsOf(pc);
    if (!settings)
        return false;
    // The same PC may be handled for one request and not the other, as waking has its own test.
    return arguments.contains(QStringLiteral("-w")) ? AnsiblePlay::handlesWake(*settings)
                                                    : AnsiblePlay::handles(*settings);
}

Reason AnsibleBatch::problem(const QString& pc)
{
    const poweroff::PcSettings* settings = settingsOf(pc);
    if (!settings)
        return {};
    const AnsiblePlay::Setup setup = AnsiblePlay::setupOf(*settings, m_dataFolder);
    // A name with a slash is taken as a path; a bare one is looked up in PATH and comes back empty
    // when not found.
    const QString program = setup.program.contains(u'/')
                                ? setup.program
                                : QStandardPaths::findExecutable(setup.program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return setup.program == u"ansible-playbook"
                   ? Reason(AnsiblePlay::kMissingProgram)
                   : Reason::verbatim(
                         QStringLiteral(
                             "engine = ansible needs ansible-playbook: %1 is not a program")
                             .arg(setup.program));
    return {};
}

void AnsibleBatch::add(int row, const QString& group, const QString& pc,
                       const QStringList& arguments, std::function<void(const ToolEnd&)> ended)
{
    m_entries.append({row, group, pc, arguments, std::move(ended)});
}

void AnsibleBatch::start()
{
    if (m_entries.isEmpty())
        return;
    // One call per setup, in the order of the walk.
    QList<AnsiblePlay::Setup> setups;
    QList<QList<int>> entriesOf;
    for (int i = 0; i < m_entries.size(); ++i) {
        // The settings are used without a check for null, so add() must be given only PCs that
        // handles() accepted.
        const AnsiblePlay::Setup setup =
            AnsiblePlay::setupOf(*settingsOf(m_entries[i].pc), m_dataFolder);
        // PCs with setups X, Y and X become two plays, X with entries 0 and 2, then Y with entry
        // 1.
        const qsizetype at = setups.indexOf(setup);
        if (at < 0) {
            setups.append(setup);
            entriesOf.append(QList<int>{i});
        } else {
            entriesOf[at].append(i);
        }
    }
    for (qsizetype s = 0; s < setups.size(); ++s) {
        QList<AnsiblePlay::Host> hosts;
        QList<int> entries = entriesOf[s];
        for (const int i : entries)
            hosts.append({m_entries[i].group, m_entries[i].pc, *settingsOf(m_entries[i].pc)});
        // The request is read from the first entry's arguments alone, so entries that share a
        // setup have to ask for the same thing.
        auto* play = new AnsiblePlay(setups[s], requestOf(m_entries[entries.first()].arguments),
                                     hosts, this);
        // Connected before start(), so that an end reported during it is not lost. The index
        // counts within this play, and the captured copy of entries leads back to the batch: in a
        // play of entries 0 and 2, index 1 is entry 2.
        connect(play, &AnsiblePlay::hostEnded, this,
                [this, entries](int index, int status, const QString& line) {
                    const Entry& entry = m_entries[entries[index]];
                    if (entry.ended)
                        entry.ended(ToolEnd{false, status, line});
                });
        connect(play, &AnsiblePlay::hostNotStarted, this,
                [this, entries](int index, const Reason& reason) {
                    // No tool ran for this PC, so there is no end to hand to its callback; the
                    // outcome goes straight to its row.
                    if (m_results)
                        m_results->arrive(m_entries[entries[index]].row,
                                          ToolOutcome{Outcome::NotStarted, reason});
                });
        m_plays.append(play);
        play->start();
        // stop() reaches only plays already in the list. A stop that came before this play was
        // added is passed on here.
        if (m_stopped)
            play->stop();
    }
}

QList<AnsiblePlay*> AnsibleBatch::plays() const
{
    QList<AnsiblePlay*> plays;
    // A play may have been deleted since; its pointer is then null and it is left out.
    for (const QPointer<AnsiblePlay>& play : m_plays) {
        if (play)
            plays.append(play);
    }
    return plays;
}

void AnsibleBatch::stop()
{
    // Stays set, so plays started later are stopped as well.
    m_stopped = true;
    for (const QPointer<AnsiblePlay>& play : std::as_const(m_plays)) {
        if (play)
            play->stop();
    }
}
