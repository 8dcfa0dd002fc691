#include "shell/key_table.h"

#include "platform/virtual_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Sees every key press of the application before any window: the main frame's and its children's
// go to the key table. A dialog is a window of its own and keeps its keys and mnemonics.
class KeyTranslationFilter final : public QObject {
public:
    KeyTranslationFilter(QWidget& frame, PendingKeySequence pending)
        : QObject(&frame), frame_(&frame), pending_(std::move(pending))
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
            return false;
        if (type == QEvent::KeyRelease && !pending_)
            return false;
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != frame_)
            return false;
        // A key not taken by the focused window travels on to its parents: it is looked up once,
        // at its first stop.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : frame_.data();
        if (watched != first)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const MSG msg = KeyDownMessage(key->key(), key->modifiers());
        if (pending_ && msg.message != WM_SYSKEYDOWN && pending_(int(type), int(msg.wParam))) {
            event->accept();
            return true;
        }
        if (type == QEvent::KeyRelease || msg.message == 0)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // The table's keys beat the menu's mnemonics and any shortcut: claim the key so that it
            // comes as a key press, which runs the entry.
            if (TheAccTblManeger().FindTranslatedEntry(msg) < 0)
                return false;
            event->accept();
            return true;
        }
        return TheAccTblManeger().TranslateKey(msg) != 0;
    }

private:
    QPointer<QWidget> frame_;
    PendingKeySequence pending_;
};

}  // namespace

QObject* InstallKeyTranslation(QWidget& mainFrame, PendingKeySequence pending)
{
    auto* filter = new KeyTranslationFilter(mainFrame, std::move(pending));
    qApp->installEventFilter(filter);
    return filter;
}
