// The layers of docs/architecture.md, read off the sources: every quoted include of a file
// under src/ names a folder that its own folder may see, no files include each other in a
// circle, Qt stays in the window code and CLI11 in the command-line tools' sources. The
// build already refuses most upward includes (each layer sees only the headers below it);
// this test also names the file and line, and covers what a build cannot see, such as a
// header-only cycle.
//
// Which folder may see which is not written here: CMake writes the table from the link
// lists of src/ (include_rules.h, cmake/LignaraIncludeRules.cmake), so the check and the
// build read the same rules. What this file does hold is the order the design asks of
// those lists, so that a link added against it fails here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "include_rules.h"
#include "test_paths.h"

namespace lignara::test {
namespace {

namespace fs = std::filesystem;

// Which folders each folder of src/ may include (its own among them), which may use Qt and
// which CLI11.
struct LayerRules {
  std::map<std::string, std::set<std::string>> may_include;
  std::set<std::string> qt;
  std::set<std::string> cli11;
};

// The rules of this build, as CMake wrote them from the targets' links.
const LayerRules& build_rules() {
  static const LayerRules rules{generated::kMayInclude, generated::kQtFolders,
                                generated::kCli11Folders};
  return rules;
}

struct Include {
  std::string file;    // "io/text_reader.cpp"
  int line = 0;
  std::string target;  // "base/error.h", or "<QWidget>" for a system header
  bool quoted = true;
};

// The includes of one file's text, quoted and angled, with their lines.
std::vector<Include> includes_of(const std::string& file, const std::string& text) {
  std::vector<Include> found;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] != '#') continue;
    const auto word = line.find_first_not_of(" \t", first + 1);
    if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
    const auto open = line.find_first_of("\"<", word + 7);
    if (open == std::string::npos) continue;
    const char close_char = line[open] == '"' ? '"' : '>';
    const auto close = line.find(close_char, open + 1);
    if (close == std::string::npos) continue;
    Include inc{file, number, line.substr(open + 1, close - open - 1), line[open] == '"'};
    if (!inc.quoted) inc.target = "<" + inc.target + ">";
    found.push_back(inc);
  }
  return found;
}

std::string folder_of(const std::string& path) {
  return path.substr(0, path.find('/'));
}

bool is_header(const std::string& path) {
  return path.ends_with(".h");
}

// Every breach of the rules by the includes, one line of text each.
std::vector<std::string> breaches(const std::vector<Include>& includes, const LayerRules& rules) {
  std::vector<std::string> found;
  for (const Include& inc : includes) {
    const std::string where = "src/" + inc.file + ":" + std::to_string(inc.line) + ": ";
    const std::string from = folder_of(inc.file);
    if (inc.quoted) {
      const auto allowed = rules.may_include.find(from);
      const std::string to = folder_of(inc.target);
      if (inc.target.find('/') == std::string::npos) {
        found.push_back(where + "\"" + inc.target + "\" names no folder");
      } else if (allowed == rules.may_include.end()) {
        found.push_back(where + "the folder " + from + " has no row in the layer table");
      } else if (allowed->second.count(to) == 0) {
        found.push_back(where + from + " may not include " + inc.target);
      }
      continue;
    }
    const bool qt = inc.target.starts_with("<Q");
    if (qt && rules.qt.count(from) == 0) {
      found.push_back(where + from + " is built without Qt and may not include " + inc.target);
    }
    if (inc.target.starts_with("<CLI/") && (rules.cli11.count(from) == 0 || is_header(inc.file))) {
      found.push_back(where + "CLI11 belongs in the command-line tools' sources, not in " +
                      inc.file);
    }
  }
  return found;
}

// A header and its source are one unit ("ui/plot_view"): a header that includes another
// unit's header, whose source includes the first header back, ties the two together as
// much as two headers that include each other.
std::string unit_of(const std::string& path) {
  return path.substr(0, path.rfind('.'));
}

// A circle of units that include each other ("ui/a -> ui/b -> ui/a"), or an empty text.
std::string first_cycle(const std::vector<Include>& includes) {
  std::map<std::string, std::vector<std::string>> edges;
  for (const Include& inc : includes) {
    if (!inc.quoted || unit_of(inc.file) == unit_of(inc.target)) continue;
    edges[unit_of(inc.file)].push_back(unit_of(inc.target));
  }
  enum class Mark { none, open, done };
  std::map<std::string, Mark> mark;
  std::vector<std::string> path;
  std::string cycle;
  auto visit = [&](auto& self, const std::string& file) -> void {
    mark[file] = Mark::open;
    path.push_back(file);
    for (const std::string& next : edges[file]) {
      if (!cycle.empty()) return;
      if (mark[next] == Mark::open) {
        auto at = std::find(path.begin(), path.end(), next);
        for (; at != path.end(); ++at) cycle += *at + " -> ";
        cycle += next;
        return;
      }
      if (mark[next] == Mark::none) self(self, next);
    }
    path.pop_back();
    mark[file] = Mark::done;
  };
  for (const auto& [file, targets] : edges) {
    if (mark[file] == Mark::none) visit(visit, file);
    if (!cycle.empty()) break;
  }
  return cycle;
}

std::vector<Include> includes_under_src() {
  const fs::path src = LIGNARA_SOURCE_DIR;
  std::vector<Include> all;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    const std::string file = fs::relative(p, src).generic_string();
    // A folder this configuration does not build (the windows without Qt) is checked by
    // the build that has it, with the rules of that build.
    if (generated::kNotBuilt.count(folder_of(file)) != 0) continue;
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto found = includes_of(file, text.str());
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

std::string lines(const std::vector<std::string>& texts) {
  std::string joined;
  for (const auto& t : texts) joined += t + "\n";
  return joined;
}

TEST(IncludeRules, TheCheckNamesEachBreachWithFileAndLine) {
  const LayerRules rules{{{"base", {"base"}},
                          {"model", {"base", "model"}},
                          {"io", {"base", "model", "io"}},
                          {"cli", {"base", "model", "io", "cli"}},
                          {"ui", {"base", "model", "io", "ui"}}},
                         {"ui"},
                         {"cli"}};
  const auto model = includes_of("model/rara50.cpp",
                                 "#include \"model/rara50.h\"\n"
                                 "\n"
                                 "  #  include \"io/parameter_file.h\"  // upward\n"
                                 "#include <QString>\n"
                                 "#include \"base/error.h\"\n");
  const auto cli = includes_of("cli/run_options.h", "#include <CLI/CLI.hpp>\n#include \"ui/x.h\"\n");
  const auto others = includes_of("ui/plot.cpp",
                                  "#include <QWidget>\n#include <CLI/CLI.hpp>\n#include \"plot.h\"\n");
  const auto tools = includes_of("tools/main.cpp", "#include \"base/error.h\"\n");
  std::vector<Include> all = model;
  for (const auto* more : {&cli, &others, &tools}) all.insert(all.end(), more->begin(), more->end());
  EXPECT_THAT(
      breaches(all, rules),
      testing::ElementsAre(
          "src/model/rara50.cpp:3: model may not include io/parameter_file.h",
          "src/model/rara50.cpp:4: model is built without Qt and may not include <QString>",
          "src/cli/run_options.h:1: CLI11 belongs in the command-line tools' sources, not "
          "in cli/run_options.h",
          "src/cli/run_options.h:2: cli may not include ui/x.h",
          "src/ui/plot.cpp:2: CLI11 belongs in the command-line tools' sources, not in ui/plot.cpp",
          "src/ui/plot.cpp:3: \"plot.h\" names no folder",
          "src/tools/main.cpp:1: the folder tools has no row in the layer table"));
}

TEST(IncludeRules, TheCheckFindsACircle) {
  std::vector<Include> all;
  for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
           {"ui/a.h", "#include \"ui/b.h\"\n"},
           {"ui/b.h", "#include \"base/error.h\"\n#include \"ui/c.h\"\n"},
           {"ui/c.cpp", "#include \"ui/c.h\"\n#include \"ui/a.h\"\n"},
           {"ui/d.cpp", "#include \"ui/a.h\"\n"}}) {
    const auto found = includes_of(file, text);
    all.insert(all.end(), found.begin(), found.end());
  }
  EXPECT_EQ(first_cycle(all), "ui/a -> ui/b -> ui/c -> ui/a");
  all.pop_back();              // d.cpp's include is not part of it
  all.erase(all.begin() + 4);  // c.cpp no longer includes a.h
  EXPECT_EQ(first_cycle(all), "");
}

TEST(IncludeRules, EveryIncludeUnderSrcFollowsTheLayerTable) {
  const auto all = includes_under_src();
  // The sources were found and read: the yearly model includes its own header.
  ASSERT_THAT(all, testing::Contains(testing::Field(&Include::target, "model/rara50.h")));
  EXPECT_EQ(lines(breaches(all, build_rules())), "");
}

// The link lists of src/ keep the layers of docs/architecture.md in order: a folder sees
// only folders of lower layers (so no two folders see each other), Qt belongs to the
// windows and CLI11 to the command-line tools. The order is the design's; which folder
// sees which of the layers below it is the build's.
TEST(IncludeRules, TheBuildsLinksKeepTheLayersInOrder) {
  const std::map<std::string, int> layer = {{"base", 1}, {"view", 1},   {"model", 2}, {"io", 3},
                                            {"charts", 4}, {"run", 5},  {"fit", 6},   {"ui", 7},
                                            {"cli", 7},  {"app", 8}};
  const LayerRules& rules = build_rules();
  for (const auto& [folder, seen] : rules.may_include) {
    const auto rank = layer.find(folder);
    if (rank == layer.end()) {
      ADD_FAILURE() << folder << " has no place in the order of the layers";
      continue;
    }
    for (const std::string& other : seen) {
      const auto other_rank = layer.find(other);
      if (other == folder || other_rank == layer.end()) continue;
      EXPECT_LT(other_rank->second, rank->second) << folder << " links " << other
                                                  << ", which is not a layer below it";
    }
  }
  for (const std::string& folder : rules.qt) {
    EXPECT_TRUE(folder == "ui" || folder == "app") << folder << " links Qt";
  }
  for (const std::string& folder : rules.cli11) EXPECT_EQ(folder, "cli") << folder << " links CLI11";
}

TEST(IncludeRules, NoFilesUnderSrcIncludeEachOtherInACircle) {
  EXPECT_EQ(first_cycle(includes_under_src()), "");
}

}  // namespace
}  // namespace lignara::test
