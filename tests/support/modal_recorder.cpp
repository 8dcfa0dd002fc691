/*
 * Takes over the modal hook while a recorder lives, logs each request's text and flags, and
 * answers at once without running the request. One mutex guards the log and the answer queue.
 */
#include "support/modal_recorder.h"

ModalRecorder::ModalRecorder()
{
    previous_ = platform::SetModalHook([this](const platform::ModalRequest& r) { return answer(r); });
}

ModalRecorder::~ModalRecorder()
{
    // Puts back the hook found at construction, so nested recorders must end in reverse order.
    platform::SetModalHook(previous_);
}

void ModalRecorder::queueAnswer(int answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

QStringList ModalRecorder::texts() const
{
    std::lock_guard lock(mutex_);
    return texts_;
}

QList<unsigned> ModalRecorder::flags() const
{
    std::lock_guard lock(mutex_);
    return flags_;
}

int ModalRecorder::count() const
{
    std::lock_guard lock(mutex_);
    return int(texts_.size());
}

int ModalRecorder::answer(const platform::ModalRequest& request)
{
    std::lock_guard lock(mutex_);
    texts_.append(request.text);
    flags_.append(request.flags);
    if (!answers_.empty()) {
        // Queued answers go out first in, first out, to boxes and dialogs alike.
        const int queued = answers_.front();
        answers_.pop_front();
        return queued;
    }
    return request.kind == platform::ModalRequest::Kind::Dialog ? platform::IDCANCEL
                                                                : platform::DefaultAnswer(request.flags);
}
