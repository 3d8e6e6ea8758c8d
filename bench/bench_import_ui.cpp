// The import of 100,000 rows of the collection manager's CSV into a database of one card: the
// command's own code (what "musik import" runs after its start) against the window's
// "I&mportieren..." from the menu item to the first imported card shown, with the dialog's
// preview filled (goal: at most 1.5 times the command).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_window_ui.h"
#include "window/platform_ui.h"
#include "cardfile/card_file.h"
#include "store/card_database.h"
#include "tools/card_import.h"
#include "tools/import_command.h"
#include "tools/import_commands_ui.h"
#include "tools/import_dialog_ui.h"

namespace {

constexpr int kRows = 100000;

std::filesystem::path BenchDir() {
  const char* env = std::getenv("MUSIK_BENCH_DIR");
  std::filesystem::path dir = env != nullptr && *env != '\0' ? env : "/tmp/musik-bench";
  std::filesystem::create_directories(dir);
  return dir;
}

// The input: the collection manager's columns with three tracks per row, made once.
std::string Input() {
  const std::string path = (BenchDir() / "import-100000.csv").string();
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "Album,Medium,Artist,Label,Year,Genre,Tracks,Rating,Purchase Price,Comments\n";
  for (int i = 0; i < kRows; ++i) {
    out << "Album Nr. " << i << ",Compact Disc,K\xC3\xBCnstler " << i % 997 << ",Label " << i % 31 << ','
        << 1950 + i % 70 << ",Jazz,\"Eins:Solist:3:05|Zwei:Solist:4:10|Drei::5:00\"," << i % 6 << ",\"12,99\","
        << (i % 3 == 0 ? "Erstpressung" : "") << '\n';
  }
  return path;
}

// A fresh database of one card at `mus`.
musik::CardDatabase FreshTarget(const std::string& mus) {
  const musik::CardDatabase db = musik::DatabasePathsFor(mus);
  for (const std::string& p : {db.mus, db.idx, db.tag, db.dat}) std::filesystem::remove(p);
  musik::ImportedCard one;
  one.card[musik::CardField::Titel] = "Aaa";
  musik::ImportCards(db, {one});
  return db;
}

void BM_ImportCommand(benchmark::State& state) {
  const std::string input = Input();
  const std::string mus = (BenchDir() / "import-befehl.MUS").string();
  for (auto _ : state) {
    state.PauseTiming();
    const musik::CardDatabase db = FreshTarget(mus);
    state.ResumeTiming();
    const auto quiet = [](const std::string&) {};
    musik::RunImport({.input = input, .db = db, .columns = std::nullopt}, {.print = quiet, .warn = quiet, .fail = quiet});
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_ImportCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// A platform that chooses the input and presses "Importieren" in the dialog, after showing
// and painting it.
class ImportingPlatform : public Platform {
 public:
  explicit ImportingPlatform(std::string input) : input_(std::move(input)) {}
  void ShowNotice(QWidget*, const QString& text) override { notice = text; }
  bool AskQuestion(QWidget*, const QString&) override { return false; }
  void ShowError(QWidget*, const QString& message) override { error = message; }
  std::optional<QString> GetSaveFileName(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> GetOpenFileName(QWidget*, const QString&) override {
    return QString::fromStdString(input_);
  }
  int RunModal(QDialog& dialog) override {
    dialog.show();
    dialog.repaint();
    QApplication::processEvents();
    if (auto* import = dynamic_cast<ImportDialog*>(&dialog)) import->OKBtn->click();
    dialog.hide();
    return dialog.result();
  }
  void SetBusyCursor(bool) override {}
  void ShowHelp(QWidget*, const QString&, int) override {}

  QString notice;
  QString error;

 private:
  std::string input_;
};

void BM_ImportWindow(benchmark::State& state) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "bench_import_ui";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  const std::string input = Input();
  const std::string mus = (BenchDir() / "import-fenster.MUS").string();
  ImportingPlatform platform(input);
  TForm1 form(platform);
  for (auto _ : state) {
    state.PauseTiming();
    form.card_file().Close();
    FreshTarget(mus);
    form.SetDatabasePaths(mus);
    form.EnableDatabaseCommands();
    state.ResumeTiming();
    form.Run([&] { form.importing().Importieren1Click(); });
  }
  if (!platform.error.isEmpty()) state.SkipWithError(platform.error.toStdString().c_str());
  state.SetLabel(platform.notice.toStdString());
  form.card_file().Close();
}
BENCHMARK(BM_ImportWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
