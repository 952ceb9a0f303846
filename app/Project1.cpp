// The program entry of qlv.
#include "Unit1.h"
#include "program.h"

#include "dialogs.h"

#include <QApplication>
#include <cstdio>
#include <string_view>

namespace {

constexpr auto kHelp = "用法: qlv [--help | --version]\n"
                       "打开当前文件夹中的账本文件 qlv.dll。数据库密码取自环境变量 QLV_DB_PASSWORD。\n"
                       "  --help     显示本说明后退出\n"
                       "  --version  显示版本后退出\n";

// Answered before any window or ledger is made, so that they work without a
// display as well. True when the command line was answered.
bool answeredCommandLine(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::printf("qlv %s\n", QLV_VERSION);
            return true;
        }
        if (argument == "--help") {
            std::fputs(kHelp, stdout);
            return true;
        }
    }
    return false;
}

// A last net under the handlers' own guards: an error that escapes an event
// goes to the default error display and the loop goes on.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            ui::showError(QString::fromUtf8(error.what()));
        } catch (...) {
            ui::showError(QStringLiteral("未知错误"));
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (answeredCommandLine(argc, argv))
        return 0;
    Application application(argc, argv);
    app::initApplication(application);
    app::Program program;
    if (!program.start())
        return 1;
    program.form1->show();
    application.exec();
    return 0;
}
