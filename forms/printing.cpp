/*
 * Prints a snapshot of a widget on the default printer. It finds the printer, grabs the window,
 * starts the job, draws the image scaled and centred, then finishes the job. A missing printer, an
 * empty grab, or a job that fails to start or finish returns with its outcome and a reason.
 */
#include "forms/printing.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>

namespace qv::forms {

PrintResult printClientArea(QWidget& window)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return {PrintOutcome::NoPrinter, QStringLiteral("no default printer is set up")};

    // Grab first: what is printed is what the window shows right now.
    const QPixmap image = window.grab();
    const QString name = info.printerName();
    if (image.isNull())
        return {PrintOutcome::Failed, name + QStringLiteral(": the window has nothing to print")};

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(window.windowTitle().isEmpty() ? QStringLiteral("Quorvane")
                                                      : window.windowTitle());

    QPainter painter;
    if (!painter.begin(&printer))
        return {PrintOutcome::Failed,
                name + QStringLiteral(": the print job could not be started")};

    // The painter's origin is the top left of the printable area.
    const QSize area = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    // As large as the page allows, with the window's proportions.
    const QSizeF shown = image.deviceIndependentSize();
    // The smaller ratio keeps both sides on the page: an 800 x 600 window on a 4000 x 6000 area
    // gives min(5, 10) = 5, so 4000 x 3000, drawn from y = 1500.
    const qreal scale = std::min(area.width() / shown.width(), area.height() / shown.height());
    const QSize fitted = (shown * scale).toSize();
    const QRect target(QPoint((area.width() - fitted.width()) / 2,
                              (area.height() - fitted.height()) / 2),
                       fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, image);

    // end() must run before the printer state is read, since it finishes the job.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return {PrintOutcome::Failed, name + QStringLiteral(": the print job failed")};
    return {PrintOutcome::Printed, QString()};
}

}  // namespace qv::forms
