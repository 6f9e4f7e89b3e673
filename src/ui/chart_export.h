#pragma once
// A chart leaves the program as a file or through the clipboard: drawn anew at the size
// asked for, as PNG, SVG or PDF, with the series behind it as CSV.

#include <QSize>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

#include "view/canvas.h"

namespace lignara::ui {

// How a chart is drawn on a canvas of any size.
using ChartDrawing = std::function<void(Canvas&)>;

// The chart at `size` pixels (96 per inch) in `file`, whose extension (png, svg, pdf)
// names the format; an SVG or PDF document is titled `title`. Throws FileError naming the
// file when it cannot be written or has none of these extensions; then nothing is written.
void save_chart_file(const std::filesystem::path& file, QSize size, const QString& title,
                     const ChartDrawing& draw);

// `csv` in `file` byte for byte. Throws FileError naming the file when it cannot be
// written.
void save_data_file(const std::filesystem::path& file, const std::string& csv);

// The chart at `size` pixels on the clipboard.
void copy_chart_image(QSize size, const ChartDrawing& draw);

}  // namespace lignara::ui
