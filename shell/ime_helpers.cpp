#include "shell/ime_helpers.h"

#include "foundation/frame_settings.h"
#include "platform/ime_context.h"

#include <QFont>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPoint>
#include <QVariant>
#include <QWidget>

namespace {

// The input method reads again only what it is told has changed, and only from the focus window.
void TellInputMethod(const QWidget* window, Qt::InputMethodQueries queries)
{
    if (window->hasFocus())
        QGuiApplication::inputMethod()->update(queries);
}

}  // namespace

void SetImeConversionWindowPos(QWidget* window, int x, int y)
{
    if (!window)
        return;
    const bool spot = x >= 0 && y >= 0 && SpotConversionIME != 0;
    const QVariant before = window->property(platform::kImeConversionSpotProperty);
    const QVariant now = spot ? QVariant(QPoint(x, y)) : QVariant();
    if (before == now)
        return;
    window->setProperty(platform::kImeConversionSpotProperty, now);
    TellInputMethod(window, Qt::ImCursorRectangle);
}

void SetImeCompositionFont(QWidget* window, const QFont* font)
{
    if (!window || SetCompositionFont == 0)
        return;
    QFont composing = font ? *font : window->font();
    // The width follows the height, as the font's own face draws it.
    composing.setStretch(QFont::AnyStretch);
    window->setProperty(platform::kImeCompositionFontProperty, composing);
    TellInputMethod(window, Qt::ImFont);
}
