#pragma once
// CHeaderBar: the strip of To, Cc, Bcc and subject fields, the address, extra-header, signature
// and attachment buttons above a composition's text. Every edit of a field is written into the
// document at once; the fields are rewritten from the document when it asks. The classes bound to
// the fields and buttons give them their keys and arm the address completion.

#include "editor/compose/header_bar_rules.h"
#include "views/message/view_document.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class CEdTBCtrl;
class CHeaderBar;
class CTesmoDoc;
class CTesmoView;
class QComboBox;
class QLabel;

// ---- Address and subject fields

// The colour settings of a field: switch, text colour and background (COLORREF values).
struct FieldColourKeys {
    const int* enabled;
    const int* text;
    const int* back;
};

class CHeaderEdit : public QLineEdit {
public:
    CHeaderEdit(CHeaderBar& bar, int id, FieldColourKeys colours, QWidget* parent);
    // The colours taken again from the settings (the system's when the switch is off).
    void ApplyColours();

protected:
    // Tab and Shift+Tab reach the field's own moves before the focus chain takes them.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A key of the field's own: true when it was handled.
    virtual bool MoveKey(QKeyEvent* event) = 0;
    CHeaderBar& bar_;

private:
    FieldColourKeys colours_;
};

class CToAdrEdit final : public CHeaderEdit {
public:
    CToAdrEdit(CHeaderBar& bar, QWidget* parent);

protected:
    bool MoveKey(QKeyEvent* event) override;
};

class CCcAdrEdit final : public CHeaderEdit {
public:
    CCcAdrEdit(CHeaderBar& bar, QWidget* parent);

protected:
    bool MoveKey(QKeyEvent*) override { return false; }
};

class CBccAdrEdit final : public CHeaderEdit {
public:
    CBccAdrEdit(CHeaderBar& bar, QWidget* parent);

protected:
    bool MoveKey(QKeyEvent*) override { return false; }
};

class CSubjectEdit final : public CHeaderEdit {
public:
    CSubjectEdit(CHeaderBar& bar, QWidget* parent);

protected:
    bool MoveKey(QKeyEvent* event) override;
};

// ---- Buttons of the bar: their place comes from the template; what they need across is their
// caption, not the style's least width of a dialog's buttons.
class CHeaderButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override;
};

// Address buttons: a right click opens the picker for the field in replace mode.
class CAddressButton : public CHeaderButton {
public:
    CAddressButton(CHeaderBar& bar, int id, int field, const QString& text, QWidget* parent);
    bool Pressed() const { return pressed_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    CHeaderBar& bar_;

private:
    int field_;
    bool pressed_ = false;
};

class CToAdrBtn final : public CAddressButton {
public:
    CToAdrBtn(CHeaderBar& bar, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

class CCcBtn final : public CAddressButton {
public:
    CCcBtn(CHeaderBar& bar, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

class CBccBtn final : public CAddressButton {
public:
    CBccBtn(CHeaderBar& bar, QWidget* parent);
};

class CReplyBtn final : public CAddressButton {
public:
    CReplyBtn(CHeaderBar& bar, QWidget* parent);
};

// ---- The bar

class CHeaderBar final : public QWidget, public ViewHeaderBar {
    Q_OBJECT
public:
    // The focused field.
    enum : int { FocusNone = 0, FocusTo = 1, FocusCc = 2, FocusBcc = 3 };
    // The picker fields.
    enum : int { PickTo = 0, PickCc = 1, PickBcc = 2, PickReplyTo = 3 };

    CHeaderBar(CTesmoDoc& doc, QWidget* parent);
    ~CHeaderBar() override;

    CTesmoDoc& Document() const { return doc_; }
    void OnInitDialog();

    // ---- ViewHeaderBar
    QWidget* Widget() override { return this; }
    int ClientHeight() const override { return baseHeight_; }
    int GetViewOffsetForLayout() const override;
    void ReloadFields() override { RefreshFieldsFromDocument(); }
    QString FieldText(int field) const override;
    void SetFieldText(int field, const QString& text) override;
    void AppendToField(int field, const QString& text, bool withSeparator) override;
    void RelayoutRows() override;
    int SignatureLengthAtEnd(const QString& text) const override;
    void AddAttachments(const QStringList& paths) override;
    bool RunCommand(int id) override;
    bool UpdateCommand(int id, bool& enabled, bool& checked) override;
    void UpdateButtonLabels() override;

    // ---- Operations of the bar
    int Layout() const { return layout_; }
    void SetLayout(int layout);
    void RefreshFieldsFromDocument();
    void SelectSignatureInCombo(const QString& title);
    void SetSignatureTitle(const QString& title);
    QString CurrentSignatureTitle() const { return signatureTitle_; }
    QString GetSelectedExtraHeaderText() const;
    // The title chosen in the extra-header list (empty for none); choosing by title as for signatures.
    QString SelectedExtraHeaderTitle() const;
    void SelectExtraHeaderInCombo(const QString& title);
    // Buttons 552 and 554: the registration dialogs of signatures and extra headers on the
    // store's titles; after OK the store's index is saved and the lists filled again.
    void OpenSignatureDialog();
    void OpenExtraHeaderDialog();
    int GetSignatureBlockLength(bool withBlank) const;
    void MarkSending() { beingSent_ = true; }
    void SetSubjectButtonMark(int mark);
    void FocusToField();
    void FocusSubjectField();
    void RequestFieldPicker(int field);
    void OpenLayoutMenu(QPoint globalAt);
    // Enter and Esc in the bar.
    void OnOK();
    void OnCancel();
    // The focus into the view's editing window, which becomes active.
    void FocusEditor();
    // The focus to the composer's tree pane when it has one; false when not.
    bool FocusTreePane();

    // ---- For the fields
    bool completionArmed = false;
    int focusedField = FocusNone;
    bool Flat() const { return flat_; }
    bool IsNews() const;
    void FieldChanged(int id);
    void FieldFocusLost(int id);
    QLineEdit* Edit(int id) const;
    QWidget* Control(int id) const { return controls_.value(id); }
    CEdTBCtrl* FlatButton(int id) const;
    // The pixel places of the template, for tests.
    const QHash<int, QRect>& TemplatePixels() const { return templatePixels_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void CreateControls();
    void CreateFlatButtons();
    void ApplyLayout();
    void PlaceControls();
    void FillSignatureList();
    void FillExtraHeaderList();
    void SignatureChosen();
    void OnCommandButton(int command);
    bool RefusedWhileSending();
    // A plug-in answered the event (1: it did the work).
    bool OfferToPlugins(int event, int word);
    // The picker works on the document's lists directly (the plug-ins are offered it first).
    static bool DirectPickerMode();
    void OpenAttachmentDialog();
    void ShowUnsupported();
    QStringList List(int list) const;
    void SetList(int list, const QStringList& entries);
    CTesmoView* View() const;

    CTesmoDoc& doc_;
    QString signatureTitle_;
    QHash<int, QWidget*> controls_;
    QHash<int, CEdTBCtrl*> flatButtons_;
    QHash<int, QRect> templatePixels_;
    int layout_ = 0;
    bool flat_ = true;
    bool beingSent_ = false;
    int pendingPickerField_ = PickTo;
    bool suppressChange_ = false;
    bool nicknamesExpanded_ = false;
    int baseHeight_ = 0;
    int rowPitch_ = 0;
};

// The header bar of the document's composer view; null when it has none.
CHeaderBar* HeaderBarOf(CTesmoDoc& doc);

// The bar for a message view of a composition (installed with the view's children).
std::unique_ptr<ViewHeaderBar> CreateHeaderBarForView(ViewDocument& document, QWidget* parent);

// What the send paths ask of a document's bar (nothing when it has none): the fields written into
// the document, rewritten from it, the focus to To; the subject prompt (IDOK with the subject).
void CommitHeaderBarOf(CTesmoDoc& doc);
void RefreshHeaderBarOf(CTesmoDoc& doc);
void FocusToFieldOf(CTesmoDoc& doc);
QString SelectedExtraHeaderTextOf(CTesmoDoc& doc);
int PromptSubjectFor(CTesmoDoc& doc, QString* subject);
// The bar shows the title of the signature a new message took.
void ShowSignatureTitleOf(CTesmoDoc& doc, const QString& title);
