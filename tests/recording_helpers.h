/*
 * Test helpers that drive the main form of a running program under test. They find its controls by
 * object name, read label text, send mouse hover and leave events, write ledger records straight
 * into the ledger file, and fill and save the opening balance sub-page. Control lookups stop the
 * whole test process when a name is not found, so a renamed control fails loudly instead of
 * returning a null pointer.
 */
#pragma once
// Helpers of the entry page, balance summary and opening balance suites.
#include "harness.h"
#include "Unit1.h"

#include "statements.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace recording {

// Searches form1's children recursively for a T with this object name; qFatal aborts, so callers
// never receive null.
template <typename T = QWidget> T *control(const testing::ProgramUnderTest &p, const QString &name)
{
    auto *found = p.program.form1->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

inline QString textOf(const testing::ProgramUnderTest &p, const QString &label)
{
    return control<QLabel>(p, label)->text();
}

// The mouse moving over a widget, then leaving it.
inline void moveMouseOver(QWidget *widget)
{
    // Centre of the widget in its own coordinates, e.g. (50, 12) for a 100x24 widget; the global
    // position is mapped from that point.
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, inside, widget->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

inline void moveMouseOff(QWidget *widget)
{
    // A bare Leave event with no button or position, sent directly to the widget.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

inline void hoverBalanceLink(const testing::ProgramUnderTest &p) { moveMouseOver(control(p, "Label35")); }

// A ledger record written behind the program's back, as another entry would.
inline void addRecord(const testing::ProgramUnderTest &p, const QString &date, const QString &direction,
                      const QString &amount, const QString &category = QStringLiteral("其他"))
{
    // Binds each named parameter of kInsertRecord against the ledger file path; remark is always
    // an empty QString().
    testing::execute(p.folder.ledgerPath(), store::sql::kInsertRecord,
                     {{QStringLiteral("date"), date},
                      {QStringLiteral("direction"), direction},
                      {QStringLiteral("category"), category},
                      {QStringLiteral("amount"), amount},
                      {QStringLiteral("remark"), QString()}});
}

// Fills the opening balance sub-page and presses "更 新".
inline void saveOpeningBalance(const testing::ProgramUnderTest &p, const QDate &start, const QString &amount,
                               const QString &remark = QString())
{
    control<QDateEdit>(p, "DateTimePicker2")->setDate(start);
    control<QLineEdit>(p, "Edit8")->setText(amount);
    control<QPlainTextEdit>(p, "Memo1")->setPlainText(remark);
    // The fields are set before the click so the press acts on these values.
    QTest::mouseClick(control(p, "Button27"), Qt::LeftButton);
}

inline QStringList openingBalanceRow(const testing::ProgramUnderTest &p)
{
    // value(0) gives an empty list when the query returns no row, so a missing opening balance
    // reads as empty rather than failing.
    return testing::rows(p.folder.ledgerPath(), store::sql::kOpeningBalance).value(0);
}

} // namespace recording
