// Why something failed, as a value: a kind (its English words, with %1, %2
// ... for its arguments) and the arguments. A file, log.txt and the console
// take english(); a window takes shown(), the same words in the user's
// language. No room reads another room's words back: a caller that must
// know what happened asks is(kind).
#pragma once

#include <QString>

#include <memory>
#include <vector>

// One kind of reason. Each room declares its kinds beside the code that
// gives them, the words marked for the translation tools:
//   inline constexpr ReasonKind kListUnreadable{
//       QT_TRANSLATE_NOOP("TargetLists", "%1 cannot be read")};
// The context is the first argument of QT_TRANSLATE_NOOP; a kind's identity
// is its address, so two kinds with the same words are still two kinds.
struct ReasonKind {
    const char* context;
    const char* english;
    // Kept for QT_TRANSLATE_NOOP's two values: {context, english}.
    constexpr ReasonKind(const char* context, const char* english)
        : context(context), english(english)
    {
    }
    ReasonKind(const ReasonKind&) = delete;
    ReasonKind& operator=(const ReasonKind&) = delete;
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
        (m_arguments.push_back(Argument{QString(arguments), nullptr}), ...);
    }
    // Words that come from outside the program (the tool's answer as it
    // printed it, the system's error text): the same in every language.
    static Reason verbatim(QString text);

    // The next argument a reason of its own, given in the same language as
    // the reason around it ("Cannot write the shutdown tool: %1").
    Reason& with(const QString& text);
    Reason& with(Reason reason);

    bool isNone() const { return !m_kind && m_verbatim.isNull(); }
    explicit operator bool() const { return !isNone(); }
    bool is(const ReasonKind& kind) const { return m_kind == &kind; }
    const ReasonKind* kind() const { return m_kind; }
    // The n-th argument's text, in English where it is a reason.
    QString argument(int n) const;
    // The n-th argument where it is a reason of its own, else null.
    const Reason* argumentReason(int n) const;
    int argumentCount() const { return int(m_arguments.size()); }

    // For files, log.txt and the console.
    QString english() const;
    // For a window: the words through the program's translation
    // (QCoreApplication::translate in the kind's context).
    QString shown() const;

    bool operator==(const Reason& other) const;

private:
    struct Argument {
        QString text;
        std::shared_ptr<const Reason> reason;
    };
    QString render(bool translated) const;

    const ReasonKind* m_kind = nullptr;
    std::vector<Argument> m_arguments;
    QString m_verbatim;
};
