#include "program.h"
#include "Unit1.h"
#include "Unit3.h"

#include "datamodule.h"
#include "dialogs.h"
#include "error.h"
#include "look.h"

#include <QApplication>

namespace app {

void initApplication(QApplication &application)
{
    application.setApplicationName(QStringLiteral("qlv"));
    ui::setApplicationTitle(QString::fromUtf8(kApplicationTitle));
    ui::applyLook(application);
}

Program::Program() = default;

Program::~Program()
{
    form3.reset();
    dataModule.reset();
    form1.reset();
}

bool Program::start()
{
    form1 = std::make_unique<TForm1>();
    try {
        dataModule = std::make_unique<TDataModule2>();
    } catch (const store::Error &error) {
        ui::showStartupError(QStringLiteral("数据库错误"), error.text());
        return false;
    }
    form3 = std::make_unique<TForm3>(form1.get());
    return true;
}

} // namespace app
