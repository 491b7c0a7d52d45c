// Records the error boxes a test provokes instead of showing them.
#pragma once

#include "errors/ErrorReport.h"

#include <QStringList>

class ErrorRecorder {
public:
    ErrorRecorder()
    {
        m_previous = ErrorReport::setHandler(
            [this](const UserError& error) { m_texts.append(errorBoxText(error)); });
    }
    ~ErrorRecorder() { ErrorReport::setHandler(m_previous); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    // The box texts so far ("File not found."), oldest first.
    const QStringList& texts() const { return m_texts; }
    QStringList take() { return std::exchange(m_texts, {}); }

private:
    QStringList m_texts;
    ErrorReport::Handler m_previous;
};
