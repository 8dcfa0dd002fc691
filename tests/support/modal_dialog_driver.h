#pragma once
// Runs every modal dialog request for real on the offscreen screen; once the dialog is up, act
// looks at it. act closes the dialog itself, or the driver accepts it after act (Then::Accept).
// A message box request gets its default answer without a window. For window tests only: it
// needs a QApplication.

#include "platform/modal.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

class ModalDialogDriver {
public:
    enum class Then { LeaveToAct, Accept };

    explicit ModalDialogDriver(std::function<void(QDialog*)> act, Then then = Then::LeaveToAct)
        : act_(std::move(act)), then_(then)
    {
        previous_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            ++requests;
            if (request.kind != platform::ModalRequest::Kind::Dialog || !request.run)
                return platform::DefaultAnswer(request.flags);
            QTimer::singleShot(0, [this] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog) {
                    ADD_FAILURE() << "no modal dialog is up";
                    return;
                }
                QApplication::processEvents();
                act_(dialog);
                ++inspected;
                if (then_ == Then::Accept)
                    dialog->accept();
            });
            return request.run();
        });
    }
    ~ModalDialogDriver() { platform::SetModalHook(previous_); }
    ModalDialogDriver(const ModalDialogDriver&) = delete;
    ModalDialogDriver& operator=(const ModalDialogDriver&) = delete;

    int requests = 0;
    int inspected = 0;

private:
    std::function<void(QDialog*)> act_;
    Then then_;
    platform::ModalHook previous_;
};
