#pragma once
// The printable report of one period line of the statistics page: title,
// totals, the category breakdown of both directions with their shares, the
// donut of each direction and, for a year, the trend chart.
#include "periodreport.h"
#include "trend.h"

#include <QDate>
#include <QPageLayout>
#include <QString>
#include <optional>

class QPagedPaintDevice;

namespace store {
class Connection;
}

namespace app {

struct Report {
    store::PeriodFigures figures;
    QString folder;                        // the ledger's folder
    QDate made;
    std::optional<store::YearTrend> trend; // a year line only
};

// Reads the report of a day, month or year text from the ledger.
Report readReport(store::Connection &connection, const QString &period);

// A4 upright with 15 mm margins: the page the report is laid out for.
QPageLayout reportPageLayout();

// The document name of the report, for a PDF's title and a print job.
QString reportDocumentName(const Report &report);

// Paints the pages onto the device (a PDF writer or a printer): those of its
// page ranges when it has any, else all. On a page of another size the
// layout is scaled to fit its printable area.
void paintReport(const Report &report, QPagedPaintDevice &device);

// Writes the report as an A4 PDF, whole or not at all; throws store::Error
// saying why the file could not be written.
void writeReportPdf(const Report &report, const QString &path);

} // namespace app
