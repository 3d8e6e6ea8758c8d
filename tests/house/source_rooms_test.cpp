// Tests of the source tree's shape: the rooms of src/ include each other without a circle,
// nothing below the top includes app/, and no file grows past the house's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace musik::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = MUSIK_SOURCE_DIR;

struct SourceFile {
  std::string name;                   // relative to src/, e.g. "search/marking.cpp"
  std::vector<std::string> includes;  // the quoted includes that name a file of src/
  int lines = 0;
};

std::vector<SourceFile> SourceFiles() {
  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::vector<SourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    SourceFile file{fs::relative(entry.path(), kSource).generic_string(), {}, 0};
    std::ifstream in(entry.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      ++file.lines;
      if (std::regex_search(line, m, include) && fs::exists(kSource / m[1].str())) file.includes.push_back(m[1]);
    }
    files.push_back(std::move(file));
  }
  return files;
}

// The room of a file: its folder, and for a subsystem's window file ("_ui") the folder's
// windows, which are a layer above the folder's core.
std::string Room(const std::string& name) {
  const std::string folder = name.substr(0, name.find('/'));
  const std::string stem = name.substr(0, name.rfind('.'));
  const bool window = stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "_ui") == 0;
  return window && folder != "app" && folder != "window" ? folder + " (windows)" : folder;
}

TEST(SourceRoomsTest, NothingBelowTheTopIncludesApp) {
  const std::vector<SourceFile> files = SourceFiles();
  ASSERT_FALSE(files.empty());
  for (const SourceFile& file : files) {
    if (Room(file.name) == "app") continue;
    for (const std::string& included : file.includes) {
      EXPECT_NE(Room(included), "app") << file.name << " includes " << included;
    }
  }
}

TEST(SourceRoomsTest, RoomsIncludeEachOtherWithoutACircle) {
  std::map<std::string, std::set<std::string>> edges;
  for (const SourceFile& file : SourceFiles()) {
    for (const std::string& included : file.includes) {
      if (Room(included) != Room(file.name)) edges[Room(file.name)].insert(Room(included));
    }
  }
  // A depth-first walk; a room met again while it is on the path closes a circle.
  std::map<std::string, int> state;  // 1: on the path, 2: done
  std::vector<std::string> path;
  std::vector<std::string> circle;
  std::function<void(const std::string&)> visit = [&](const std::string& room) {
    state[room] = 1;
    path.push_back(room);
    for (const std::string& next : edges[room]) {
      if (!circle.empty()) break;
      if (state[next] == 1) {
        circle.assign(std::find(path.begin(), path.end(), next), path.end());
        circle.push_back(next);
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[room] = 2;
  };
  for (const auto& [room, to] : edges) {
    if (state[room] == 0 && circle.empty()) visit(room);
  }
  std::string shown;
  for (const std::string& room : circle) shown += (shown.empty() ? "" : " -> ") + room;
  EXPECT_TRUE(circle.empty()) << shown;
}

TEST(SourceRoomsTest, NoFileIsLongerThan500Lines) {
  for (const SourceFile& file : SourceFiles()) EXPECT_LE(file.lines, 500) << file.name;
}

}  // namespace
}  // namespace musik::testing
