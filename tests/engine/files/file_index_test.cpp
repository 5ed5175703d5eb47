// The index line format: what is written reads back, and every malformed line is refused
// (or read) the same way on every platform.
#include "engine/files/file_index.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/core/console.h"

namespace fv {
namespace {

using namespace std::string_literals;
using platform::ConsoleCapture;
using platform::LogType;

// Copies the viewed names into owning strings in iteration order, so a comparison checks order as
// well as content.
std::vector<std::string> Names(const OrderedNameSet& set) { return {set.begin(), set.end()}; }

// Sample entry for the round-trip and save tests; each call builds a separate object with equal
// fields, so one call can serve as the expected value for another.
BundleFileInfoPtr MakeEntry(std::string name) {
  auto entry = std::make_shared<BundleFileInfo>(std::move(name));
  entry->SetContentHash("9f8e7d");
  entry->SetFileMd5("0CC175B9C0F1B6A831C399E269772661");
  entry->SetSize(5'000'000'000LL);  // past 32 bits
  // "z/last.prefab" goes in before "a/first.png" on purpose: a set that sorted its names would
  // change the written line and fail the test.
  entry->AssetNames().Add("z/last.prefab");
  entry->AssetNames().Add("a/first.png");
  entry->Dependences().Add("shared/common.x");
  return entry;
}

TEST(BundleFileInfoLine, RoundTripKeepsEveryWrittenField) {
  const BundleFileInfoPtr written = MakeEntry("ui/main.x");
  // ToCsv writes six tab-separated fields: name, hash, MD5, decimal size, asset names and
  // dependences, with ';' between names. It adds no line end; that comes from ToText.
  const std::string line = written->ToCsv();
  EXPECT_EQ(line, "ui/main.x\t9f8e7d\t0CC175B9C0F1B6A831C399E269772661\t5000000000\t"
                  "z/last.prefab;a/first.png\tshared/common.x");
  const BundleFileInfoPtr read = BundleFileInfo::FromCsv(line);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FileName(), written->FileName());
  EXPECT_EQ(read->ContentHash(), written->ContentHash());
  EXPECT_EQ(read->FileMd5(), written->FileMd5());
  EXPECT_EQ(read->Size(), written->Size());
  EXPECT_EQ(Names(read->AssetNames()), Names(written->AssetNames()));
  EXPECT_EQ(Names(read->Dependences()), Names(written->Dependences()));
  // Version, language, resolution and location have no field in the six-field line, so after
  // reading they must stand at their defaults. A caller that needs the location has to set it
  // again, as the Entry helper below does.
  EXPECT_EQ(read->Version(), Version::Empty());
  EXPECT_EQ(read->Language(), Language::Invariant());
  EXPECT_EQ(read->Resolution(), Resolution::Autofit());
  EXPECT_EQ(read->LocationPath(), "");
}

TEST(BundleFileInfoLine, EmptySetsAreTwoEmptyTrailingFields) {
  BundleFileInfo entry("Resources");
  EXPECT_TRUE(entry.IsResourceFile());
  // Empty fields keep their tabs: the name, an empty hash and MD5, size 0, then two empty sets,
  // which makes five tabs in all. Dropping the trailing ones would change the written format,
  // although the reader also accepts four fields.
  EXPECT_EQ(entry.ToCsv(), "Resources\t\t\t0\t\t");
  const BundleFileInfoPtr read = BundleFileInfo::FromCsv(entry.ToCsv());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->AssetNames().empty());
  EXPECT_TRUE(read->Dependences().empty());
  // The pseudo-entry is recognised by its exact spelling; unlike asset names in the table, case
  // matters here.
  EXPECT_FALSE(BundleFileInfo("resources").IsResourceFile());
}

// One line and what reading it must give. The defaults describe an entry with no names and no
// usable version, so a row states only what differs. `warning` is matched as a part of the message
// and is looked at only when `entry` is false; the other expectations count only when it is true.
struct LineRow {
  const char* what;
  std::string line;
  bool entry;
  std::int64_t size = 0;
  std::vector<std::string> assets = {};
  std::vector<std::string> deps = {};
  std::string version = "0.0.0";
  std::string warning = "";
};

TEST(BundleFileInfoLine, MalformedLines) {
  // Every name is followed by ';', the last one too, so splitting also yields an empty name at the
  // end. Empty names are dropped, which is why 20000 names are expected and not 20001.
  const std::string longAssets = [] {
    std::string names;
    for (int i = 0; i < 20000; ++i) names += "asset" + std::to_string(i) + ";";
    return names;
  }();
  // Fewer than four fields, an empty name or an unsafe name refuses the whole line, while a bad
  // size or version only falls back to its default. For example, "12x" and 9223372036854775808
  // (one past the 64-bit maximum) both read as 0, but " +42 " reads as 42 and -1 is kept. Judging
  // a negative size is therefore left to whoever uses the entry.
  const LineRow rows[] = {
      {"empty line", "", false, 0, {}, {}, "", "Error AssetFileInfo Small than Min_Property: "},
      {"three fields", "a.x\tH\tM", false, 0, {}, {}, "", "Error AssetFileInfo Small than Min_Property: a.x\tH\tM"},
      {"four fields", "a.x\tH\tM\t12", true, 12},
      {"five fields", "a.x\tH\tM\t12\tp;q", true, 12, {"p", "q"}},
      {"six fields", "a.x\tH\tM\t12\tp\td.x", true, 12, {"p"}, {"d.x"}},
      {"seven: a version", "a.x\tH\tM\t12\t\t\t2.3.4", true, 12, {}, {}, "2.3.4"},
      {"seven: not a version", "a.x\tH\tM\t12\t\t\tnope", true, 12},
      {"eight fields", "a.x\tH\tM\t12\t\t\t2.3.4\textra", true, 12, {}, {}, "2.3.4"},
      {"empty name", "\tH\tM\t12", false, 0, {}, {}, "", "Error AssetFileInfo Empty or Null Name: "},
      {"size 12x", "a.x\tH\tM\t12x", true, 0},
      {"size empty", "a.x\tH\tM\t", true, 0},
      {"size with spaces and sign", "a.x\tH\tM\t +42 ", true, 42},
      {"size negative", "a.x\tH\tM\t-1", true, -1},
      {"size 64-bit", "a.x\tH\tM\t9223372036854775807", true, INT64_MAX},
      {"size overflow", "a.x\tH\tM\t9223372036854775808", true, 0},
      {"size hex", "a.x\tH\tM\t0x10", true, 0},
      {"duplicate and empty names", "a.x\tH\tM\t1\tp;;p;q;\td.x;d.x", true, 1, {"p", "q"}, {"d.x"}},
      {"invalid UTF-8 kept as bytes", "\xFF\xFE.x\tH\tM\t1\t\xC3(", true, 1, {"\xC3("}},
      {"unsafe asset name", "a.x\tH\tM\t1\t../p", false, 0, {}, {}, "", "Unsafe Name"},
      {"unsafe hash", "a.x\tH/..\tM\t1", false, 0, {}, {}, "", "Unsafe Name"},
      {"very long name", std::string(5000, 'n') + "\tH\tM\t1", false, 0, {}, {}, "", "Unsafe Name"},
      {"very long asset list", "a.x\tH\tM\t1\t" + longAssets, true, 1},
  };
  for (const LineRow& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh capture for each row keeps one row's messages out of the next row's count.
    ConsoleCapture capture;
    const BundleFileInfoPtr entry = BundleFileInfo::FromCsv(row.line);
    ASSERT_EQ(entry != nullptr, row.entry);
    if (!row.entry) {
      // Exactly one warning for each refused line. The count is asserted first because the next
      // line indexes element 0.
      ASSERT_EQ(capture.Messages(LogType::Warning).size(), 1u);
      EXPECT_NE(capture.Messages(LogType::Warning)[0].find(row.warning), std::string::npos);
      continue;
    }
    // Accepted lines must be silent, including those whose size or version could not be read: a
    // caller gets no message about a size that became 0.
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(entry->Size(), row.size);
    // The row with the long list leaves `assets` empty, so it is recognised by the text it carries
    // and checked by count alone. Other rows are compared name by name.
    if (row.line.find(longAssets) != std::string::npos && !longAssets.empty() &&
        row.line.size() > longAssets.size()) {
      EXPECT_EQ(entry->AssetNames().size(), 20000u);
    } else {
      EXPECT_EQ(Names(entry->AssetNames()), row.assets);
    }
    EXPECT_EQ(Names(entry->Dependences()), row.deps);
    EXPECT_EQ(entry->Version()->ToString(), row.version);
  }
}

// A whole text, the file names expected from it in order with repeats kept, and the number of
// warnings, one for each refused line.
struct TextRow {
  const char* what;
  std::string text;
  std::vector<std::string> names;
  std::size_t warnings = 0;
};

// Byte-order mark or none, any line end, and NUL as the end of the text.
TEST(FileIndicesText, LineEndsMarkAndNul) {
  const std::string a = "a.x\tH\tM\t1\t\t";
  const std::string b = "b.x\tH\tM\t2\t\t";
  // A blank line counts as a refused line and warns, so the CR CR row expects one warning where
  // CRLF expects none. A NUL ends the text, but what stands before it on its line is still read:
  // "b.x\tH" is left with two fields, hence one warning and no second entry.
  const TextRow rows[] = {
      {"mark and LF", "\xEF\xBB\xBF" + a + "\n" + b + "\n", {"a.x", "b.x"}},
      {"no mark", a + "\n" + b + "\n", {"a.x", "b.x"}},
      {"CRLF", a + "\r\n" + b + "\r\n", {"a.x", "b.x"}},
      {"CR", a + "\r" + b + "\r", {"a.x", "b.x"}},
      {"no final line end", a + "\n" + b, {"a.x", "b.x"}},
      {"blank line between", a + "\n\n" + b + "\n", {"a.x", "b.x"}, 1},
      {"CR CR is a blank line", a + "\r\r" + b, {"a.x", "b.x"}, 1},
      {"short line skipped, reading goes on", a + "\nc.x\tH\tM\n" + b, {"a.x", "b.x"}, 1},
      {"NUL ends the text", a + "\n" + "\0"s + b + "\n", {"a.x"}},
      {"NUL inside a line", a + "\nb.x\tH\0\tM\t2\n"s, {"a.x"}, 1},
      {"mark only", "\xEF\xBB\xBF", {}},
      {"empty", "", {}},
      {"duplicates both stay", a + "\n" + a + "\n", {"a.x", "a.x"}},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.what);
    ConsoleCapture capture;
    FileIndices index;
    index.LoadText(row.text);
    std::vector<std::string> names;
    for (const auto& entry : index.FileList()) names.emplace_back(entry->FileName());
    EXPECT_EQ(names, row.names);
    EXPECT_EQ(capture.Messages(LogType::Warning).size(), row.warnings);

    // The same bytes through a stream must give as many entries. Load returns true even for an
    // empty text or one with refused lines: its result tells whether reading worked, not whether
    // the index is usable.
    std::istringstream stream(row.text);
    FileIndices fromStream;
    EXPECT_TRUE(fromStream.Load(&stream));
    EXPECT_EQ(fromStream.FileList().size(), row.names.size());
  }
}

TEST(FileIndicesText, SaveWritesMarkAndLinesAndReadsBack) {
  FileIndices index;
  index.FileList().push_back(MakeEntry("b.x"));
  // A null entry in the list is skipped when writing: it gives no line, so two entries come back
  // from a list of three.
  index.FileList().push_back(nullptr);
  index.FileList().push_back(std::make_shared<BundleFileInfo>("Resources"));
  std::ostringstream out;
  ASSERT_TRUE(index.Save(&out));
  EXPECT_EQ(out.str(), index.ToText());
  EXPECT_EQ(out.str().substr(0, 3), "\xEF\xBB\xBF");
  // Each line ends in a single LF on every platform, the last one included.
  EXPECT_EQ(out.str().substr(3), MakeEntry("b.x")->ToCsv() + "\n" + "Resources\t\t\t0\t\t\n");

  FileIndices back;
  back.LoadText(out.str());
  ASSERT_EQ(back.FileList().size(), 2u);
  EXPECT_EQ(back.ToText(), index.ToText());
  // A null stream is reported as failure by both Save and Load, with no exception to the caller.
  EXPECT_FALSE(index.Save(nullptr));
  EXPECT_FALSE(back.Load(nullptr));
}

// Gives `good` bytes, then fails like a device error.
class FailingBuffer : public std::streambuf {
 public:
  // The read area covers exactly the good bytes, so they are served without a virtual call and
  // underflow is reached only once they are used up. The area points into m_Good, so that string
  // must not change while the buffer is in use.
  explicit FailingBuffer(std::string good) : m_Good(std::move(good)) {
    setg(m_Good.data(), m_Good.data(), m_Good.data() + m_Good.size());
  }

 protected:
  int_type underflow() override { throw std::runtime_error("device gone"); }
  // No write area is ever set, so the first byte written arrives here and is refused. Writing thus
  // fails through the stream's state, whereas reading fails by an exception.
  int_type overflow(int_type) override { return traits_type::eof(); }

 private:
  std::string m_Good;
};

// A read error keeps the whole lines read before it and says the reading failed, so a
// patch can refuse the index instead of saving a shortened one.
TEST(FileIndicesText, ReadErrorKeepsWholeLinesAndReportsFailure) {
  // The third line has four fields and would read as an entry with size 123, but the error came
  // before its line end, so 123 may be the start of a longer number. It is dropped. At a true end
  // of text the same kind of line is kept, as the "no final line end" row shows.
  FailingBuffer buffer("a.x\tH\tM\t1\t\t\nb.x\tH\tM\t2\t\t\nc.x\tH\tM\t123");
  std::istream stream(&buffer);
  ConsoleCapture capture;
  FileIndices index;
  EXPECT_FALSE(index.Load(&stream));
  ASSERT_EQ(index.FileList().size(), 2u);
  EXPECT_EQ(index.FileList()[1]->FileName(), "b.x");
  EXPECT_TRUE(capture.Contains("Load size:"));
  EXPECT_TRUE(capture.Contains("device gone"));

  FailingBuffer sink("");
  std::ostream out(&sink);
  FileIndices one;
  one.AddLine("a.x\tH\tM\t1");
  EXPECT_FALSE(one.Save(&out));
  // The capture has been open since the load, so this count covers both the failed load and the
  // failed save: one exception message in total.
  EXPECT_EQ(capture.Messages(LogType::Exception).size(), 1u);
}

TEST(OrderedNameSetTest, KeepsFirstInsertionOrder) {
  OrderedNameSet set;
  EXPECT_TRUE(set.Add("b"));
  EXPECT_TRUE(set.Add("a"));
  EXPECT_FALSE(set.Add("b"));
  EXPECT_EQ(Names(set), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(set.Contains("a"));
  EXPECT_FALSE(set.Contains("c"));

  // Past the size where names are indexed, duplicates are still dropped and order kept.
  OrderedNameSet large;
  // The first round adds forty new names and each Add must return true; the second repeats them
  // and each must return false, so the size stays 40.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i) EXPECT_EQ(large.Add("n" + std::to_string(i)), round == 0);
  }
  ASSERT_EQ(large.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(large.Items()[static_cast<std::size_t>(i)], "n" + std::to_string(i));
    EXPECT_TRUE(large.Contains("n" + std::to_string(i)));
  }
  EXPECT_FALSE(large.Contains("n40"));
}

// Reads a line and gives it the location that the line format does not carry. The line must be one
// FromCsv accepts, since the result is used without a null check.
BundleFileInfoPtr Entry(const std::string& line, const std::string& location) {
  BundleFileInfoPtr entry = BundleFileInfo::FromCsv(line);
  entry->SetLocationPath(location);
  return entry;
}

// Shipped entries first, then downloaded ones: a later entry replaces an earlier one in
// place, and a bundle's asset wins over a built-in one.
TEST(ResBundleIndicesTest, BindingAndAssetTable) {
  // Use of the table has two steps: bind the entries in order, then build the asset table from
  // what is bound. Lookups by asset name need the second step.
  ResBundleIndices table;
  // A null entry is ignored and adds nothing to the counts below.
  table.BuildBoundFileInfo(nullptr);
  table.BuildBoundFileInfo(Entry("Resources\t\t\t0\tlogo;shared\t", "builtin"));
  table.BuildBoundFileInfo(Entry("a.x\tA1\tM\t1\tshared;only_a\t", "streaming"));
  table.BuildBoundFileInfo(Entry("b.x\tB1\tM\t1\tonly_b;both\t", "streaming"));
  table.BuildBoundFileInfo(Entry("c.x\tC1\tM\t1\tboth\t", "streaming"));
  table.BuildBoundFileInfo(Entry("a.x\tA2\tM\t1\tshared;only_a\t", "persistent"));
  table.BuildAssetFromFile();

  // Four bundle lines were bound, but the second "a.x" took the place of the first, leaving a.x,
  // b.x and c.x. "Resources" is kept in a list of its own and is not counted as a bundle.
  EXPECT_EQ(table.BundleCount(), 3);
  ASSERT_EQ(table.BundleFileInfos().size(), 3u);
  EXPECT_EQ(table.BundleFileInfos()[0]->FileName(), "a.x");  // first-entry order kept
  EXPECT_EQ(table.ResourceFileInfos().size(), 1u);
  EXPECT_FALSE(table.HasBundleFileInfo("Resources"));

  std::string hash;
  EXPECT_EQ(table.GetBundleURL("a.x", hash), "persistent");
  EXPECT_EQ(hash, "A2");
  // The hash is an output argument. It starts with a leftover value to show that a miss clears it,
  // so a caller cannot mistake an earlier bundle's hash for this one's.
  hash = "stale";
  EXPECT_EQ(table.GetBundleURL("none.x", hash), "");
  EXPECT_EQ(hash, "");

  EXPECT_EQ(table.GetAssetInfo("logo")->VirtualPath(), "Resources");
  EXPECT_EQ(table.GetAssetInfo("logo")->Storage(), AssetInfo::StorageMode::Resources);
  EXPECT_EQ(table.GetAssetInfo("shared")->VirtualPath(), "a.x");
  EXPECT_EQ(table.GetAssetInfo("shared")->Storage(), AssetInfo::StorageMode::BundleFile);
  // Both b.x and c.x list this asset; c.x was bound later and wins.
  EXPECT_EQ(table.GetAssetInfo("both")->VirtualPath(), "c.x");
  EXPECT_FALSE(table.HasAssetInfo("none"));
  EXPECT_EQ(table.GetAssetInfo("none"), nullptr);
}

// Asset names come with either case ("assets/fernvale/bin" and "assets/fernVale/localization/"
// both appear); bundle file names stay exact.
TEST(ResBundleIndicesTest, AssetNamesIgnoreCaseBundleNamesDoNot) {
  ResBundleIndices table;
  table.BuildBoundFileInfo(Entry("bin.x\tH\tM\t1\tAssets/FernVale/Bin/main.bytes\t", "streaming"));
  table.BuildBoundFileInfo(Entry("local.x\tH\tM\t1\tassets/fernvale/bin/MAIN.bytes\t", "streaming"));
  table.BuildAssetFromFile();

  // Only case is ignored: a name one letter short or with a trailing space is not found, so
  // lookups neither match prefixes nor trim.
  const struct { const char* name; bool found; } rows[] = {
      {"assets/fernvale/bin/main.bytes", true},
      {"ASSETS/FERNVALE/BIN/MAIN.BYTES", true},
      {"Assets/FernVale/Bin/main.bytes", true},
      {"assets/fernvale/bin/main.byte", false},
      {"assets/fernvale/bin/main.bytes ", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(table.HasAssetInfo(row.name), row.found);
  }
  // One asset under both spellings: the later bundle wins, as for equal names.
  EXPECT_EQ(table.GetAssetInfo("assets/fernvale/bin/main.bytes")->VirtualPath(), "local.x");
  EXPECT_TRUE(table.HasBundleFileInfo("bin.x"));
  EXPECT_FALSE(table.HasBundleFileInfo("BIN.x"));
}

TEST(ResBundleIndicesTest, NativeAssetPath) {
  ResBundleIndices table;
  // Assets can also be entered directly, without a bundle entry. The second argument is what
  // VirtualPath returns, and for a native asset it is the path below the given root.
  table.BuildAssetInfo("hero", "Art/Hero.prefab", AssetInfo::StorageMode::Native);
  table.BuildAssetInfo("logo", "Resources", AssetInfo::StorageMode::Resources);
  table.BuildAssetInfo("", "x", AssetInfo::StorageMode::Native);
  ConsoleCapture capture;
  EXPECT_EQ(table.GetNativeAssetPath("hero", "Assets"), "Assets/Art/Hero.prefab");
  // An unknown name is not an error: the asked name itself is put below the root, and nothing is
  // logged. An asset known under another storage mode does log, and its name comes back as asked.
  EXPECT_EQ(table.GetNativeAssetPath("unknown", "Assets"), "Assets/unknown");
  EXPECT_TRUE(capture.Messages().empty());
  EXPECT_EQ(table.GetNativeAssetPath("logo", ""), "logo");
  EXPECT_TRUE(capture.Contains("Load Not Native. Use Origin: logo"));
  EXPECT_FALSE(table.HasAssetInfo(""));
}

// Entries of a load view one buffer, and the asset table views its own copies: whatever
// happens to the index, the entries or their name sets after a bind (names added until the
// set's storage moves, the set replaced, the entries and the index dropped), every handle
// still reads what it read. ASan tells a dangling view from a good one here.
TEST(ResBundleIndicesTest, HandlesOutliveChangesAfterTheBind) {
  auto index = std::make_unique<FileIndices>();
  index->LoadText("\xEF\xBB\xBF"
                  "a.x\tA\tM\t1\tart/one.png;art/two.png\tdep.x\r\nb.x\tB\tM\t2\tart/three.png\t\n");
  ASSERT_EQ(index->FileList().size(), 2u);
  auto table = std::make_unique<ResBundleIndices>();
  for (const BundleFileInfoPtr& entry : index->FileList()) table->BuildBoundFileInfo(entry);
  table->BuildAssetFromFile();
  // Looked up in one case but stored in another: the handle reports the spelling from the index,
  // "art/two.png", as checked below.
  const AssetInfoPtr two = table->GetAssetInfo("ART/two.png");
  const BundleFileInfoPtr a = index->FileList()[0];
  const BundleFileInfo copy = *a;  // a value copy views the same buffer, kept alive by the copy
  const OrderedNameSet names = a->AssetNames();

  // Two parsed names plus 100 added ones make 102, so the last, "art/extra_99.png", stands at
  // position 101. The value copies taken above must not see these additions.
  for (int i = 0; i < 100; ++i) a->AssetNames().Add("art/extra_" + std::to_string(i) + ".png");
  a->Dependences() = OrderedNameSet();
  a->SetContentHash("A2");
  index.reset();
  index = std::make_unique<FileIndices>();  // the old load's memory is reused

  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->Name(), "art/two.png");
  EXPECT_EQ(two->VirtualPath(), "a.x");
  EXPECT_EQ(table->GetAssetInfo("art/one.png")->VirtualPath(), "a.x");
  EXPECT_FALSE(table->HasAssetInfo("art/extra_0.png"));  // bound names only
  EXPECT_EQ(a->FileName(), "a.x");
  EXPECT_EQ(a->ContentHash(), "A2");
  EXPECT_EQ(a->AssetNames().size(), 102u);
  EXPECT_EQ(a->AssetNames().Items()[1], "art/two.png");
  EXPECT_EQ(a->AssetNames().Items()[101], "art/extra_99.png");
  // The copy still writes hash "A", two assets and its dependence, although the original now has
  // hash "A2", 102 assets and none.
  EXPECT_EQ(copy.ToCsv(), "a.x\tA\tM\t1\tart/one.png;art/two.png\tdep.x");
  EXPECT_EQ(Names(names), (std::vector<std::string>{"art/one.png", "art/two.png"}));

  // A bind after the change sees the names as they are now; the earlier handle is unchanged.
  table->BuildAssetFromFile();
  EXPECT_TRUE(table->HasAssetInfo("art/extra_99.png"));
  table.reset();
  EXPECT_EQ(two->Name(), "art/two.png");  // a handle keeps its block alive
  EXPECT_EQ(table, nullptr);
}

// An index big enough to be read in parts at once reads exactly as its lines do one by one:
// the same entries in the same order, the same warnings in line order, whatever the line
// ends where a part is cut; and its parse-time hashes bind like hashes made at the bind.
std::vector<std::string> Untimed(std::vector<std::string> messages) {
  // The two readings are logged at different moments, so the text before "Error" differs between
  // them and has to go before the messages can be compared.
  for (std::string& m : messages) m.erase(0, m.find("Error"));  // the time stamp
  return messages;
}

TEST(FileIndicesText, BigIndexReadsInPartsAsLineByLine) {
  std::string text = "\xEF\xBB\xBF";
  std::vector<std::string> lines;
  for (int i = 0; i < 7500; ++i) {
    const std::string n = std::to_string(i);
    // The third asset repeats the first in capitals, so both lead to one key in the asset table.
    // The "shared/" names recur every seven lines, so many bundles compete for them and binding
    // order decides.
    std::string line = "b/bundle_" + n + ".x\tH" + n + "\t0CC175B9C0F1B6A831C399E269772661\t" + n + "\t" + "art/a_" + n +
                       "_0.png;art/a_" + n + "_1.png;ART/A_" + n + "_0.png;shared/" + std::to_string(i % 7) +
                       ".png\tdep/" + std::to_string(i % 5) + ".x";
    // These cases run in order and a later one may overwrite or extend an earlier one. The first
    // matches 78 values of i (3, 100, ... 7472) and the second 75 (5, 106, ... 7479); the few
    // overlaps still leave well over the 100 warnings asserted below.
    if (i % 97 == 3) line = "short_" + n + ".x\tH\tM";
    if (i % 101 == 5) line = "../escape_" + n + ".x\tH\tM\t1\t\t";
    if (i % 89 == 7) line += "\tart/d.png;art/d.png";  // a seventh field: not a version
    // Repeats a name within one line and across lines. The last such line is i = 7484 (84 * 89 +
    // 8), so "art/d.png" must end up in b/dup_7484.x in both tables.
    if (i % 89 == 8) line = "b/dup_" + n + ".x\tH\tM\t1\tart/d.png;art/d.png;art/e.png\t";
    lines.push_back(line);
    static const char* const kEnds[] = {"\n", "\r\n", "\r"};
    // The three line ends take turns, so a cut between parts can meet any of them, including the
    // middle of a CRLF pair.
    text += line + kEnds[i % 3];
  }
  // Guards the test itself: a shorter text might be read in one piece and prove nothing about
  // parts. 7500 lines must average about 123 bytes to pass, so keep this in mind when shortening
  // the names.
  ASSERT_GT(text.size(), 900u * 1024);

  std::vector<BundleFileInfoPtr> expected;
  std::vector<std::string> expectedWarnings;
  {
    // The block ends this capture before the next one starts, so the warnings of the line-by-line
    // reading do not mix with those of LoadText.
    ConsoleCapture capture;
    for (const std::string& line : lines) {
      if (BundleFileInfoPtr entry = BundleFileInfo::FromCsv(line)) expected.push_back(entry);
    }
    expectedWarnings = Untimed(capture.Messages(LogType::Warning));
  }
  ASSERT_GT(expectedWarnings.size(), 100u);

  ConsoleCapture capture;
  FileIndices index;
  index.LoadText(text);
  EXPECT_EQ(Untimed(capture.Messages(LogType::Warning)), expectedWarnings);
  ASSERT_EQ(index.FileList().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(index.FileList()[i]->ToCsv(), expected[i]->ToCsv()) << "entry " << i;
  }

  // A copy keeps its parsed names' hashes and hashes what is added after.
  auto copied = std::make_shared<BundleFileInfo>(*index.FileList()[10]);
  copied->AssetNames().Add("art/late.png");
  ResBundleIndices parsed;
  ResBundleIndices reference;
  for (const BundleFileInfoPtr& entry : index.FileList()) parsed.BuildBoundFileInfo(entry);
  for (const BundleFileInfoPtr& entry : expected) reference.BuildBoundFileInfo(entry);
  parsed.BuildBoundFileInfo(copied);
  parsed.BuildAssetFromFile();
  reference.BuildAssetFromFile();
  ASSERT_EQ(parsed.BundleCount(), reference.BundleCount());
  // Capitals force the lookup to fold case, so hashes made while parsing must agree with those
  // made for the asked name. The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  auto upper = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  for (const BundleFileInfoPtr& entry : expected) {
    ASSERT_TRUE(parsed.HasBundleFileInfo(entry->FileName())) << entry->FileName();
    for (const std::string_view name : entry->AssetNames()) {
      const AssetInfoPtr got = parsed.GetAssetInfo(upper(std::string(name)));
      const AssetInfoPtr want = reference.GetAssetInfo(upper(std::string(name)));
      ASSERT_NE(got, nullptr) << name;
      ASSERT_NE(want, nullptr) << name;
      EXPECT_EQ(got->VirtualPath(), want->VirtualPath()) << name;
    }
  }
  EXPECT_EQ(parsed.GetAssetInfo("ART/LATE.PNG")->VirtualPath(), copied->FileName());
}

// A copied set owns what the original owned, so dropping the original leaves it whole.
TEST(OrderedNameSetTest, CopiesOwnTheirAddedNames) {
  auto original = std::make_unique<OrderedNameSet>();
  // Each name is a temporary string that is gone after the call, so the set has to hold the
  // characters itself, and a copy must not point into the original's storage.
  for (int i = 0; i < 20; ++i) original->Add("long/name/number_" + std::to_string(i) + ".prefab");
  OrderedNameSet copy = *original;
  OrderedNameSet assigned;
  // Gives the target a name of its own first: assignment must replace the content and not merge
  // it, which the last check confirms by looking for "x".
  assigned.Add("x");
  assigned = *original;
  original.reset();
  for (const OrderedNameSet* set : {&copy, &assigned}) {
    ASSERT_EQ(set->size(), 20u);
    EXPECT_EQ(set->Items()[19], "long/name/number_19.prefab");
    EXPECT_TRUE(set->Contains("long/name/number_3.prefab"));
    EXPECT_FALSE(set->Contains("x"));
  }
}

TEST(ResBundleIndicesTest, TextListsSections) {
  ResBundleIndices table;
  table.BuildBoundFileInfo(Entry("a.x\tA\tM\t1\tp\t", "loc"));
  table.BuildAssetFromFile();
  // An asset line gives name, bundle, storage mode, language, resolution and version. A bundle
  // line is the CSV line followed by location, language, resolution and version. All three
  // headings are printed, even when a section is empty.
  EXPECT_EQ(table.ToString(),
            "AssetInfo:\np\ta.x\tBundleFile\tInvariant\t1920.1080\t0.0.0\n"
            "Bundle AssetFileInfo:\na.x\tA\tM\t1\tp\t\tloc\tInvariant\t1920.1080\t0.0.0\n"
            "Resources AssetFileInfo:\n");
}

}  // namespace
}  // namespace fv
