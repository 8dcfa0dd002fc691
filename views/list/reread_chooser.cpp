/*
 * Builds a modal-style form that picks a character set from a combo box and a scope from two radio
 * buttons. The constructor takes the current charset index and scope, keeps them in members and
 * sets the controls from them. The controls are read back in accept() alone, so after a cancel
 * Charset() and Scope() still return what the caller passed in.
 */
#include "views/list/reread_chooser.h"

#include "platform/help.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// A name's position is the charset index passed in and returned, so reordering entries changes the
// meaning of indexes callers hold. The list must stay in step with kCharsetCount: a longer one
// does not compile, a shorter one leaves null pointers at the end.
constexpr std::array<const char16_t*, CRereadDialog::kCharsetCount> kRereadCharsets = {
    u"標準",
    u"ISO-2022-JP(日本語)",
    u"SHIFT_JIS(日本語)",
    u"EUC-JP(日本語)",
    u"UTF-8(Unicode)",
    u"UTF-7(Unicode)",
    u"GB2312(簡体字中国語)",
    u"HZ-GB-2312(簡体字中国語)",
    u"GB18030(簡体字中国語)",
    u"BIG5(繁体字中国語)",
    u"EUC-KR(韓国語)",
    u"ISO-2022-KR(韓国語)",
    u"KS_C_5601-1987(韓国語)",
    u"ISO-8859-1(西ヨーロッパ言語)",
    u"ISO-8859-2(中央ヨーロッパ言語)",
    u"ISO-8859-3(南ヨーロッパ言語)",
    u"ISO-8859-4(北ヨーロッパ言語)",
    u"ISO-8859-5(キリル言語)",
    u"ISO-8859-6(アラビア語)",
    u"ISO-8859-7(ギリシャ語)",
    u"ISO-8859-8(ヘブライ語)",
    u"ISO-8859-9(トルコ語)",
    u"Windows-874(タイ語)",
    u"Windows-1250(中央ヨーロッパ言語)",
    u"Windows-1251(キリル言語)",
    u"Windows-1252(西ヨーロッパ言語)",
    u"Windows-1253(ギリシャ語)",
    u"Windows-1255(ヘブライ語)",
    u"Windows-1256(アラビア言)",
    u"Windows-1257(北ヨーロッパ言語)",
    u"Windows-1258(ベトナム語)",
    u"KOI8-R(キリル言語)",
    u"KOI8-U(キリル言語)",
    u"ASMO-708(アラビア語)",
};

QString RereadControlName(int id)
{
    return QString::number(id);
}

}  // namespace

CRereadDialog::CRereadDialog(int charset, int scope, QWidget* parent)
    : QDialog(parent),
      charsets_(new QComboBox(this)),
      source_(new QRadioButton(u"ソース(&S)"_s, this)),
      body_(new QRadioButton(u"本文(&B)"_s, this)),
      charset_(charset),
      scope_(scope)
{
    setObjectName(RereadControlName(kDialogId));
    setWindowTitle(u"再読込み"_s);

    charsets_->setObjectName(RereadControlName(kCharsetComboId));
    for (const char16_t* name : kRereadCharsets)
        charsets_->addItem(QString::fromUtf16(name));
    // An index outside 0 to 33 selects entry 0, but charset_ keeps it until OK: given 40, a cancel
    // leaves 40 and OK stores 0.
    charsets_->setCurrentIndex(charset_ >= 0 && charset_ < kCharsetCount ? charset_ : 0);
    auto* charsetLabel = new QLabel(u"デフォルト文字コードセット(&C):"_s, this);
    charsetLabel->setBuddy(charsets_);

    source_->setObjectName(RereadControlName(kSourceRadioId));
    body_->setObjectName(RereadControlName(kBodyRadioId));
    // The group keeps the two choices exclusive; accept() reads the button state, not the group's
    // ids.
    auto* scopes = new QButtonGroup(this);
    scopes->addButton(source_, kScopeSource);
    scopes->addButton(body_, kScopeBody);
    (scope_ == kScopeBody ? body_ : source_)->setChecked(true);
    auto* scopeBox = new QGroupBox(this);
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    scopeLayout->addWidget(source_);
    scopeLayout->addWidget(body_);

    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"IDOK"_s);
    ok->setDefault(true);
    auto* cancel = new QPushButton(u"キャンセル"_s, this);
    cancel->setObjectName(u"IDCANCEL"_s);
    auto* help = new QPushButton(u"ヘルプ(&H)"_s, this);
    help->setObjectName(u"IDHELP"_s);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addSpacing(12);
    // Kept for extensions; they do nothing.
    for (const QString& text : {u"拡張用1"_s, u"拡張用2"_s, u"拡張用3"_s}) {
        auto* spare = new QPushButton(text, this);
        // Push buttons in a dialog are auto-default, so without this Enter on a focused spare
        // would press it instead of OK.
        spare->setAutoDefault(false);
        buttons->addWidget(spare);
    }
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(charsetLabel);
    left->addWidget(charsets_);
    left->addWidget(scopeBox);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CRereadDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowApplicationHelp(kHelpContext); });
    source_->setFocus();
}

// The choices are stored before the base call, which closes the dialog and emits accepted(), so
// handlers of that signal already read the new values.
void CRereadDialog::accept()
{
    scope_ = body_->isChecked() ? kScopeBody : kScopeSource;
    charset_ = charsets_->currentIndex();
    QDialog::accept();
}
