#pragma once
// The cells every report of a fit shares (the table lignara-fit prints, its JSON, the
// window's fit panel): a parameter's value at its file's precision, p-values, the rows of
// a period's statistics and their JSON, so that the fit, its ensemble and its posterior
// print the same statistic the same way.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "fit/ensemble.h"
#include "fit/period_statistics.h"
#include "io/parameter_set.h"

namespace lignara {

// A parameter's value with the decimals its parameter file keeps.
std::string value_text(const SliderBinding& b, double v);
std::string number_or_na(const std::optional<double>& v, int decimals);
std::string p_cell(const std::optional<double>& p);

// The header and rows of the table of a period's statistics.
std::string table_header();
std::string period_row(std::string_view name, const PeriodStatistics& s);
std::string periods_table(const PeriodStatistics& calibration,
                          const std::optional<PeriodStatistics>& verification,
                          const PeriodStatistics& all);

nlohmann::json optional_json(const std::optional<double>& v);
nlohmann::json period_json(const PeriodStatistics& s);
nlohmann::json interval_json(const Interval& i);

}  // namespace lignara
