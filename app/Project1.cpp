// The program entry of qlv.
#include "Unit1.h"
#include "program.h"

#include "dialogs.h"

#include <QApplication>

namespace {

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
    Application application(argc, argv);
    app::initApplication(application);
    app::Program program;
    if (!program.start())
        return 1;
    program.form1->show();
    application.exec();
    return 0;
}
