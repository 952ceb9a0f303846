#include "pagecontrol.h"

#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QTabBar>

namespace ui {

class PageControl::TabBar : public QTabBar {
public:
    explicit TabBar(PageControl *owner) : QTabBar(owner), owner_(owner) {}
    int height_ = 0;

protected:
    void initStyleOption(QStyleOptionTab *option, int index) const override
    {
        QTabBar::initStyleOption(option, index);
        if (owner_->noTabMarked())
            option->state &= ~QStyle::State_Selected;
    }
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        if (height_ > 0)
            size.setHeight(height_);
        return size;
    }

private:
    PageControl *owner_;
};

namespace {
QStackedWidget *stackOf(const QTabWidget *control)
{
    return control->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

PageControl::PageControl(QWidget *parent) : QTabWidget(parent), tabBar_(new TabBar(this))
{
    setTabBar(tabBar_);
    // A click on the marked tab while a hidden page is in front brings that tab's page back.
    connect(tabBar_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && noTabMarked() && index == currentIndex()) {
            stackOf(this)->setCurrentWidget(widget(index));
            tabBar_->update();
        }
    });
    connect(this, &QTabWidget::currentChanged, tabBar_, qOverload<>(&QWidget::update));
}

QWidget *PageControl::activePage() const { return stackOf(this)->currentWidget(); }

bool PageControl::noTabMarked() const
{
    const int index = indexOf(activePage());
    return index < 0 || !isTabVisible(index) || index != currentIndex();
}

void PageControl::setActivePage(QWidget *page)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    if (isTabVisible(index))
        setCurrentIndex(index);
    stackOf(this)->setCurrentWidget(page);
    tabBar_->update();
}

void PageControl::setTabHeight(int height)
{
    tabBar_->height_ = height;
    tabBar_->updateGeometry();
}

PageControl *PageControl::of(QWidget *page)
{
    QWidget *stack = page ? page->parentWidget() : nullptr;
    return stack ? qobject_cast<PageControl *>(stack->parentWidget()) : nullptr;
}

void showPage(QWidget *page)
{
    for (QWidget *w = page; w; w = w->parentWidget())
        if (PageControl *control = PageControl::of(w))
            control->setActivePage(w);
    page->setVisible(true);
}

} // namespace ui
