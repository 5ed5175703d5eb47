// The index loader's one-pass scan against the plain readers it stands in for: the byte
// classifier's vector form against its byte-by-byte form, the vector hash check against
// the character rule, and whole random indexes read by the loader against the same lines
// read one by one.
#include "engine/files/index_scan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "engine/files/file_index.h"
#include "engine/files/file_names.h"
#include "platform/core/console.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::LogType;

// Bytes that matter to the scan (ends, segment marks, refused bytes, case, high bytes),
// each more likely than the rest.
char TrickyByte(std::mt19937& rng) {
  static const char kBytes[] = {'\t', ';', '/', '.', ':', '\\', '\x7F', '\x01', '\x1F', ' ', 'a', 'Z', '0', '_',
                                '\xC3', '\xA9', '\x80', '\xFF', '\n', '\r'};
  if (rng() % 3 == 0) return static_cast<char>(rng() % 256);
  return kBytes[rng() % sizeof(kBytes)];
}

TEST(IndexScan, VectorClassifierMatchesByteByByte) {
#if !defined(__SSE2__)
  GTEST_SKIP() << "no vector classifier on this machine";
#else
  std::mt19937 rng(17);
  index_scan::Carry vector;
  index_scan::Carry plain;
  char block[index_scan::kBlock];
  for (int round = 0; round < 20000; ++round) {
    for (char& c : block) c = TrickyByte(rng);
    if (round % 500 == 0) vector = plain = index_scan::Carry{};
    const index_scan::Masks a = index_scan::ClassifySse2(block, vector);
    const index_scan::Masks b = index_scan::ClassifyPortable(block, plain);
    ASSERT_EQ(a.ends, b.ends) << round;
    ASSERT_EQ(a.suspects, b.suspects) << round;
    ASSERT_EQ(vector.slash, plain.slash);
    ASSERT_EQ(vector.boundary, plain.boundary);
  }
#endif
}

TEST(IndexScan, LineEndsCountedEverywhere) {
  std::mt19937 rng(3);
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 4079u, 4080u, 4096u, 70000u}) {
    std::string text(size, 'x');
    std::size_t expected = 0;
    for (char& c : text) {
      const unsigned r = rng() % 5;
      c = r == 0 ? '\n' : r == 1 ? '\r' : 'x';
      expected += r < 2;
    }
    EXPECT_EQ(index_scan::CountLineEnds(text.data(), text.size()), expected) << size;
  }
}

TEST(IndexScan, HashCheckMatchesTheCharacterRule) {
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    std::string hash(rng() % 40, '0');
    for (char& c : hash) c = "0123456789abcdefABCDEFxyzXYZ"[rng() % 28];
    if (rng() % 2 == 0 && !hash.empty()) hash[rng() % hash.size()] = static_cast<char>(rng() % 256);
    bool expected = true;
    for (const char c : hash) expected = expected && std::isalnum(static_cast<unsigned char>(c)) != 0 &&
                                         static_cast<unsigned char>(c) < 0x80;
    ASSERT_EQ(IsSafeContentHash(hash), expected) << hash;
  }
}

// A line of the index: often well formed (so entries are made and names checked), often not.
std::string RandomLine(std::mt19937& rng, int serial) {
  auto piece = [&rng](std::size_t most) {
    std::string text;
    for (std::size_t n = rng() % most; n > 0; --n) {
      char c = rng() % 2 == 0 ? static_cast<char>("abcdefXYZ019_-"[rng() % 14]) : TrickyByte(rng);
      if (c == '\n' || c == '\r' || c == '\0') c = 'q';
      text.push_back(c);
    }
    return text;
  };
  auto name = [&](bool plain) {
    std::string text = plain ? "" : piece(4);
    for (std::size_t segments = 1 + rng() % 4; segments > 0; --segments) {
      text += "seg" + std::to_string(rng() % 50);
      if (rng() % 3 == 0) text += std::string(rng() % 40, static_cast<char>("kKmM"[rng() % 4]));
      if (!plain && rng() % 4 == 0) text += piece(3);
      if (segments > 1) text += '/';
    }
    if (!plain && rng() % 6 == 0) text += piece(3);
    return text;
  };
  const bool plain = rng() % 3 != 0;
  std::string line = name(plain) + std::to_string(serial);
  if (rng() % 8 == 0) return line + piece(30);  // anything at all after a name
  line += '\t';
  line += rng() % 5 == 0 ? piece(6) : "abc" + std::to_string(serial);
  line += '\t' + piece(10) + '\t' + std::to_string(rng() % 100000);
  if (rng() % 6 == 0) return line;
  line += '\t';
  for (std::size_t n = rng() % 6; n > 0; --n) line += name(plain || rng() % 2 == 0) + (n > 1 ? ";" : "");
  if (rng() % 5 == 0) line += ";;" + name(true);
  if (rng() % 4 == 0) return line;
  line += '\t' + name(plain);
  if (rng() % 3 == 0) line += '\t' + std::to_string(rng() % 9) + "." + std::to_string(rng() % 9);
  if (rng() % 7 == 0) line += '\t' + piece(12);
  return line;
}

std::vector<std::string> Untimed(std::vector<std::string> messages) {
  for (std::string& m : messages) m.erase(0, m.find("Error"));
  return messages;
}

// Random indexes of every size (one over the size that is read in parts), with every line
// end and a last line with or without its end: the loader makes the entries and warnings that
// reading the same lines one by one makes, and their names bind and look up alike.
TEST(IndexScan, LoaderReadsRandomIndexesAsLineByLine) {
  platform::Console::SetEcho(false);  // thousands of refused lines
  std::mt19937 rng(23);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const std::size_t lineCount = round == 0 ? 6000 : rng() % 120;
    std::string text;
    std::vector<std::string> lines;
    std::string previousEnd;
    for (std::size_t i = 0; i < lineCount; ++i) {
      std::string line = rng() % 40 == 0 ? "" : RandomLine(rng, static_cast<int>(i));
      static const char* const kEnds[] = {"\n", "\r\n", "\r"};
      std::string end = kEnds[rng() % 3];
      // An empty line after a CR with a LF of its own would read as one CR LF.
      if (line.empty() && previousEnd == "\r") end = "\r";
      const bool last = i + 1 == lineCount;
      if (last && rng() % 2 == 0) end.clear();
      lines.push_back(line);
      text += line + end;
      previousEnd = end;
    }
    if (round == 0) {
      ASSERT_GT(text.size(), 300u * 1024);
    }

    std::vector<BundleFileInfoPtr> expected;
    std::vector<std::string> expectedWarnings;
    {
      ConsoleCapture capture;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // A last line read without its end, like the loader does.
        if (lines[i].empty() && i + 1 == lines.size() && text.back() != '\n' && text.back() != '\r') continue;
        if (BundleFileInfoPtr entry = BundleFileInfo::FromCsv(lines[i])) expected.push_back(entry);
      }
      expectedWarnings = Untimed(capture.Messages(LogType::Warning));
    }
    ConsoleCapture capture;
    FileIndices index;
    index.LoadText(text);
    ASSERT_EQ(Untimed(capture.Messages(LogType::Warning)), expectedWarnings);
    ASSERT_EQ(index.FileList().size(), expected.size());
    ResBundleIndices parsed;
    ResBundleIndices reference;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(index.FileList()[i]->ToString(), expected[i]->ToString()) << "entry " << i;
      parsed.BuildBoundFileInfo(index.FileList()[i]);
      reference.BuildBoundFileInfo(expected[i]);
    }
    parsed.BuildAssetFromFile();
    reference.BuildAssetFromFile();
    for (const BundleFileInfoPtr& entry : expected) {
      for (const std::string_view name : entry->AssetNames()) {
        std::string folded(name);
        for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const AssetInfoPtr got = parsed.GetAssetInfo(folded);
        const AssetInfoPtr want = reference.GetAssetInfo(folded);
        ASSERT_NE(got, nullptr) << name;
        ASSERT_NE(want, nullptr) << name;
        EXPECT_EQ(got->VirtualPath(), want->VirtualPath()) << name;
      }
    }
  }
}

}  // namespace
}  // namespace fv
