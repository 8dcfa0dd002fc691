#pragma once
// An account sheet page on its own in the tests: filled from the live settings, shown in a
// window of its own as the sheet would show it, its controls found by id and pressed by keyboard.

#include "support/dialog_keyboard.h"

#include <QDialog>
#include <QTest>
#include <QVBoxLayout>

template <typename Control = QWidget>
Control* Item(QWidget* page, int id)
{
    return page->findChild<Control*>(QString::number(id));
}

// A control's mnemonic, pressed where the focus is; a button's click follows once its press
// has been shown.
inline void PressMnemonic(QWidget* window, Qt::Key key)
{
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window, key, Qt::AltModifier);
    QTest::qWait(150);
}

// The page filled, initialised and shown active in its window.
template <typename Page>
struct ShownPage {
    ShownPage()
    {
        auto* layout = new QVBoxLayout(&host);
        page = new Page(&host);
        layout->addWidget(page);
        page->Fill();
        page->OnInitDialog();
        ShowActive(&host);
    }
    QDialog host;
    Page* page = nullptr;
};
