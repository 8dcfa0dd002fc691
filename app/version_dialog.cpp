/*
 * Builds the version dialog and supplies the version text it shows. The constructor lays out the
 * icon beside the product and summary labels with an OK button below, and DoModal then runs the
 * finished dialog through the program's modal hand-over.
 */
#include "app/version_dialog.h"

#include "foundation/message_box.h"
#include "platform/modal.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kIconSize = 32;
}  // namespace

QString ProgramVersion()
{
    // QStringLiteral accepts only a string literal, so the build must define KORVI_VERSION with
    // its quotes.
    return QStringLiteral(KORVI_VERSION);
}

CVersionDialog::CVersionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"バージョン情報"_s);

    auto* icon = new QLabel(this);
    // Without an application icon the style's information icon stands in, so the label is not left
    // blank.
    const QIcon programIcon = QApplication::windowIcon().isNull()
                                  ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)
                                  : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(kIconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* product = new QLabel(ApplicationTitle() + u"  バージョン "_s + ProgramVersion(), this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    auto* summary = new QLabel(u"メール・ニュースクライアント"_s, this);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(summary);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog keeps to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CVersionDialog::DoModal()
{
    // The result of exec() is dropped: closing with Esc, which rejects the dialog, returns IDOK
    // just as the button does.
    return platform::RunModalDialog(u"CVersionDialog"_s, [this] {
        exec();
        return int(platform::IDOK);
    });
}
