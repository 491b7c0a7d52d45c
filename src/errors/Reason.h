// Why something failed, as a value: a kind (its English words, with %1, %2
// ... for its arguments) and the arguments. A file, log.txt and the console
// take english(); a window takes shown(), the same words in the user's
// language. No room reads another room's words back: a caller that must
// know what happened asks is(kind).
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

// One kind of reason. Each room declares its kinds beside the code that
// gives them, the words marked for the translation tools:
//   inline constexpr ReasonKind kListUnreadable{
//       "TargetLists", QT_TRANSLATE_NOOP("TargetLists", "%1 cannot be read")};
// or, with a comment that tells the translator what the words are:
//   inline constexpr ReasonKind kDay{
//       "ScheduleSlots", QT_TRANSLATE_NOOP3("ScheduleSlots", "ddd d MMM", "a date")};
// The context is the first argument of QT_TRANSLATE_NOOP; a kind's identity
// is its address, so two kinds with the same words are still two kinds.
struct ReasonKind {
    // QT_TRANSLATE_NOOP3's two values: {english, comment}.
    struct Commented {
        const char* english;
        const char* comment;
    };

    const char* context;
    const char* english;
    const char* comment = nullptr;

    constexpr ReasonKind(const char* inContext, const char* words)
        : context(inContext), english(words)
    {
    }
    constexpr ReasonKind(const char* inContext, Commented words)
        : context(inContext), english(words.english), comment(words.comment)
    {
    }
    ReasonKind(const ReasonKind&) = delete;
    ReasonKind& operator=(const ReasonKind&) = delete;

    // The words alone, through the program's translation where translated.
    QString words(bool translated) const;
};

class Reason {
public:
    // No reason: what a value that did not fail carries.
    Reason() = default;
    // A reason of a kind; each argument is data (a path, a PC name, a PC's
    // own answer, the system's error text), shown as it is in every language.
    template <class... Texts>
    explicit Reason(const ReasonKind& kind, const Texts&... arguments) : m_kind(&kind)
    {
        (m_arguments.push_back(Argument{QString(arguments), nullptr, {}, nullptr}), ...);
    }
    // Words that come from outside the program (the tool's answer as it
    // printed it, the system's error text, a line of an earlier results
    // file): the same in every language.
    static Reason verbatim(QString text);

    // The next argument a reason of its own, given in the same language as
    // the reason around it ("Cannot write the shutdown tool: %1").
    Reason& with(const QString& text);
    Reason& with(Reason reason);
    // The next argument a date: in English as the C locale writes it in the
    // words of format ("ddd d MMM": "Fri 18 Dec"), in a window with the names
    // of shownLocale() and the translation of format.
    Reason& withDate(const QDate& date, const ReasonKind& format);

    // The words begin a sentence: their first letter in capitals, in either
    // language ("Cannot Use Group : ../Lab. A group name cannot hold ...").
    Reason& startSentence();
    // The words end a sentence: a full stop after them, unless they end
    // with one already (the error box's text).
    Reason& endSentence();

    bool isNone() const { return !m_kind && m_verbatim.isNull(); }
    explicit operator bool() const { return !isNone(); }
    bool is(const ReasonKind& kind) const { return m_kind == &kind; }
    const ReasonKind* kind() const { return m_kind; }
    // The n-th argument's text, in English where it is a reason or a date.
    QString argument(int n) const;
    int argumentCount() const { return int(m_arguments.size()); }
    // The n-th argument as a reason, or none when it is a text.
    Reason argumentReason(int n) const;

    // For files, log.txt and the console.
    QString english() const;
    // For a window: the words through the program's translation
    // (QCoreApplication::translate in the kind's context).
    QString shown() const;

    // The locale whose day and month names a window shows: QLocale(), but C
    // for every English locale, so that an English window shows the same
    // names as log.txt ("Sep", where en_GB has "Sept").
    static QLocale shownLocale();

    bool operator==(const Reason& other) const;

private:
    struct Argument {
        QString text;
        std::shared_ptr<const Reason> reason;
        QDate date;
        const ReasonKind* dateFormat;
        QString render(bool translated) const;
        bool operator==(const Argument& other) const;
    };
    QString render(bool translated) const;

    const ReasonKind* m_kind = nullptr;
    std::vector<Argument> m_arguments;
    QString m_verbatim;
    bool m_startsSentence = false;
    bool m_endsSentence = false;
};
