/*
 * Builds the two modal error dialogs and registers the functions that show them, so the code
 * reporting an error needs no widget. Each show function makes its dialog on the stack, copies the
 * texts into public members and calls DoModal, which fills the controls through OnInitDialog
 * before the event loop starts. Texts are displayed with bare line feeds. CMoreErrorDialog can
 * hand edited text back in m_text, but showMoreErrorDialog drops it with the dialog.
 */
#include "transport/communication_error_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "transport/protocol_logs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Controls carry their numeric ids as object names, so that code and tests find them by id.
template <typename Control>
Control* withId(Control* control, int id)
{
    // The name is the decimal id, so the box made with 747 is found as "747".
    control->setObjectName(QString::number(id));
    return control;
}

QPlainTextEdit* logBox(int id)
{
    auto* box = withId(new QPlainTextEdit, id);
    box->setReadOnly(true);
    // Without wrapping, one log line stays one row and long lines scroll sideways.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

// The logs keep CR LF line ends; the edit box wants bare line feeds.
QString displayText(const QString& text)
{
    // Works on a copy, so the caller's text keeps its CR LF pairs; a lone CR or LF passes through
    // unchanged.
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s);
    return shown;
}

void scrollToLastLines(QPlainTextEdit* box)
{
    box->moveCursor(QTextCursor::End);
    box->ensureCursorVisible();
    // The bar's maximum depends on the current layout, so the result holds only for the size the
    // box has now.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

QWidget* dialogParent()
{
    // An open modal dialog comes first, so that the error appears above it and not behind it. With
    // no active window either, the parent is null and the dialog stands alone.
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

void showComErrorDialog(const ComErrorReport& report)
{
    CComErrorDialog dialog(dialogParent());
    dialog.m_message = report.message;
    dialog.m_logLabel = report.logLabel;
    dialog.m_protocolLog = report.protocolLog;
    dialog.m_socketLog = report.socketLog;
    dialog.DoModal();
}

void showMoreErrorDialog(const QString& text)
{
    CMoreErrorDialog dialog(dialogParent());
    dialog.m_text = text;
    dialog.DoModal();
}

}  // namespace

void InstallCommunicationErrorDialogs()
{
    SetComErrorDialog(&showComErrorDialog);
    SetMoreErrorDialog(&showMoreErrorDialog);
}

// ---- CComErrorDialog ----

CComErrorDialog::CComErrorDialog(QWidget* parent)
    : QDialog(parent),
      icon_(withId(new QLabel, 744)),
      message_(withId(new QLabel, 746)),
      logLabel_(withId(new QLabel(u"POP3ログ(&P):"_s), 749)),
      protocolLog_(logBox(747)),
      socketLabel_(new QLabel(u"Socketログ(&S):"_s)),
      socketLog_(logBox(748)),
      ok_(withId(new QPushButton(u"OK"_s), 1)),
      help_(withId(new QPushButton(u"ヘルプ(&H)"_s), 9))
{
    setWindowTitle(ApplicationTitle());
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
    icon_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The buddy lets the label's Alt key move the focus to its log. OnInitDialog replaces this
    // label's text, so the key then comes from m_logLabel.
    logLabel_->setBuddy(protocolLog_);
    socketLabel_->setBuddy(socketLog_);
    ok_->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(icon_);
    top->addWidget(message_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(help_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(logLabel_);
    // Both logs have stretch 1 and so share the spare height equally.
    layout->addWidget(protocolLog_, 1);
    layout->addWidget(socketLabel_);
    layout->addWidget(socketLog_, 1);
    layout->addLayout(buttons);
    resize(560, 440);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(help_, &QPushButton::clicked, this, [this] { OnHelp(); });
}

int CComErrorDialog::DoModal()
{
    // The controls must be filled first, because exec returns only after the dialog has closed.
    OnInitDialog();
    exec();
    return 1;  // the only way out is OK (or closing, which the system treats alike)
}

void CComErrorDialog::OnInitDialog()
{
    message_->setText(m_message);
    logLabel_->setText(m_logLabel);
    protocolLog_->setPlainText(displayText(m_protocolLog));
    socketLog_->setPlainText(displayText(m_socketLog));
    // The boxes learn their sizes when laid out; the scroll follows once they are shown.
    ensurePolished();
    // Activating the layout gives the boxes a size now, so that the first scroll has something to
    // work with.
    if (layout())
        layout()->activate();
    scrollToLastLines(protocolLog_);
    scrollToLastLines(socketLog_);
    // Queued, so it runs once exec processes events. With the dialog as context object, the call
    // is dropped if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollToLastLines(protocolLog_);
            scrollToLastLines(socketLog_);
        },
        Qt::QueuedConnection);
}

void CComErrorDialog::OnHelp()
{
    OpenApplicationHelp(HelpContext);
}

// ---- CMoreErrorDialog ----

CMoreErrorDialog::CMoreErrorDialog(QWidget* parent)
    : QDialog(parent), label_(new QLabel(u"内容(&E):"_s)), text_(withId(new QPlainTextEdit, 912))
{
    setWindowTitle(u"詳細エラー(保守用)"_s);
    label_->setBuddy(text_);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);
    resize(480, 320);
    // The edit holds at most MaxTextLength characters, as typed text too.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (text_->toPlainText().size() > MaxTextLength) {
            // Setting the text would emit textChanged again and re-enter this handler. The cut
            // keeps the first 20480 characters, so typing in the middle of a full box loses the
            // tail.
            QSignalBlocker block(text_);
            text_->setPlainText(text_->toPlainText().left(MaxTextLength));
            text_->moveCursor(QTextCursor::End);
        }
    });
}

int CMoreErrorDialog::DoModal()
{
    OnInitDialog();
    // Any end other than acceptance gives 2 and leaves m_text as it was.
    const int result = exec() == QDialog::Accepted ? 1 : 2;
    // The limit counts a line break as one character, so the returned text can exceed it: "a\nb"
    // has 3 characters here and 4 in m_text.
    if (result == 1)
        m_text = text_->toPlainText().replace(u'\n', u"\r\n"_s);
    return result;
}

void CMoreErrorDialog::OnInitDialog()
{
    // Line ends are converted before the cut, so each CR LF uses one character of the limit and no
    // pair is split.
    text_->setPlainText(displayText(m_text).left(MaxTextLength));
}
