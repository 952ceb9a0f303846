#pragma once
#include <QString>

class QComboBox;

namespace app {

// Empties box, then lists the names (分类) of the categories that statement
// gives for direction, read afresh through ADOQuery_szfl; none is chosen.
void loadCategoryNames(QComboBox *box, const QString &statement, const QString &direction);

} // namespace app
