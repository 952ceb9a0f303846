#include "program.h"
#include "Unit1.h"
#include "Unit3.h"
#include "delayedprogress.h"

#include "datamodule.h"
#include "dialogs.h"
#include "error.h"
#include "look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

namespace {

// Qt's own texts (standard buttons, edit menus, date boxes) in Chinese, like
// the rest of the window, whatever the system's language.
void loadChineseQtTexts(QApplication &application)
{
    auto *translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void initApplication(QApplication &application)
{
    application.setApplicationName(QStringLiteral("qlv"));
    loadChineseQtTexts(application);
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
        DelayedProgress progress(QStringLiteral("正在升级账本文件，请稍候……"));
        dataModule = std::make_unique<TDataModule2>(nullptr, progress.callback());
    } catch (const store::Error &error) {
        ui::showStartupError(QStringLiteral("数据库错误"), error.text());
        return false;
    }
    // A search read in the background fails with no handler of its own to catch it.
    QObject::connect(&dataModule->ADOQuery_chaxun, &store::Query::readFailed, form1.get(), &ui::showError);
    form3 = std::make_unique<TForm3>(form1.get());
    return true;
}

} // namespace app
