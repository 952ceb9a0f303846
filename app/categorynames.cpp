#include "categorynames.h"

#include "datamodule.h"

#include <QComboBox>

namespace app {

void loadCategoryNames(QComboBox *box, const QString &statement, const QString &direction)
{
    box->clear();
    store::Query &categories = DataModule2->ADOQuery_szfl;
    categories.openWith(statement, {{QStringLiteral("direction"), direction}});
    QStringList names;
    for (categories.first(); !categories.eof(); categories.next())
        names << categories.fieldText(QStringLiteral("分类"));
    box->addItems(names);
    // A filled box picks its first item; the user chooses or types here.
    box->setCurrentIndex(-1);
}

} // namespace app
