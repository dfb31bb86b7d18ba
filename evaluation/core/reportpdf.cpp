/*
 * Draws an evaluation as a single page: text rows on top and three stacked panels in the height
 * that is left. writeAnalysisPdf reads the calibration points, has paintAnalysisReport draw into a
 * PDF held in memory, and writes the finished bytes to disk in one go. paintAnalysisReport takes
 * its text from the record and its curves from the result, and packs the curves into Series. panel
 * derives its scale from the Series it is given, so it needs no knowledge of what they show.
 * Positions follow from font metrics and the page rectangle, which lets the same code serve
 * devices of different resolution.
 */
#include "evaluation/core/reportpdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "files/core/fileio.h"

namespace elvano::evaluation {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// x and y must be equally long: panel counts along x and reads y at the same index. crosses draws
// separate marks in place of a connected line.
struct Series {
    std::vector<double> x, y;
    QColor color;
    bool crosses = false;
};

// One panel: frame, title, axis labels with the range, the series scaled to
// their common range, and vertical marks.
void panel(QPainter& p, const QRectF& box, const QString& title, const QString& xLabel,
           const std::vector<Series>& series, const std::vector<std::pair<double, QColor>>& marks,
           bool reverseX = false)
{
    const QFontMetricsF fm(p.font());
    const double lh = fm.height();
    p.setPen(Qt::black);
    p.drawText(QPointF(box.left(), box.top() + lh), title);
    // Leaves 1.5 text lines above the frame for the title and 1.7 below it for the abscissa
    // labels.
    const QRectF area(box.left() + 4, box.top() + 1.5 * lh, box.width() - 8, box.height() - 3.2 * lh);
    // Width 0 is Qt's cosmetic pen, one device pixel wide at any resolution.
    p.setPen(QPen(Qt::gray, 0));
    p.drawRect(area);
    // The bounds start inside out, so the first point replaces all four; without points x1 stays
    // below x0.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Series& s : series)
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            x0 = std::min(x0, s.x[i]), x1 = std::max(x1, s.x[i]);
            y0 = std::min(y0, s.y[i]), y1 = std::max(y1, s.y[i]);
        }
    // No points, or points at one abscissa, leave just the title and the empty frame. Going on
    // would divide by zero in at.
    if (!(x1 > x0)) return;
    // A flat curve gets a height of 1: y = 2 throughout is drawn on a scale from 1.95 to 3.05,
    // padding included.
    if (!(y1 > y0)) y1 = y0 + 1;
    const double pad = 0.05 * (y1 - y0);
    y0 -= pad, y1 += pad;
    // Maps data to device coordinates. Device y grows downwards, so the height is taken off the
    // bottom edge: the middle of both ranges lands in the centre of the frame.
    auto at = [&](double x, double y) {
        double fx = (x - x0) / (x1 - x0);
        if (reverseX) fx = 1 - fx;
        return QPointF(area.left() + fx * area.width(), area.bottom() - (y - y0) / (y1 - y0) * area.height());
    };
    for (const auto& [x, c] : marks) {
        // Marks do not widen the scale; one outside the data range is left out and would otherwise
        // be drawn beyond the frame.
        if (x < x0 || x > x1) continue;
        p.setPen(QPen(c, 0, Qt::DashLine));
        p.drawLine(at(x, y0), at(x, y1));
    }
    for (const Series& s : series) {
        p.setPen(QPen(s.color, s.crosses ? 1.5 : 1.2));
        if (s.crosses) {
            const double r = 0.6 * fm.averageCharWidth();
            for (std::size_t i = 0; i < s.x.size(); ++i) {
                const QPointF c = at(s.x[i], s.y[i]);
                p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
                p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            }
        } else {
            // Points are joined in the order given, without sorting.
            QPolygonF line;
            for (std::size_t i = 0; i < s.x.size(); ++i) line << at(s.x[i], s.y[i]);
            p.drawPolyline(line);
        }
    }
    p.setPen(Qt::black);
    // The ordinate range inside the frame, the abscissa range below it.
    p.drawText(QPointF(area.left() + 3, area.top() + lh), QString::number(y1, 'g', 4));
    // The two ordinate labels show the padded range, not the extremes of the data: values from 0
    // to 100 are labelled -5 and 105.
    p.drawText(QPointF(area.left() + 3, area.bottom() - 3), QString::number(y0, 'g', 4));
    const double yb = area.bottom() + lh;
    p.drawText(QPointF(area.left(), yb), QString::number(reverseX ? x1 : x0, 'g', 4));
    const QString right = QString::number(reverseX ? x0 : x1, 'g', 4);
    p.drawText(QPointF(area.right() - fm.horizontalAdvance(right), yb), right);
    p.drawText(QPointF(area.center().x() - fm.horizontalAdvance(xLabel) / 2, yb), xLabel);
}

}  // namespace

// The y below is a text baseline that moves down row by row; whatever the rows leave over becomes
// the panels. Language 100 gives German, any other value English.
std::array<QRectF, 3> paintAnalysisReport(QPainter& p, const QRectF& page, const evaluation::EvaluationResult& r,
                                          const evaluation::ResultRecord& rec,
                                          const std::vector<files::CalibrationPoint>& cal, int lang)
{
    const bool de = lang == 100;
    // The caller's font and pen come back at the restore below, so each path to the end has to
    // pass it.
    p.save();
    p.fillRect(page, Qt::white);
    QFont f = p.font();
    f.setPointSizeF(9);
    p.setFont(f);
    // The line height comes from the 9 point font, before the larger bold title font is set.
    const QFontMetricsF fm(p.font());
    const double lh = fm.height() * 1.2;
    double y = page.top() + lh;
    QFont bold = f;
    bold.setBold(true);
    bold.setPointSizeF(12);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QPointF(page.left(), y),
               (de ? QStringLiteral("Analysenbericht: ") : QStringLiteral("Analysis report: ")) + q(rec.sampleName));
    p.setFont(f);
    y += lh * 1.3;
    // An Mp that is not above 0 means that none was determined and prints as a dash.
    const QStringList rows = {
        (de ? QStringLiteral("Probe: ") : QStringLiteral("Sample: ")) + q(rec.sample),
        (de ? QStringLiteral("Ausgewertet: ") : QStringLiteral("Evaluated: ")) + q(rec.date) + "   " +
            (de ? QStringLiteral("Pfad: ") : QStringLiteral("Path: ")) + q(rec.path),
        (de ? QStringLiteral("Kalibrierung: ") : QStringLiteral("Calibration: ")) + q(rec.calibrationFile) + " (" +
            q(rec.calibrationModel) + ")",
        (de ? QStringLiteral("Grenzen: ") : QStringLiteral("Limits: ")) + "vA " +
            QString::number(static_cast<double>(rec.vA), 'f', 3) + " ml, vB " +
            QString::number(static_cast<double>(rec.vB), 'f', 3) + " ml   " +
            (de ? QStringLiteral("Basislinie: ") : QStringLiteral("Baseline: ")) +
            q(evaluation::baselineModelName(rec.leftModel)) + " / " + q(evaluation::baselineModelName(rec.rightModel)),
        QStringLiteral("Mn %1   Mw %2   Mz %3   Mp %4 g/mol   Mw/Mn %5   Mz/Mw %6")
            .arg(QString::number(static_cast<double>(rec.Mn), 'f', 0),
                 QString::number(static_cast<double>(rec.Mw), 'f', 0),
                 QString::number(static_cast<double>(rec.Mz), 'f', 0),
                 rec.Mp > 0 ? QString::number(static_cast<double>(rec.Mp), 'f', 0) : QStringLiteral("-"),
                 QString::number(static_cast<double>(rec.pdMw()), 'f', 4),
                 QString::number(static_cast<double>(rec.pdMz()), 'f', 4)),
    };
    for (const QString& row : rows) {
        p.drawText(QPointF(page.left(), y), row);
        y += lh;
    }
    // Metadata can be of any length. The loop stops once the next baseline lies beyond 30 % of the
    // page height, so that the panels keep most of the page; the remaining entries are not shown.
    for (const auto& [k, v] : rec.metadata) {
        if (v.empty()) continue;
        p.drawText(QPointF(page.left(), y), q(k) + ": " + q(v));
        y += lh;
        if (y > page.top() + 0.3 * page.height()) break;
    }
    y += lh * 0.5;
    const double h = (page.bottom() - y) / 3;

    Series sig, base;
    sig.color = Qt::blue;
    base.color = Qt::red;
    // Stops at the shortest of the three arrays, and the baseline reuses the signal's abscissae,
    // so both curves lie on the same volumes.
    for (std::size_t i = 0; i < r.v.size() && i < r.y.size() && i < r.b.size(); ++i) {
        sig.x.push_back(static_cast<double>(r.v[i].value()));
        sig.y.push_back(static_cast<double>(r.y[i].value()));
        base.x.push_back(sig.x.back());
        base.y.push_back(static_cast<double>(r.b[i].value()));
    }
    const std::array<QRectF, 3> boxes = {QRectF(page.left(), y, page.width(), h),
                                         QRectF(page.left(), y + h, page.width(), h),
                                         QRectF(page.left(), y + 2 * h, page.width(), h)};
    panel(p, boxes[0],
          de ? QStringLiteral("Chromatogramm mit Basislinie und Grenzen")
             : QStringLiteral("Chromatogram with baseline and limits"),
          QStringLiteral("v (ml)"), {sig, base},
          {{static_cast<double>(rec.vA), QColor(0, 150, 0)}, {static_cast<double>(rec.vB), QColor(0, 150, 0)}});

    // distributionPoints gives nothing when the area is not positive; the panel then shows an
    // empty frame.
    Series dist;
    dist.color = Qt::blue;
    for (const evaluation::DistributionPoint& d : evaluation::distributionPoints(r)) {
        dist.x.push_back(static_cast<double>(d.lgM));
        dist.y.push_back(static_cast<double>(d.w));
    }
    panel(p, boxes[1], de ? QStringLiteral("Verteilung w(lg M)") : QStringLiteral("Distribution w(lg M)"),
          QStringLiteral("lg M"), {dist}, {});

    Series pts, line;
    pts.color = Qt::red;
    pts.crosses = true;
    line.color = Qt::blue;
    for (const auto& c : cal) {
        pts.x.push_back(static_cast<double>(c.volume.value()));
        pts.y.push_back(static_cast<double>(c.lgMp.value()));
    }
    // The line joins the same calibration points that the crosses mark. It goes first in the list
    // so that the crosses are painted over it.
    line.x = pts.x;
    line.y = pts.y;
    const QRectF& calBox = boxes[2];
    if (cal.empty()) {
        p.drawText(QPointF(calBox.left(), calBox.top() + lh), de ? QStringLiteral("Kalibrierkurve: keine Kalibrierung")
                                                                 : QStringLiteral("Calibration curve: no calibration"));
    } else {
        panel(p, calBox, de ? QStringLiteral("Kalibrierkurve lg Mp(v)") : QStringLiteral("Calibration curve lg Mp(v)"),
              QStringLiteral("v (ml)"), {line, pts}, {});
    }
    p.restore();
    return boxes;
}

void writeAnalysisPdf(const std::string& path, const evaluation::EvaluationResult& r,
                      const evaluation::ResultRecord& record, int lang)
{
    std::vector<files::CalibrationPoint> cal;
    // A calibration that is not named or cannot be read leaves cal empty; the report is still
    // written.
    if (!r.calibrationFile.empty()) {
        try {
            cal = files::readCalibrationFile(r.calibrationFile);
        } catch (const std::exception&) {
            // The page says that there is no calibration to show.
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // painter is declared after pdf and so is destroyed first, which ends the document. Both
        // must be gone before the buffer is read, or the bytes would lack the end of the PDF;
        // hence the inner block.
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(QString::fromStdString(record.sampleName));
        pdf.setCreator(QStringLiteral("ELVANO"));
        QPainter painter(&pdf);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        // Margins are fractions of the page: at a width of 2000 device pixels, 120 stay free on
        // each side.
        paintAnalysisReport(painter,
                            page.adjusted(page.width() * 0.06, page.height() * 0.04, -page.width() * 0.06,
                                          -page.height() * 0.04),
                            r, record, cal, lang);
    }
    const QByteArray bytes = buffer.data();
    // The target path is touched only now, when the whole document exists in memory.
    files::writeFileAtomically(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace elvano::evaluation
