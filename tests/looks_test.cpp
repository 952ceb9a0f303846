// The program's looks: Qt's own texts in Chinese whatever the system's
// language (the suite runs under the C locale and under zh_CN), "*" in the
// password boxes, link underlines inside the label, the keypad's frame.
#include "harness.h"
#include "Unit1.h"

#include "dialogs.h"
#include "linklabel.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <functional>

using testing::ProgramUnderTest;
using testing::child;

namespace {

// Shows a real box through the toolkit and reads its buttons' texts from
// inside its loop, then closes it. Qt's Chinese texts carry the key of their
// mnemonic ("是(&Y)"), which is left out.
QStringList buttonTextsOf(const std::function<void()> &showBox)
{
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton *button : box->buttons())
            texts << button->text().remove(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)$")));
        box->done(0);
    });
    showBox();
    return texts;
}

// The longest unbroken run of drawn pixels along any row of the widget.
int longestDrawnRun(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    int longest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0, run = 0; x < image.width(); ++x) {
            run = image.pixel(x, y) != background ? run + 1 : 0;
            longest = qMax(longest, run);
        }
    return longest;
}

} // namespace

class LooksTest : public QObject {
    Q_OBJECT
private slots:
    void runsUnderTheGivenLocale();
    void messageBoxButtonsReadChinese_data();
    void messageBoxButtonsReadChinese();
    void passwordBoxesShowStars();
    void linkUnderlineShowsInsideTheLabel();
    void keypadSitsInsideItsFrame();
};

void LooksTest::runsUnderTheGivenLocale()
{
    QCOMPARE(QLocale::system().name(), qEnvironmentVariable("QLV_EXPECTED_LOCALE"));
}

void LooksTest::messageBoxButtonsReadChinese_data()
{
    QTest::addColumn<std::function<void()>>("showBox");
    QTest::addColumn<QStringList>("buttons");
    const QString caption = QStringLiteral("警告");
    QTest::newRow("OK") << std::function<void()>([=] { ui::messageBox(caption, QStringLiteral("a"), QMessageBox::Ok); })
                        << QStringList{QStringLiteral("确定")};
    QTest::newRow("Yes and No") << std::function<void()>([=] {
        ui::messageBox(caption, QStringLiteral("b"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    }) << QStringList{QStringLiteral("是"), QStringLiteral("否")};
    QTest::newRow("Retry and Cancel") << std::function<void()>([=] {
        ui::messageBox(caption, QStringLiteral("c"), QMessageBox::Retry | QMessageBox::Cancel);
    }) << QStringList{QStringLiteral("重试"), QStringLiteral("取消")};
    QTest::newRow("plain message") << std::function<void()>([] { ui::showMessage(QStringLiteral("d")); })
                                   << QStringList{QStringLiteral("确定")};
    QTest::newRow("error display") << std::function<void()>([] { ui::showError(QStringLiteral("e")); })
                                   << QStringList{QStringLiteral("确定")};
}

void LooksTest::messageBoxButtonsReadChinese()
{
    QFETCH(std::function<void()>, showBox);
    QFETCH(QStringList, buttons);
    QStringList shown = buttonTextsOf(showBox);
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
}

void LooksTest::passwordBoxesShowStars()
{
    ProgramUnderTest p;
    for (const char *name : {"Edit3", "Edit4", "Edit5", "Edit6"}) {
        auto *box = child<QLineEdit>(p, name);
        box->setText(QStringLiteral("a 1"));
        QVERIFY2(box->displayText() == QStringLiteral("***"), name);
    }
}

// The back link and the balance link are 13 pixels high; the CJK font's own
// underline would lie below that.
void LooksTest::linkUnderlineShowsInsideTheLabel()
{
    ProgramUnderTest p;
    p.login();
    for (const char *name : {"Label35", "Label33"}) {
        auto *link = child<ui::LinkLabel>(p, name);
        QCOMPARE(link->height(), 13);
        const int textWidth = link->fontMetrics().horizontalAdvance(link->text());
        QVERIFY2(longestDrawnRun(link) >= textWidth * 9 / 10, name);
    }
}

// The title stands whole on the frame's top line, and the top row of keys,
// 16 pixels down, lies below that line.
void LooksTest::keypadSitsInsideItsFrame()
{
    ProgramUnderTest p;
    p.login();
    auto *keypad = child<QGroupBox>(p, "GroupBox1");
    QStyleOptionGroupBox option;
    option.initFrom(keypad);
    option.text = keypad->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    const QRect frame = keypad->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, keypad);
    const QRect title = keypad->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, keypad);
    QVERIFY(title.left() > frame.left());
    QVERIFY(title.width() >= keypad->fontMetrics().horizontalAdvance(keypad->title()));
    QVERIFY(title.top() >= 0);
    QVERIFY(frame.top() < child(p, "Button1")->y());
    QVERIFY(frame.top() > title.top() && frame.top() < title.bottom());
}

QLV_GUI_TEST_MAIN(LooksTest)
#include "looks_test.moc"
