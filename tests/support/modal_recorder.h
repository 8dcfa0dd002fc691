#pragma once
// Answers every message box and dialog of the code under test and records what was asked,
// so that no test ever waits on a window.

#include "platform/modal.h"

#include <QStringList>
#include <deque>
#include <mutex>

class ModalRecorder {
public:
    // Installs itself for its lifetime; answers with the box's default button unless answers were queued.
    ModalRecorder();
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    void queueAnswer(int answer);
    QStringList texts() const;
    QList<unsigned> flags() const;
    int count() const;

private:
    int answer(const platform::ModalRequest& request);

    mutable std::mutex mutex_;
    QStringList texts_;
    QList<unsigned> flags_;
    std::deque<int> answers_;
    platform::ModalHook previous_;
};
