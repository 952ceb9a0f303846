#pragma once
#include <memory>

class QApplication;
class TDataModule2;
class TForm1;
class TForm3;

namespace app {

inline constexpr auto kApplicationTitle = "Qelvo-家庭流水账(财务)速记软件";

// Sets the application title and the program's look.
void initApplication(QApplication &application);

// The three long-lived objects, made in the program's order: the main
// window, the data module, the detail window.
class Program {
public:
    Program();
    ~Program();

    // Makes the three objects. When the data module cannot be made, shows the
    // start-up error box and returns false: the main window is never shown and
    // the detail window is not made.
    bool start();

    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TDataModule2> dataModule;
    std::unique_ptr<TForm3> form3;
};

} // namespace app
