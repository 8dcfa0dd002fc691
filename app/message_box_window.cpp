// The program's message boxes on the screen, and the choice between them and the console form.

#include "app/message_box_window.h"

#include "shell/main_frame.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The property each button keeps its answer in.
constexpr const char* kAnswerProperty = "korviAnswer";

// Stores the answer code on the button itself, so BoxAnswer can read it back from whichever button
// ended the box, without depending on captions or on what exec() returns.
QPushButton* AddAnswerButton(QMessageBox& box, const QString& text, QMessageBox::ButtonRole role, int answer)
{
    QPushButton* button = box.addButton(text, role);
    button->setProperty(kAnswerProperty, answer);
    return button;
}

// The icon is one value in bits 4 to 7, not a set of separate flags, so the field is masked out
// and compared whole. Button and default-button bits don't disturb it.
QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case platform::MB_ICONERROR:
        return QMessageBox::Critical;
    case platform::MB_ICONQUESTION:
        return QMessageBox::Question;
    case platform::MB_ICONWARNING:
        return QMessageBox::Warning;
    case platform::MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// An open modal dialog comes first, so that a box raised from it belongs to it and not to the
// frame beneath. A hidden frame is passed over. The result can be null, which gives a box without
// a parent.
QWidget* BoxParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (CMainFrame* frame = TheMainFrame(); frame && frame->isVisible())
        return frame;
    return QApplication::activeWindow();
}

}  // namespace

// The box is returned unshown, and the caller must delete it unless a parent is left to do so.
QMessageBox* MakeScreenMessageBox(const QString& text, const QString& caption, unsigned flags, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(caption);
    box->setText(text);
    box->setIcon(IconOf(flags));
    box->setWindowModality(Qt::ApplicationModal);
    std::vector<QPushButton*> buttons;
    // The order of the pushes matters: the last button becomes the escape button, and the default
    // button is picked by index.
    switch (flags & 0xF) {
    case platform::MB_OKCANCEL:
        buttons.push_back(AddAnswerButton(*box, u"OK"_s, QMessageBox::AcceptRole, platform::IDOK));
        buttons.push_back(AddAnswerButton(*box, u"キャンセル"_s, QMessageBox::RejectRole, platform::IDCANCEL));
        box->setEscapeButton(buttons.back());
        break;
    case platform::MB_YESNOCANCEL:
        buttons.push_back(AddAnswerButton(*box, u"はい(&Y)"_s, QMessageBox::YesRole, platform::IDYES));
        buttons.push_back(AddAnswerButton(*box, u"いいえ(&N)"_s, QMessageBox::NoRole, platform::IDNO));
        buttons.push_back(AddAnswerButton(*box, u"キャンセル"_s, QMessageBox::RejectRole, platform::IDCANCEL));
        box->setEscapeButton(buttons.back());
        break;
    case platform::MB_YESNO:
        // Escape and the close button answer No.
        buttons.push_back(AddAnswerButton(*box, u"はい(&Y)"_s, QMessageBox::YesRole, platform::IDYES));
        buttons.push_back(AddAnswerButton(*box, u"いいえ(&N)"_s, QMessageBox::NoRole, platform::IDNO));
        box->setEscapeButton(buttons.back());
        break;
    // Any other button set gets a lone OK, so Escape answers IDOK here, not IDCANCEL.
    default:
        buttons.push_back(AddAnswerButton(*box, u"OK"_s, QMessageBox::AcceptRole, platform::IDOK));
        box->setEscapeButton(buttons.back());
        break;
    }
    // The size checks keep the index in range. MB_YESNO with MB_DEFBUTTON2 picks index 1, No;
    // MB_OKCANCEL with MB_DEFBUTTON3 falls back to index 0, OK.
    const bool second = (flags & platform::MB_DEFBUTTON2) != 0 && buttons.size() > 1;
    const bool third = (flags & platform::MB_DEFBUTTON3) != 0 && buttons.size() > 2;
    box->setDefaultButton(buttons[third ? 2 : second ? 1 : 0]);
    return box;
}

int BoxAnswer(const QMessageBox& box)
{
    // A box ended without a click (the program quitting under it) takes its escape answer.
    const QAbstractButton* clicked = box.clickedButton() ? box.clickedButton() : box.escapeButton();
    if (!clicked)
        return platform::IDCANCEL;
    bool ok = false;
    // A button without the answer property fails the conversion and counts as IDCANCEL.
    const int answer = clicked->property(kAnswerProperty).toInt(&ok);
    return ok ? answer : platform::IDCANCEL;
}

int RunScreenMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    // Widgets need a QApplication; with a plain QCoreApplication, or no application object yet,
    // the console form asks instead.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return platform::ConsoleMessageBox(text, caption, flags);
    std::unique_ptr<QMessageBox> box(MakeScreenMessageBox(text, caption, flags, BoxParent()));
    box->exec();
    return BoxAnswer(*box);
}

// Installs the chosen runner and keeps the one it replaces.
InstalledMessageBoxes::InstalledMessageBoxes(MessageBoxForm form)
    : previous_(platform::SetMessageBoxRunner(form == MessageBoxForm::Screen ? &RunScreenMessageBox
                                                                             : &platform::ConsoleMessageBox))
{}

// Puts the earlier runner back, so nested instances must end in reverse order of creation.
InstalledMessageBoxes::~InstalledMessageBoxes()
{
    platform::SetMessageBoxRunner(std::move(previous_));
}
