#pragma once
#include "dbgrid.h"

#include <QDialog>

namespace Ui {
class TForm3;
}

// The detail window: the records of one category in one period and
// direction, opened modally from the category breakdown. Label1 holds the
// period, Label2 the category and Label3 the direction; the opener fills them
// before showing the window.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    Ui::TForm3 *ui;

    void FormShow(QObject *Sender);
    void DBGrid1DrawColumnCell(QObject *Sender, ui::DBGrid::Cell &Cell);
    void DBGrid1CellClick(QObject *Sender, int Column);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

extern TForm3 *Form3;
