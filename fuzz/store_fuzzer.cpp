// A libFuzzer target over the read and write paths of a card database on damaged files.
//
// Each input is a folder of files (fuzz_input.h: the four files of "F.MUS", a journal, a
// claim, a safety copy, any other file or folder) and a script of commands. In a fresh
// folder the target writes the files, opens the database as the window does (its lock,
// which settles a journal), and runs the script's commands through the functions the window
// and the command line call: reading, listing, searching and marking cards, a new card, an
// edit, a deletion with a safety copy, a restore, the bulk deletion and the copy of the
// marked cards, exporting, and the command line's check, info, repair and import. Without a
// script every command runs once.
//
// The program's own errors (IoError, DatabaseBusy, ImportError and the other notices, all
// std::runtime_error) are the expected outcome on damaged files. Findings: a crash, a
// sanitizer report, an exception of the C++ library (std::bad_alloc, std::length_error,
// std::filesystem_error, ...), a single allocation far beyond the size of the files, and a
// file written past kMostFileBytes. How to build and run: fuzz/README.md.
#include <dirent.h>
#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cardfile/card_file.h"
#include "cards/card_save.h"
#include "export/export_writer.h"
#include "fuzz_input.h"
#include "lists/list_fill.h"
#include "maintenance/card_maintenance.h"
#include "print/card_printouts.h"
#include "scan/scan.h"
#include "scan/whole_card_search.h"
#include "search/marked_set.h"
#include "search/marking.h"
#include "store/card_database.h"
#include "store/store_change.h"
#include "tools/card_import.h"
#include "tools/database_check.h"
#include "tools/database_repair.h"
#include "tools/utf8_export.h"

namespace musik::fuzz {
namespace {

// A file of the folder larger than this after a command was written far past its records.
constexpr int64_t kMostFileBytes = int64_t{64} << 20;
// A single allocation larger than this, plus kAllocationsPerFileByte per byte of the input's
// files, is far beyond what the files can need.
constexpr std::size_t kMostFixedAllocation = std::size_t{16} << 20;
constexpr std::size_t kAllocationsPerFileByte = 64;

constexpr uint8_t kCommandCount = 21;
constexpr int kMostCommands = 24;

// The commands left out (MUSIK_FUZZ_SKIP="13,9"), to look past a finding not mended yet.
bool g_skipped[kCommandCount] = {};
std::string g_folder;           // the folder the files are written into
int g_home = -1;                // the folder the fuzzer was started in
std::size_t g_most_allocation;  // 0 outside a run
int64_t g_allocation_reported = 0;

void OnMalloc(const volatile void*, std::size_t size) {
  if (g_most_allocation == 0 || size <= g_most_allocation || g_allocation_reported++ > 0) return;
  std::fprintf(stderr, "==FINDING== allocation of %zu bytes, beyond the files' sizes (limit %zu)\n", size,
               g_most_allocation);
  __sanitizer_print_stack_trace();
  std::abort();
}
void OnFree(const volatile void*) {}

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "==FINDING== %s\n", what.c_str());
  __sanitizer_print_stack_trace();
  std::abort();
}

void EmptyFolder() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(g_folder, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(entry.path(), ec);
  }
}

void CheckFileSizes(const char* command) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return;
  while (const dirent* e = ::readdir(dir)) {
    struct stat st {};
    if (::stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMostFileBytes) {
      const std::string what = std::string(command) + " left " + e->d_name + " with " +
                               std::to_string(st.st_size) + " bytes";
      ::closedir(dir);
      Finding(what);
    }
  }
  ::closedir(dir);
}

// The script's bytes as the commands' arguments; zeros once it is used up.
class Script {
 public:
  explicit Script(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool done() const { return next_ >= bytes_.size(); }
  uint8_t Byte() { return next_ < bytes_.size() ? bytes_[next_++] : 0; }
  uint32_t Number() {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(Byte()) << (8 * i);
    return n;
  }
  // A text of up to `most` bytes (up to 255: one length byte, else two).
  std::string Text(std::size_t most) {
    std::size_t length = Byte();
    if (most > 255) length |= static_cast<std::size_t>(Byte()) << 8;
    length %= most + 1;
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += static_cast<char>(Byte());
    return s;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  std::size_t next_ = 0;
};

// The program's state and the commands on it.
class Session {
 public:
  explicit Session(Script& script) : in_(script), db_(DatabasePathsFor(kDatabase)) {}

  // The window's commands need the database open; when it cannot be opened they do not run.
  bool Open() {
    if (file_) return true;
    auto file = std::make_unique<CardFile>();
    Guard([&] {
      file->Open(kDatabase);
      file_ = std::move(file);
    });
    return file_ != nullptr;
  }
  // The command line's commands run on a database the window does not hold.
  void Close() { file_.reset(); }

  void Run(uint8_t command) {
    if (g_skipped[command % kCommandCount]) return;
    switch (command % kCommandCount) {
      case 0: return Window([&] {
        const int32_t p = Position();
        ReadCardAt(db_, p);
        ReadStoredCardAt(db_, p);
      });
      case 1: return Window([&] {
        const int layout = 1 + in_.Byte() % 3;
        ListAllCards(db_, layout);
        ListOfOneValue(db_, layout, static_cast<CardField>(in_.Byte() % kCardFieldCount), in_.Text(8));
      });
      case 2: return Window([&] {
        const SearchedText which = static_cast<SearchedText>(in_.Byte() % 8);
        const SearchTerms terms = Terms();
        FindNextFieldMatch(db_, LastIndex(), Position(), which, terms);
      });
      case 3: return Window([&] {
        const std::string term = in_.Text(8);
        CompareHeldWholeCardSearch(Position(), term);
        FindNextTrackListMatch(db_, LastIndex(), Position(), term);
      });
      case 4: return Window([&] {
        const SearchedText which = static_cast<SearchedText>(in_.Byte() % 8);
        const SearchTerms terms = Terms();
        MarkByField(db_, LastIndex(), which, terms);
      });
      case 5: return Window([&] { MarkByTrackList(db_, LastIndex(), in_.Text(8)); });
      case 6: return Window([&] { SetAllMarks(db_, LastIndex(), static_cast<MarkChange>(in_.Byte() % 3)); });
      case 7: return Window([&] {
        const bool forward = (in_.Byte() & 1) != 0;
        FindMarkedCard(db_, LastIndex(), Position(), forward);
        CountMarkedCards(db_, LastIndex());
      });
      case 8: return Window([&] {
        const int32_t p = Position();
        SetCardMark(db_, p, (in_.Byte() & 1) != 0 ? kMarked : kNotMarked);
        StoredMark(db_, p);
      });
      case 9: return Window([&] { StoreNewCard(db_, Fields(), Tracks()); });
      case 10: return Window([&] {
        const int32_t p = Position();
        const bool with_tracks = (in_.Byte() & 1) != 0;
        StoreEditedCard(db_, p, Fields(), with_tracks ? std::optional(Tracks()) : std::nullopt);
      });
      case 11: return Window([&] { DeleteCardAt(db_, Position(), (in_.Byte() & 1) == 0); });
      case 12: return Window([&] {
        if (SafetyCopyPresent()) RestoreSafetyCopy(db_);
      });
      case 13: return Window([&] { DeleteMarkedCards(db_); });
      case 14: return Window([&] { CopyMarkedCards(db_, Target()); });
      case 15: return Window([&] {
        const int32_t p = Position();
        ExportCardTo(db_, p, Target());
      });
      case 16: return CommandLine([&] {
        ExportFormat format;
        format.separator = kExportSeparators[in_.Byte() % 3];
        format.quoted = (in_.Byte() & 1) != 0;
        if ((in_.Byte() & 1) != 0) {
          ExportDatabaseAsUtf8(db_, "out.txt", format);
        } else {
          ExportDatabase(db_, "out.txt", format);
        }
      });
      case 17: return CommandLine([&] {
        for (const DatabaseProblem& problem : DiagnoseDatabase(db_).problems) ProblemLine(problem);
        ReadDatabaseInfo(db_);
      });
      case 18: return CommandLine([&] { RepairDatabase(db_); });
      case 19: return CommandLine([&] {
        const std::string text = in_.Text(4096);
        const ImportReading reading = ParseImport(text);
        FindDuplicates(db_, reading.cards);
        ImportCards(db_, reading.cards);
      });
      case 20: return Close();  // the next window command opens it again
    }
  }

 private:
  // The program's own errors end a command; everything else goes on to the fuzzer as a finding.
  static void Guard(const std::function<void()>& command) {
    try {
      command();
    } catch (const std::system_error&) {
      throw;
    } catch (const std::range_error&) {
      throw;
    } catch (const std::overflow_error&) {
      throw;
    } catch (const std::underflow_error&) {
      throw;
    } catch (const std::runtime_error&) {
    } catch (const Cancelled&) {
    }
  }
  void Window(const std::function<void()>& command) {
    if (Open()) Guard(command);
  }
  void CommandLine(const std::function<void()>& command) {
    Close();
    Guard(command);
  }

  // The whole-card search the window holds from hit to hit gives the hits from `from` on,
  // and ends with the error, of the search made anew for each step; a difference is a finding.
  void CompareHeldWholeCardSearch(int32_t from, const std::string& term) {
    const int32_t last = LastIndex();
    const auto hits = [&](const std::function<std::optional<int32_t>(int32_t)>& find_next) {
      std::vector<int32_t> found;
      std::string error;
      try {
        for (auto p = find_next(from); p && found.size() < 64; p = find_next(*p + 1)) found.push_back(*p);
      } catch (const std::runtime_error& e) {
        error = e.what();
      }
      return std::pair(found, error);
    };
    const auto each_step = hits([&](int32_t p) { return FindNextWholeCardMatch(db_, last, p, term); });
    std::unique_ptr<WholeCardSearch> held;
    const auto kept = hits([&](int32_t p) {
      if (!held) held = std::make_unique<WholeCardSearch>(db_, last, term);
      return held->FindNext(p);
    });
    if (kept != each_step) Finding("the held whole-card search differs from the search made for each step");
  }

  // LastIndex as the window reads it before a walk (IoError when the .TAG cannot be read).
  int32_t LastIndex() { return ReadLastIndex(db_); }
  // A position the window can be at: 0..LastIndex (0 when the .TAG cannot be read).
  int32_t Position() {
    int64_t last = 0;
    try {
      last = ReadLastIndex(db_);
    } catch (const std::runtime_error&) {
    }
    const uint32_t n = in_.Number();
    return last < 0 ? 0 : static_cast<int32_t>(n % (static_cast<uint64_t>(last) + 1));
  }
  // The database a copy or an export writes: another one, the open one under its own name or
  // under "F.mus" (which shares its index), or "Y.MUS", which the input may make a link.
  CardDatabase Target() {
    static const char* const kTargets[] = {"G.MUS", "F.MUS", "F.mus", "Y.MUS"};
    return DatabasePathsFor(kTargets[in_.Byte() % 4]);
  }
  SearchTerms Terms() {
    SearchTerms terms;
    terms.term1 = in_.Text(8);
    terms.link = (in_.Byte() & 1) != 0 ? "ODER" : "UND";
    terms.term2 = in_.Text(8);
    return terms;
  }
  std::array<std::string, kCardFieldCount> Fields() {
    std::array<std::string, kCardFieldCount> fields;
    for (std::string& field : fields) field = in_.Text(60);
    return fields;
  }
  TrackListRecord Tracks() {
    TrackListRecord tracks;
    tracks.row_count = static_cast<int16_t>(in_.Byte() % 4);
    for (int r = 1; r <= tracks.row_count; ++r) tracks.row(r) = Track{in_.Text(30), in_.Text(30), in_.Text(6)};
    return tracks;
  }

  Script& in_;
  CardDatabase db_;
  std::unique_ptr<CardFile> file_;
};

}  // namespace
}  // namespace musik::fuzz

// An allocation far beyond any file of an input is refused and reported before the memory is
// taken (the hook above sees it only afterwards, with its shadow memory already spent).
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace musik::fuzz;
  g_folder = MakeFolder();
  if (g_folder.empty()) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  if (const char* skip = std::getenv("MUSIK_FUZZ_SKIP")) {
    for (char* end = nullptr;; skip = end + 1) {
      const long command = std::strtol(skip, &end, 10);
      if (end == skip) break;
      if (command >= 0 && command < kCommandCount) g_skipped[command] = true;
      if (*end != ',') break;
    }
  }
  g_home = ::open(".", O_RDONLY | O_DIRECTORY);
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  // A write past kMostFileBytes stops the run with SIGXFSZ, which the fuzzer reports with
  // the stack of the write.
  const rlimit most{static_cast<rlim_t>(kMostFileBytes), static_cast<rlim_t>(kMostFileBytes)};
  ::setrlimit(RLIMIT_FSIZE, &most);
  std::atexit([] {
    EmptyFolder();
    ::rmdir(g_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace musik::fuzz;
  EmptyFolder();
  if (::chdir(g_folder.c_str()) != 0) return 0;
  const WrittenPieces written = WritePieces(SplitInput(data, size), g_folder);
  g_most_allocation = kMostFixedAllocation + kAllocationsPerFileByte * written.file_bytes;
  g_allocation_reported = 0;
  {
    Script script(written.script);
    Session session(script);
    if (written.script.empty()) {
      for (uint8_t c = 0; c < kCommandCount; ++c) {
        session.Run(c);
        CheckFileSizes(("command " + std::to_string(c)).c_str());
      }
    } else {
      for (int k = 0; k < kMostCommands && !script.done(); ++k) {
        const uint8_t command = script.Byte();
        session.Run(command);
        CheckFileSizes(("command " + std::to_string(command % kCommandCount)).c_str());
      }
    }
  }
  // The scans keep their mappings for the next command; the next input's files are new.
  musik::CardFile::LetGoOfMappings();
  g_most_allocation = 0;
  if (::fchdir(g_home) != 0) std::abort();
  return 0;
}
