/*
 * Turns a ChartModel into a QChart and draws that chart to an image, a painter or a file.
 * MakeChart builds the two axes first, then converts the model's series one after another and
 * attaches them to both axes. RenderChart, PaintChart and the SVG branch of SaveChart go through
 * SceneChart, which lays a light-themed chart out in a scene of its own, so no window has to be
 * shown. SaveChart encodes into memory and touches the file only once the bytes are complete.
 */
#include "analyzer/gui/chartview.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QSvgGenerator>
#include <QValueAxis>
#include <cmath>

#include "common/textfile.h"

namespace analyzer {
namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Pairs x[i] with y[i] and stops at the shorter list, so values without a partner are left out.
QList<QPointF> Points(const std::vector<double>& x, const std::vector<double>& y) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(x.size()));
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        points.append(QPointF(x[i], y[i]));
    return points;
}

// Without labels the axis has numeric ticks counted from the model's anchor; with labels it shows
// only those, each at its value.
QValueAxis* MakeAxis(const ChartAxis& model,
                     const std::vector<std::pair<double, std::string>>& labels = {}) {
    if (!labels.empty()) {
        // Each label stands at its value; QCategoryAxis names the end of a
        // range, so a range ends at every label.
        auto* axis = new QCategoryAxis;
        axis->setTitleText(Text(model.title));
        axis->setRange(model.min, model.max);
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (const auto& [value, label] : labels)
            axis->append(Text(label), value);
        return axis;
    }
    auto* axis = new QValueAxis;
    axis->setTitleText(Text(model.title));
    axis->setRange(model.min, model.max);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(model.anchor);
    // Dynamic ticks need an interval above 0, so a tick of 0 or less becomes 1.
    axis->setTickInterval(model.tick > 0 ? model.tick : 1);
    // Steps of 1 or more are labelled as whole numbers; a step of 0.25 needs the decimals, or
    // neighbouring ticks would show the same label.
    axis->setLabelFormat(model.tick >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    return axis;
}

// Bars of several values each: one filled outline of steps, each bar from
// x[i] - 0.5 to x[i] + width - 0.5, drawn as the one-value bars are.
QAbstractSeries* MakeWideBars(const ChartSeries& s) {
    auto* area = new QAreaSeries;
    // Both lines are children of the area, so they are deleted with it.
    auto* lower = new QLineSeries(area);
    auto* upper = new QLineSeries(area);
    QList<QPointF> steps;
    for (size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
        // A bar of width 5 at x = 10 runs from 9.5 to 14.5, so the next one, at x = 15, begins
        // where it ends.
        const double left = s.x[i] - 0.5;
        const double right = left + s.width;
        steps << QPointF(left, 0) << QPointF(left, s.y[i]) << QPointF(right, s.y[i])
              << QPointF(right, 0);
    }
    upper->replace(steps);
    // The lower edge is a straight line along 0 from the first bar's left to the last bar's right.
    // Without bars there is no front() or back() to read, and both lines stay empty.
    if (!steps.isEmpty())
        lower->replace(QList<QPointF>{QPointF(steps.front().x(), 0), QPointF(steps.back().x(), 0)});
    area->setLowerSeries(lower);
    area->setUpperSeries(upper);
    area->setName(Text(s.name));
    const QColor fill(32, 159, 223);
    area->setBrush(fill);
    area->setPen(QPen(fill.darker(130), 1));
    return area;
}

// A series of the model as a Qt series, parented to nothing yet.
QAbstractSeries* MakeSeries(const ChartSeries& s) {
    switch (s.kind) {
        case ChartSeries::Kind::Bars: {
            if (s.width > 1) return MakeWideBars(s);
            // Value i of the set is the bar at x = i.
            double last = 0;
            // The highest x sets the length of the set: bars at 1 and 3 give four heights, with 0
            // at 0 and 2. No x may be negative and y must be as long as x, since both are used as
            // indexes below.
            for (double x : s.x)
                last = std::max(last, x);
            QList<qreal> heights(static_cast<qsizetype>(std::lround(last)) + 1, 0.0);
            for (size_t i = 0; i < s.x.size(); ++i)
                heights[static_cast<qsizetype>(std::lround(s.x[i]))] = s.y[i];
            auto* set = new QBarSet(Text(s.name));
            set->append(heights);
            auto* bars = new QBarSeries;
            bars->setBarWidth(0.8);
            bars->append(set);
            return bars;
        }
        case ChartSeries::Kind::Band: {
            auto* area = new QAreaSeries;
            auto* lower = new QLineSeries(area);
            auto* upper = new QLineSeries(area);
            // For a band, y holds the lower edge and upper the upper edge, over the same x.
            lower->replace(Points(s.x, s.y));
            upper->replace(Points(s.x, s.upper));
            area->setLowerSeries(lower);
            area->setUpperSeries(upper);
            area->setName(Text(s.name));
            // The alpha of 70 lets grid lines and series behind the band show through.
            QColor fill(255, 170, 0, 70);
            area->setBrush(fill);
            area->setPen(QPen(fill.darker(), 1, Qt::DashLine));
            return area;
        }
        case ChartSeries::Kind::Line:
            break;
    }
    auto* line = new QLineSeries;
    line->setName(Text(s.name));
    line->replace(Points(s.x, s.y));
    return line;
}

// The chart laid out at size in a scene of its own.
struct SceneChart {
    QGraphicsScene scene;
    SceneChart(const ChartModel& model, QSize size) {
        QChart* chart = MakeChart(model);
        scene.addItem(chart);  // the scene owns it
        chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
        // A layout is normally worked out when its event is delivered; activating it here places
        // the plot area and legend before the scene is rendered.
        if (chart->layout()) chart->layout()->activate();
        scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    }
    void Render(QPainter& painter, QSize size) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF rect(QPointF(0, 0), QSizeF(size));
        // Source and target are the same rectangle, so the chart is drawn at the scale it was laid
        // out in.
        scene.render(&painter, rect, rect);
    }
};

// Takes "a.SVG" as well as "a.svg", but not "a.svgz" or a name without an extension.
bool EndsWithSvg(const std::filesystem::path& path) {
    return path.extension().string().size() == 4 &&
           QString::fromStdString(path.extension().string())
                   .compare(QStringLiteral(".svg"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QChart* MakeChart(const ChartModel& model, bool dark) {
    auto* chart = new QChart;
    // The theme first: it colours the series as they are added, and the
    // fills chosen below hold over it.
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setTitle(Text(model.title));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QValueAxis* x = MakeAxis(model.x, model.xLabels);
    QValueAxis* y = MakeAxis(model.y);
    // The chart takes ownership of the axes here, and they must belong to it before a series is
    // attached to them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const ChartSeries& s : model.series) {
        QAbstractSeries* series = MakeSeries(s);
        // A series can be attached to an axis only once it is in the chart, so this comes before
        // attachAxis.
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // Attaching a bar series may widen an axis to its own domain: the
    // model's ranges hold.
    x->setRange(model.x.min, model.x.max);
    y->setRange(model.y.min, model.y.max);
    return chart;
}

QImage RenderChart(const ChartModel& model, QSize size) {
    SceneChart chart(model, size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before anything is drawn over it.
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Render(painter, size);
    painter.end();
    return image;
}

// QGraphicsScene::render keeps the proportions by default: a chart of 960 by 600 drawn into a
// target of 1000 by 1000 takes 1000 by 625. The painter's state is saved and restored, so the
// caller's settings survive.
void PaintChart(const ChartModel& model, QPainter& painter, const QRectF& target, QSize size) {
    SceneChart chart(model, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    chart.scene.render(&painter, target, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.restore();
}

bool SaveChart(const ChartModel& model, const std::filesystem::path& path, QSize size,
               std::string* error) {
    // Encoding into a buffer first means that a failure to encode leaves an existing file at path
    // as it was.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (EndsWithSvg(path)) {
        SceneChart chart(model, size);
        QSvgGenerator svg;
        svg.setOutputDevice(&bytes);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(Text(model.title));
        QPainter painter(&svg);
        chart.Render(painter, size);
        // Ending the painter makes the generator write the rest of the SVG document, so it has to
        // happen before the bytes are read.
        painter.end();
    } else if (!RenderChart(model, size).save(&bytes, "PNG")) {
        if (error) *error = "the image could not be encoded";
        return false;
    }
    const QByteArray& data = bytes.data();
    return common::SaveFileAtomically(
        path, std::string_view(data.constData(), static_cast<size_t>(data.size())), error);
}

}  // namespace analyzer
