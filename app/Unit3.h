#pragma once
#include <QDialog>

namespace Ui {
class TForm3;
}

// The detail window: the records of one category in one period.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    Ui::TForm3 *ui;
};

extern TForm3 *Form3;
