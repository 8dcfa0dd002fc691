#include "mail/folder_range_widgets.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

QComboBox* MakeFolderRangeList(int id, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::number(id));
    list->addItems({u"現在のフォルダ"_s, u"現在+下位のフォルダ"_s, u"現在のアカウント"_s, u"全てのアカウント"_s});
    return list;
}

int StoredFolderRange(int range)
{
    return range < 0 ? CurrentFolderRange : range;
}
