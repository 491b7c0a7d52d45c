// Reading the callback's lines and handing a host's answer to the tool's
// own parsers.
#include "ansible/AnsibleEvents.h"

#include "poweroff/ResultsLog.h"
#include "store/LocalText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace AnsibleEvents {

namespace {

// Ansible decodes a PC's bytes with surrogate escapes (a byte that is not
// UTF-8 as U+DC00 + byte), which LocalText reads back as the same bytes.
QByteArray bytesOf(const QJsonValue& value)
{
    return value.isString() ? LocalText::encode(value.toString()) : QByteArray();
}

// Ansible's own words in front of ssh's standard error for UNREACHABLE.
constexpr char kSshFailure[] = "Failed to connect to the host via ssh: ";

} // namespace

AnsibleEvent read(const QByteArray& line, const QByteArray& mark)
{
    AnsibleEvent event;
    if (mark.isEmpty() || line.size() > kMaxLineBytes || !line.startsWith('{'))
        return event;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return event;
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("halvern")).toString().toLatin1() != mark)
        return event;
    const QString kind = object.value(QLatin1String("event")).toString();
    event.host = object.value(QLatin1String("host")).toString();
    if (kind == u"play") {
        event.kind = AnsibleEvent::Kind::Play;
        if (const QJsonValue hosts = object.value(QLatin1String("hosts")); hosts.isArray()) {
            QStringList names;
            for (const QJsonValue& host : hosts.toArray())
                names.append(host.toString());
            event.hosts = names;
        }
        return event;
    }
    if (kind == u"end") {
        event.kind = AnsibleEvent::Kind::End;
        return event;
    }
    if (event.host.isEmpty())
        return event;
    if (kind == u"ok")
        event.kind = AnsibleEvent::Kind::Ok;
    else if (kind == u"failed")
        event.kind = AnsibleEvent::Kind::Failed;
    else if (kind == u"unreachable")
        event.kind = AnsibleEvent::Kind::Unreachable;
    else if (kind == u"skipped")
        event.kind = AnsibleEvent::Kind::Skipped;
    else
        return event;
    if (const QJsonValue rc = object.value(QLatin1String("rc")); rc.isDouble())
        event.rc = rc.toInt();
    event.out = bytesOf(object.value(QLatin1String("stdout")));
    event.err = bytesOf(object.value(QLatin1String("stderr")));
    event.msg = bytesOf(object.value(QLatin1String("msg")));
    return event;
}

std::optional<poweroff::ChildResult> childOf(const AnsibleEvent& event, const QByteArray& mark)
{
    poweroff::ChildResult child;
    child.started = true;
    QByteArray output;
    if (event.kind == AnsibleEvent::Kind::Unreachable) {
        child.exitCode = 255;
        output = event.msg;
        if (output.startsWith(kSshFailure))
            output.remove(0, qsizetype(sizeof kSshFailure - 1));
    } else if ((event.kind == AnsibleEvent::Kind::Ok || event.kind == AnsibleEvent::Kind::Failed) &&
               event.rc) {
        child.exitCode = *event.rc;
        // Halvern's ssh puts everything on standard error; what a site's
        // own ssh may still print on standard output follows it.
        output = event.err;
        if (!event.out.isEmpty()) {
            if (!output.isEmpty() && !output.endsWith('\n'))
                output += '\n';
            output += event.out;
        }
    } else {
        return std::nullopt;
    }
    // Halvern's ssh tells its end at the time limit on its own last line.
    const QByteArray timedOut = "halvern-ssh-timed-out " + mark;
    QByteArray trimmed = output;
    while (trimmed.endsWith('\n') || trimmed.endsWith('\r') || trimmed.endsWith(' '))
        trimmed.chop(1);
    if (trimmed == timedOut || trimmed.endsWith('\n' + timedOut)) {
        child.timedOut = true;
        trimmed.chop(timedOut.size());
        output = trimmed;
    }
    child.output = output.toStdString();
    return child;
}

poweroff::Outcome outcomeOf(const AnsibleEvent& event, const poweroff::Request& request,
                            const poweroff::PcSettings& settings, const std::string& token,
                            const QByteArray& mark)
{
    if (const std::optional<poweroff::ChildResult> child = childOf(event, mark))
        return poweroff::sshRequestOutcome(request, settings, *child, token);
    QByteArray said = event.msg.isEmpty() ? event.err : event.msg;
    said.replace('\n', ' ');
    const std::string why = said.trimmed().isEmpty()
                                ? std::string("the task ended without a word")
                                : poweroff::cleanLine(said.trimmed().toStdString(), 400);
    return {poweroff::kFailed, request.host + ": failed: Ansible: " + why};
}

} // namespace AnsibleEvents
