#include "chartwindow.h"

#include "guard.h"
#include "money.h"
#include "query.h"
#include "text.h"

#include <QLabel>
#include <QVBoxLayout>

ChartWindow::ChartWindow(store::Query &breakdown, const QLabel *title, const QLabel *direction,
                         QWidget *parent)
    : QWidget(parent, Qt::Window), breakdown_(breakdown), title_(title), direction_(direction),
      chart_(new ui::DonutChart(this))
{
    setObjectName(QStringLiteral("ChartWindow"));
    setWindowTitle(QStringLiteral("收支饼图"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart_);
    // A breakdown that failed to open is empty in the grid, and so here.
    for (auto change : {&store::Query::opened, &store::Query::closed})
        connect(&breakdown_, change, this, ui::guard([this] { rebuild(); }));
    rebuild();
}

void ChartWindow::rebuild()
{
    std::vector<ui::DonutChart::Part> parts;
    if (breakdown_.isOpen()) {
        const int category = breakdown_.fieldIndex(QStringLiteral("项目"));
        const int amount = breakdown_.fieldIndex(QStringLiteral("总金额"));
        const int count = breakdown_.recordCount();
        for (int row = 0; row < count; ++row)
            parts.push_back({breakdown_.text(row, category),
                             breakdown_.value(row, amount).value<store::Money>().units()});
    }
    const bool expense = app::trimmed(direction_->text()) == QStringLiteral("支");
    // The chart lays its title out as rich text, where a run of blanks would
    // collapse into one; no-break spaces keep the title as the label writes it.
    chart_->showParts(QString(title_->text()).replace(u' ', QChar::Nbsp), parts,
                      expense ? ui::DonutChart::Palette::Warm : ui::DonutChart::Palette::Cool);
}
