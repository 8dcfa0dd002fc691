#pragma once
// The registration dialogs of the template store share one pattern: a title edit, a sorted list
// of the titles, a content edit and Add, Replace and Delete. A dialog works on a copy of one
// kind's titles that its caller puts in before it opens and takes back after OK; the content
// files are written by the dialog itself at OK: the new and changed ones first, and only when all
// of them were written do the files of renamed and deleted titles go, so that a failed write
// loses no template. Nothing reaches the store before OK.
//
// Each kind is a CTemplateDialog given its TemplateKind (ids, capacity, content rules and the
// store's content functions); a kind with controls of its own derives and adds them.

#include "editor/template/template_store.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <algorithm>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// Controls every registration dialog has.
inline constexpr int kTemplateTitleEditId = 527;
inline constexpr int kTemplateTitleListId = 528;
inline constexpr int kTemplateContentEditId = 529;
inline constexpr int kTemplateAddButtonId = 530;
inline constexpr int kTemplateDeleteButtonId = 531;
inline constexpr int kTemplateHelpButtonId = 9;
// A title is at most this long, after its lines are trimmed and joined.
inline constexpr int kMaxTemplateTitleChars = 100;

// One kind of template as its dialog registers it.
struct TemplateKind {
    QString className;  // the name the modal hand-over knows the dialog by
    int templateId = 0;
    QString caption;
    int capacity = 0;
    qsizetype contentLimit = 0;
    int replaceButtonId = 0;
    int helpContext = 0;
    // The content control: a multi-line edit 529, or for subjects a single-line edit of its own id.
    int contentEditId = kTemplateContentEditId;
    bool singleLineContent = false;
    QString titleLabel;
    QString contentLabel;
    // Without a title chosen by the caller, the first entry in list order is shown (else none).
    bool showFirstWhenNoneChosen = false;
    // The store's content file functions of the kind; read without expansion.
    QString (*readContent)(QString title) = nullptr;
    bool (*writeContent)(QString title, const QString& text) = nullptr;
    bool (*deleteContent)(QString title) = nullptr;
};

class CTemplateDialog : public QDialog {
public:
    CTemplateDialog(const TemplateKind& kind, QWidget* parent = nullptr);

    // In: the titles being edited (at most the kind's capacity) and the title to show first.
    // Out after IDOK: the titles and the title of the entry selected at OK, empty when none.
    QStringList m_titles;
    QString m_selectedTitle;

    // IDOK or IDCANCEL.
    int DoModal();

    // The steps of the dialog, called by its buttons and list; public for tests that drive the
    // dialog without running it modally. OnInitDialog is what DoModal runs first.
    void OnInitDialog();
    void OnAdd();
    void OnReplace();
    void OnDelete();
    void OnSelChange();
    // The OK step: true when the dialog may close with IDOK (the content files are written).
    bool OnOk();

    // OK runs the OK step and closes only when it allows.
    void accept() override;

    // The contents, parallel to m_titles.
    const QStringList& Contents() const { return contents_; }

protected:
    // The content as it is stored; false refuses it (the base checks the kind's length only).
    virtual bool CheckContent(QString& content) const;
    // A kind's own check at OK, before anything is written; false keeps the dialog open.
    virtual bool CheckBeforeOk() { return true; }
    // Where a kind adds its own rows, above the common controls.
    QVBoxLayout* ExtraRows() const { return extraRows_; }
    // Called at the end of OnInitDialog, for a kind's own controls and focus.
    virtual void AfterInitDialog() {}
    QLineEdit* TitleEdit() const { return titleEdit_; }
    const TemplateKind& Kind() const { return kind_; }

private:
    // The title check of Add and Replace; skip is the index not compared (-1 for none).
    bool CheckTitle(QString& title, int skip);
    bool CheckContentField(QString& content);
    void FillList();
    void ShowListRow(int row);
    void ShowTitle(const QString& title);
    // The array index of the selected list entry, -1 when none.
    int SelectedIndex() const;
    void Refuse(QWidget* field);
    QString ContentText() const;
    void SetContentText(const QString& text);
    QWidget* ContentField() const;

    TemplateKind kind_;
    QStringList contents_;
    QStringList startingTitles_;
    QStringList startingContents_;  // parallel to startingTitles_, as read
    QVBoxLayout* extraRows_ = nullptr;
    QLineEdit* titleEdit_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* contentEdit_ = nullptr;  // null for a single-line content
    QLineEdit* contentLine_ = nullptr;       // null for a multi-line content
};

// A kind's titles as the dialog takes them, and back into the store after OK.
template <int Capacity>
QStringList TemplateTitleList(const TemplateTitles<Capacity>& titles)
{
    QStringList list;
    for (int i = 0; i < std::clamp(titles.count, 0, Capacity); ++i)
        list.append(titles.titles[size_t(i)]);
    return list;
}

template <int Capacity>
void StoreTemplateTitles(TemplateTitles<Capacity>& titles, const QStringList& list)
{
    titles.count = int(std::min<qsizetype>(list.size(), Capacity));
    for (int i = 0; i < Capacity; ++i)
        titles.titles[size_t(i)] = i < titles.count ? list[i] : QString();
    titles.unreadIndex = false;
}
