// Answers a real modal box: polls for the active modal widget every 10 ms
// and hands it to the answer; after 5 s rejects whatever is modal so that a
// test never hangs.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<bool(QWidget* modal)> answer) : m_answer(std::move(answer))
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !m_done && m_answer(modal)) {
                m_done = true;
                m_timer.stop();
            } else if (m_clock.elapsed() > 5000) {
                m_timer.stop();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
        });
        m_timer.start(10);
    }
    bool answered() const { return m_done; }

private:
    std::function<bool(QWidget*)> m_answer;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_done = false;
};
