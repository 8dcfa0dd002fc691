#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

// Owned by the application object, so that it goes with it at the latest.
QPointer<QTranslator> InstalledQtCatalogue;

}  // namespace

bool InstallQtTranslations(bool english)
{
    if (english) {
        RemoveQtTranslations();
        return true;
    }
    if (InstalledQtCatalogue)
        return true;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    auto* catalogue = new QTranslator(application);
    if (!catalogue->load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete catalogue;
        return false;
    }
    QCoreApplication::installTranslator(catalogue);
    InstalledQtCatalogue = catalogue;
    return true;
}

void RemoveQtTranslations()
{
    // The translator takes itself off the application as it goes.
    delete InstalledQtCatalogue.data();
}
