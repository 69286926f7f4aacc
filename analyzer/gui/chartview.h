// A chart of the "Charts" window drawn with Qt Charts: the one translation
// of a ChartModel (analyzer/core/chartdata.h) into a QChart, and its
// rendering into an image or a file, shared by the window and
// `dravix --chart`.
#pragma once

#include <QImage>
#include <QSize>
#include <filesystem>
#include <string>

#include "analyzer/core/chartdata.h"

QT_BEGIN_NAMESPACE
class QChart;
class QPainter;
class QRectF;
QT_END_NAMESPACE

namespace analyzer {

// The size a chart is rendered at when none is given.
inline constexpr QSize kChartImageSize{960, 600};

// A new chart of the model, owned by the caller: the series in the model's
// order, each attached to the one x and the one y axis (QValueAxis) with
// the model's ranges and titles. Bars are a QBarSeries of one QBarSet
// whose value i is the bar at x = i (0 where the model has no bar), so that
// they stand at their values on the same x axis as the lines; a band is a
// QAreaSeries between two QLineSeries. dark: drawn in Qt Charts' dark theme,
// for a window of a dark palette; images and prints stay light.
QChart* MakeChart(const ChartModel& model, bool dark = false);

// A chart of the model drawn at size into an image (needs a QApplication;
// works on the offscreen platform).
QImage RenderChart(const ChartModel& model, QSize size = kChartImageSize);

// A chart of the model laid out at size and drawn into target of the
// painter's device (a printed page), scaled to fill it.
void PaintChart(const ChartModel& model, QPainter& painter, const QRectF& target,
                QSize size = kChartImageSize);

// Writes a chart of the model at size to path, replacing the file whole:
// SVG when the path ends in ".svg" (any case), PNG otherwise. False, with
// *error saying why, when the file cannot be written.
bool SaveChart(const ChartModel& model, const std::filesystem::path& path,
               QSize size = kChartImageSize, std::string* error = nullptr);

}  // namespace analyzer
