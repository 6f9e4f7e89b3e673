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

// The chart at `size` pixels of `dpi` per inch in `file`, whose extension (png, svg, pdf)
// names the format; an SVG or PDF document is titled `title`. Throws FileError naming the
// file when it cannot be written or has none of these extensions; then nothing is written.
//
// The chart is laid out at 96 pixels per inch on a surface of size * 96 / dpi, so that its
// texts keep their size in points and its lines their weight whatever the resolution: 85 mm
// at 300 dpi is a PNG of 1004 pixels that prints 85 mm wide with 9-point labels, and an SVG
// or PDF of exactly 85 mm.
void save_chart_file(const std::filesystem::path& file, QSize size, const QString& title,
                     const ChartDrawing& draw, int dpi = 96);

// The pixels of a length in millimetres or inches at `dpi`, rounded to the nearest.
int pixels_of_mm(double mm, int dpi);
int pixels_of_inches(double inches, int dpi);

// `csv` in `file` byte for byte. Throws FileError naming the file when it cannot be
// written.
void save_data_file(const std::filesystem::path& file, const std::string& csv);

// The chart at `size` pixels of `dpi` per inch on the clipboard, laid out as a saved one.
void copy_chart_image(QSize size, const ChartDrawing& draw, int dpi = 96);

}  // namespace lignara::ui
