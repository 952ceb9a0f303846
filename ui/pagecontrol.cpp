/*
 * Extends QTabWidget so that a page can be brought forward through the widget's inner
 * QStackedWidget while the tab bar's current index stays put. The current index keeps the last
 * shown tab while the stack may display a page whose tab is hidden; noTabMarked compares the two,
 * and TabBar draws no tab as selected when they differ. Arrow keys, the wheel and Ctrl+Tab all go
 * through stepToShownTab, which lands only on visible, enabled tabs. showPage climbs the parent
 * chain to bring nested pages forward.
 */
#include "pagecontrol.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QWheelEvent>

namespace ui {

class PageControl::TabBar : public QTabBar {
public:
    explicit TabBar(PageControl *owner) : QTabBar(owner), owner_(owner) {}
    // A fixed tab height set by setTabHeight; zero or less keeps the style's own height.
    int height_ = 0;

protected:
    void initStyleOption(QStyleOptionTab *option, int index) const override
    {
        QTabBar::initStyleOption(option, index);
        // Clearing State_Selected on every tab is what makes no tab appear marked while a hidden
        // page is in front.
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
    // The tab bar's own moves (arrow keys, wheel) skip hidden tabs and stop at either end.
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool back = event->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
        const bool forth = event->key() == (isRightToLeft() ? Qt::Key_Left : Qt::Key_Right);
        if (!back && !forth)
            return event->ignore();
        // In right-to-left layouts the arrow keys swap roles, so back always moves towards lower
        // indices.
        owner_->stepToShownTab(back ? -1 : 1, false);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint angle = event->angleDelta();
        // The wheel axis with the larger movement decides; a positive delta steps to the previous
        // tab.
        const int delta = qAbs(angle.y()) > qAbs(angle.x()) ? angle.y() : angle.x();
        if (delta != 0 && style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, this))
            owner_->stepToShownTab(delta > 0 ? -1 : 1, false);
        // The event is accepted even when no step happens, so the wheel does not scroll a parent.
        event->accept();
    }

private:
    PageControl *owner_;
};

namespace {
QStackedWidget *stackOf(const QTabWidget *control)
{
    // QTabWidget keeps its pages in a direct-child QStackedWidget. Switching that stack directly
    // shows a page without touching the tab bar's index.
    return control->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

PageControl::PageControl(QWidget *parent) : QTabWidget(parent), tabBar_(new TabBar(this))
{
    setTabBar(tabBar_);
    // A click on the marked tab while a hidden page is in front brings that tab's page back.
    connect(tabBar_, &QTabBar::tabBarClicked, this, [this](int index) {
        // Clicking the tab that is already current emits no currentChanged, so the stack has to be
        // switched back here.
        if (index >= 0 && noTabMarked() && index == currentIndex()) {
            stackOf(this)->setCurrentWidget(widget(index));
            tabBar_->update();
        }
    });
    // The tab bar repaints after every index change, so initStyleOption recomputes the marked
    // state.
    connect(this, &QTabWidget::currentChanged, tabBar_, qOverload<>(&QWidget::update));
    // Filtering the whole application sees Ctrl+Tab before any focused child does. Every
    // PageControl receives every event, so eventFilter checks which control the widget belongs to.
    qApp->installEventFilter(this);
}

QWidget *PageControl::activePage() const { return stackOf(this)->currentWidget(); }

bool PageControl::noTabMarked() const
{
    const int index = indexOf(activePage());
    // Example: tab 2 is current while hidden page 4 is in front, so 4 != 2 and the result is true.
    // With page 2 in front and its tab shown, the result is false.
    return index < 0 || !isTabVisible(index) || index != currentIndex();
}

void PageControl::setActivePage(QWidget *page)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    // A hidden tab is never made current: the tab bar keeps its last index and only the stack
    // changes.
    if (isTabVisible(index))
        setCurrentIndex(index);
    stackOf(this)->setCurrentWidget(page);
    tabBar_->update();
}

void PageControl::stepToShownTab(int step, bool wrap)
{
    const int pages = count();
    int index = currentIndex();
    // At most pages-1 steps, so the walk never reaches the start again. With wrap, four pages,
    // index 0 and step -1, it tries 3, 2, 1. Without wrap, leaving the range ends the walk with
    // nothing changed.
    for (int pass = 1; pass < pages; ++pass) {
        index += step;
        if (wrap)
            index = (index + pages) % pages;
        else if (index < 0 || index >= pages)
            return;
        if (isTabVisible(index) && isTabEnabled(index)) {
            setActivePage(widget(index));
            return;
        }
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab cycle through the tabs that show, wherever the
// focus is inside the control: seen before the focused control, as a grid or a
// date box would take the key for itself. The innermost control takes it.
bool PageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool cycleKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!cycleKey || !(key->modifiers() & Qt::ControlModifier))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Only the nearest PageControl ancestor acts, so nested controls do not both step on one key.
    while (widget && !qobject_cast<PageControl *>(widget))
        widget = widget->parentWidget();
    if (widget != this)
        return false;
    const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    stepToShownTab(back ? -1 : 1, true);
    // When no widget has focus after the step, the tab bar takes it so that later key presses stay
    // in this control.
    if (!QApplication::focusWidget())
        tabBar_->setFocus();
    // Consuming the key keeps the focused control from ever seeing it.
    return true;
}

void PageControl::setTabHeight(int height)
{
    tabBar_->height_ = height;
    tabBar_->updateGeometry();
}

PageControl *PageControl::of(QWidget *page)
{
    QWidget *stack = page ? page->parentWidget() : nullptr;
    // A page's parent is the stack and the stack's parent is the control; any other shape yields
    // null.
    return stack ? qobject_cast<PageControl *>(stack->parentWidget()) : nullptr;
}

void showPage(QWidget *page)
{
    // Each level brings its own holder forward, from the page outward. A widget that is not
    // directly a page yields no control, and the walk goes on.
    for (QWidget *w = page; w; w = w->parentWidget())
        if (PageControl *control = PageControl::of(w))
            control->setActivePage(w);
    page->setVisible(true);
}

} // namespace ui
