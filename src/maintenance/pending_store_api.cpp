/*
 * Two databases count as the same when their .mus or their .idx paths resolve alike.
 */
#include "maintenance/pending_store_api.h"
#include <filesystem>
namespace musik {
bool SameDatabase(const CardDatabase& a, const CardDatabase& b) {
  namespace fs = std::filesystem;
  return fs::weakly_canonical(a.mus) == fs::weakly_canonical(b.mus) ||
         fs::weakly_canonical(a.idx) == fs::weakly_canonical(b.idx);
}
}
