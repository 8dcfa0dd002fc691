#pragma once
// The rereading dialog of the message list: the charset a message without one is read in, and
// whether the whole source or only the body is read again. The controls keep their dialog ids as
// object names.

#include <QDialog>

class QComboBox;
class QRadioButton;

class CRereadDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 443;
    static constexpr int kCharsetComboId = 1512;
    static constexpr int kSourceRadioId = 1507;
    static constexpr int kBodyRadioId = 1508;
    static constexpr int kHelpContext = 98706;
    // The scopes: the whole source, the body.
    static constexpr int kScopeSource = 0;
    static constexpr int kScopeBody = 1;
    // The charsets offered, in the order of their indexes.
    static constexpr int kCharsetCount = 34;

    CRereadDialog(int charset, int scope, QWidget* parent = nullptr);

    // Read back on OK.
    int Charset() const { return charset_; }
    int Scope() const { return scope_; }

    void accept() override;

private:
    QComboBox* charsets_;
    QRadioButton* source_;
    QRadioButton* body_;
    int charset_;
    int scope_;
};
