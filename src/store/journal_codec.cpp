/*
 * Converts a change's undo notes to bytes and back, and supplies the sealing that lets a reader
 * detect damage. A sealed file is a magic, the content and a four-byte checksum over both.
 * EncodeJournal writes only the magic and content, so Seal must run last, before DecodeJournal
 * will accept the bytes. Decoding goes through OpenSealed, which checks the frame and hands back a
 * Reader placed just after the magic.
 */
#include "store/journal_codec.h"

#include <algorithm>

namespace musik::journal {
namespace {

// The journal: the undo notes, with a checksum so that a journal changed, cut short or emptied
// after it was written is recognised as damaged rather than undone wrongly.
constexpr std::array<uint8_t, 4> kJournalMagic = {'K', 'M', 'J', '1'};

uint32_t Checksum(std::span<const uint8_t> bytes) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

// The cast to unsigned keeps negative values intact: -1 becomes eight 0xFF bytes, which
// DecodeJournal casts back to -1.
void PutI64(std::vector<uint8_t>& out, int64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}
void PutBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  PutU32(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutString(std::vector<uint8_t>& out, const std::string& s) {
  PutBytes(out, std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

// The checksum is computed before PutU32 appends to the same vector, so it does not cover itself.
void Seal(std::vector<uint8_t>& bytes) { PutU32(bytes, Checksum(bytes)); }

uint64_t Reader::Number(int width) {
  // A failed read returns 0 and leaves the position alone. Since ok_ is never set back, later
  // reads fail too, and a caller may check ok() once at the end.
  if (!Have(static_cast<std::size_t>(width))) return 0;
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
  pos_ += static_cast<std::size_t>(width);
  return v;
}

std::vector<uint8_t> Reader::Bytes() {
  const auto n = static_cast<std::size_t>(Number(4));
  if (!Have(n)) return {};
  std::vector<uint8_t> v(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += n;
  return v;
}

std::string Reader::String() {
  const std::vector<uint8_t> v = Bytes();
  return std::string(v.begin(), v.end());
}

bool Reader::Have(std::size_t n) {
  // pos_ moves only after this check has passed, so the subtraction cannot wrap. Comparing pos_ +
  // n with the size could overflow for a huge n.
  if (bytes_.size() - pos_ < n) ok_ = false;
  return ok_;
}

std::optional<Reader> OpenSealed(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
  // The size test comes first because first() and last() below need at least four bytes to cut
  // off.
  if (bytes.size() < magic.size() + 4 || !std::equal(magic.begin(), magic.end(), bytes.begin())) return std::nullopt;
  const std::span<const uint8_t> body = bytes.first(bytes.size() - 4);
  Reader tail(bytes.last(4));
  if (tail.Number(4) != Checksum(body)) return std::nullopt;
  return Reader(body.subspan(magic.size()));
}

std::vector<uint8_t> EncodeJournal(const std::vector<StoreChange::Undo>& notes) {
  std::vector<uint8_t> out(kJournalMagic.begin(), kJournalMagic.end());
  PutU32(out, static_cast<uint32_t>(notes.size()));
  for (const StoreChange::Undo& u : notes) {
    out.push_back(static_cast<uint8_t>(u.kind));
    PutString(out, u.path);
    PutI64(out, u.value);
    PutBytes(out, u.bytes);
    PutString(out, u.backup);
  }
  return out;
}

std::optional<std::vector<StoreChange::Undo>> DecodeJournal(std::span<const uint8_t> bytes) {
  std::optional<Reader> sealed = OpenSealed(bytes, kJournalMagic);
  if (!sealed) return std::nullopt;
  Reader& in = *sealed;
  const std::size_t most = bytes.size();
  // The stored count is capped by the file's length before memory is taken for it. A note needs at
  // least 21 bytes (1 + 4 + 8 + 4 + 4), so the cap never drops a note from an intact journal.
  std::vector<StoreChange::Undo> notes(static_cast<std::size_t>(std::min<uint64_t>(in.Number(4), most)));
  for (StoreChange::Undo& u : notes) {
    const auto kind = static_cast<uint8_t>(in.Number(1));
    // Also catches content that ran out, because Number then returns 0.
    if (kind < 1 || kind > 4) return std::nullopt;
    u.kind = static_cast<StoreChange::Undo::Kind>(kind);
    u.path = in.String();
    u.value = static_cast<int64_t>(in.Number(8));
    u.bytes = in.Bytes();
    u.backup = in.String();
  }
  // Bytes left over after the last note count as damage, just like missing ones.
  if (!in.ok() || !in.at_end()) return std::nullopt;
  return notes;
}

}  // namespace musik::journal
