#pragma once
#include <QTabWidget>

namespace ui {

// A tab control whose pages can be brought to the front even while their tab
// is hidden; such a page fills the control and no tab is marked. No key,
// wheel or mnemonic reaches a page whose tab is hidden: only showPage does.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

    QWidget *activePage() const;
    void setActivePage(QWidget *page);
    void setTabHeight(int height);
    // True while the active page is one whose tab is hidden.
    bool noTabMarked() const;

    // The page control that holds page, if any.
    static PageControl *of(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Brings forward the next page, by step, whose tab shows and is enabled;
    // past either end it wraps round or, without wrap, stays.
    void stepToShownTab(int step, bool wrap);

    class TabBar;
    TabBar *tabBar_;
};

// Brings page to the front in its page control, then its holder in the
// control above, up to the window, and makes it visible.
void showPage(QWidget *page);

} // namespace ui
