// The lists on a collection of 200,000 cards with the files in the page cache (each benchmark
// runs once before it is timed): the list of all cards (also at the other card counts of
// CardCounts, the argument), a list of one value that finds nothing, and the memory of the
// list's rows; then the whole command "Li&ste aller Karten..."
// in the real main window up to the moment the dialog shows (and until it is painted), and
// one key with its repaint in the shown list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTableView>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/main_window_ui.h"
#include "window/platform_ui.h"
#include "collection.h"
#include "floor.h"
#include "lists/list_commands_ui.h"
#include "lists/list_dialog_ui.h"
#include "lists/list_fill.h"
#include "store/store_change.h"

namespace {

// The resident memory of the process in bytes (Linux).
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0;
}

const musik::CardDatabase& Collection(int cards = 200000) { return musik::bench::SharedCollection(cards); }

void BM_ListAllCards(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  std::size_t rows = musik::ListAllCards(db, 1).size();
  for (auto _ : state) {
    musik::ListRows list = musik::ListAllCards(db, 1);
    rows = list.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ListAllCards)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int cards : musik::bench::CardCounts()) b->Arg(cards);
    })
    ->Unit(benchmark::kMillisecond);

void BM_ListOfOneValueNoHit(benchmark::State& state) {
  const auto& db = Collection();
  if (musik::ListOfOneValue(db, 1, musik::CardField::Herausgeber, "zzzqqq").size() != 1) {
    state.SkipWithError("the list found a card");
    return;
  }
  for (auto _ : state) {
    musik::ListRows list = musik::ListOfOneValue(db, 1, musik::CardField::Herausgeber, "zzzqqq");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ListOfOneValueNoHit)->Unit(benchmark::kMillisecond);

// The heap bytes of the rows of all cards, for each layout, and what the process grew by.
void BM_ListMemory(benchmark::State& state) {
  const auto& db = Collection();
  const int layout = static_cast<int>(state.range(0));
  double bytes = 0;
  double grown = 0;
  for (auto _ : state) {
    const double before = ResidentBytes();
    auto list = std::make_unique<musik::ListRows>(musik::ListAllCards(db, layout));
    grown = ResidentBytes() - before;
    bytes = static_cast<double>(list->MemoryBytes());
    benchmark::DoNotOptimize(list);
  }
  state.counters["row_MB"] = bytes / 1e6;
  state.counters["rss_grown_MB"] = grown / 1e6;
}
BENCHMARK(BM_ListMemory)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// A platform whose dialogs close at once, as "Fertig" would; with `paint`, a dialog is first
// shown and painted (on the offscreen platform).
class ClosingPlatform : public Platform {
 public:
  explicit ClosingPlatform(bool paint) : paint_(paint) {}
  void ShowNotice(QWidget*, const QString&) override {}
  bool AskQuestion(QWidget*, const QString&) override { return false; }
  void ShowError(QWidget*, const QString& message) override { error = message; }
  std::optional<QString> GetSaveFileName(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> GetOpenFileName(QWidget*, const QString&) override { return std::nullopt; }
  int RunModal(QDialog& dialog) override {
    if (paint_) {
      dialog.show();
      dialog.repaint();
      QApplication::processEvents();
      dialog.hide();
    }
    return QDialog::Rejected;
  }
  void SetBusyCursor(bool) override {}
  void ShowHelp(QWidget*, const QString&, int) override {}

 QString error;  // the error box of the last failing command

 private:
  bool paint_;
};

// Opens the collection in the main window and fills its list once; false (with the reason
// given to the benchmark) when that fails, for example while another program holds the
// collection's lock.
bool OpenAndList(benchmark::State& state, TForm1& form, ClosingPlatform& platform) {
  try {
    form.SetDatabasePaths(Collection().mus);
  } catch (const musik::DatabaseBusy&) {
    state.SkipWithError("the collection is locked by another program");
    return false;
  }
  form.EnableDatabaseCommands();
  form.Run([&] { form.lists().ListeallerKarten1Click(); });
  if (!platform.error.isEmpty()) {
    state.SkipWithError(platform.error.toStdString().c_str());
    return false;
  }
  return true;
}

// The windows run on Qt's offscreen platform unless another one is named.
void EnsureApplication() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "bench_lists";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

// From the menu item to the filled list grid of the dialog (the model of the view reset
// with 200,000 rows, the first card row current); with the argument 1 also until the dialog
// is shown and painted.
void BM_ListeallerKartenCommand(benchmark::State& state) {
  EnsureApplication();
  ClosingPlatform platform(state.range(0) == 1);
  TForm1 form(platform);
  if (!OpenAndList(state, form, platform)) return;
  for (auto _ : state) form.lists().ListeallerKarten1Click();
  state.counters["rows"] = static_cast<double>(form.lists().BtnBottomDlg5()->RowCount());
}
BENCHMARK(BM_ListeallerKartenCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One key in the shown list of 200,000 cards with the repaint it causes, alternating Page
// Down and Ctrl+End with Ctrl+Home: what scrolling through the grid costs per step.
void BM_ListKeyAndRepaint(benchmark::State& state) {
  EnsureApplication();
  ClosingPlatform platform(false);
  TForm1 form(platform);
  if (!OpenAndList(state, form, platform)) return;
  TBtnBottomDlg5& list = *form.lists().BtnBottomDlg5();
  list.show();
  list.StringGrid1->setFocus();
  QApplication::processEvents();
  const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(list.StringGrid1, &event);
    list.StringGrid1->viewport()->repaint();
  };
  int step = 0;
  for (auto _ : state) {
    switch (step++ % 4) {
      case 0: press(Qt::Key_PageDown, Qt::NoModifier); break;
      case 1: press(Qt::Key_End, Qt::ControlModifier); break;
      case 2: press(Qt::Key_PageUp, Qt::NoModifier); break;
      default: press(Qt::Key_Home, Qt::ControlModifier); break;
    }
  }
  list.hide();
}
BENCHMARK(BM_ListKeyAndRepaint)->Unit(benchmark::kMillisecond);

// The floor at each card count: the index and the cards read once front to back and summed
// in place (floor.h). Reading only the cache lines of the listed fields is slower than reading
// every byte, so all of them are the floor.
const bool kFloorRegistered = musik::bench::RegisterFloorAtCardCounts(musik::bench::FloorBytes::kCards);

}  // namespace
