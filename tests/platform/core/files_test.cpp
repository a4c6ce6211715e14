#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/scratch_dir.h"

namespace gs {
namespace {
namespace fs = std::filesystem;

std::string contents(const std::string& path) {
  std::string out;
  readFileLimited(path, kMaxInputFile, out);
  return out;
}

TEST(Files, ReadsRefuseWhatIsNotAPlainFileOfASaneSize) {
  test::ScratchDir dir("files-read");
  std::ofstream(dir.file("small")) << "twelve bytes";
  fs::create_symlink(dir.file("small"), dir.file("link"));
  ::mkfifo(dir.file("pipe").c_str(), 0600);
  struct Case {
    std::string path;
    size_t limit;
    std::string problem;
  };
  const Case cases[] = {
      {dir.file("small"), 12, ""},
      {dir.file("link"), 12, ""},  // a link to a plain file reads as the file
      {dir.file("small"), 11, "is larger than 11 bytes"},
      {dir.file("missing"), 100, "cannot be read"},
      {dir.path(), 100, "is a folder"},
      {"/dev/zero", kMaxInputFile, "is not a plain file"},
      {dir.file("pipe"), 100, "is not a plain file"},  // and no wait for a writer
  };
  for (const Case& c : cases) {
    std::string out = "old";
    EXPECT_EQ(readFileLimited(c.path, c.limit, out), c.problem) << c.path;
    EXPECT_EQ(out, c.problem.empty() ? "twelve bytes" : "") << c.path;
  }
}

TEST(Files, WritesAreCheckedPrivateAndNeverThroughALink) {
  test::ScratchDir dir("files-write");
  std::ofstream(dir.file("outside")) << "not ours";
  // Replacing a link replaces the link, not the file it names.
  fs::create_symlink(dir.file("outside"), dir.file("state.json"));
  EXPECT_EQ(replaceFile(dir.file("state.json"), "{}\n"), "");
  EXPECT_EQ(contents(dir.file("outside")), "not ours");
  EXPECT_EQ(contents(dir.file("state.json")), "{}\n");
  EXPECT_FALSE(fs::is_symlink(dir.file("state.json")));
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("state.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Appends refuse a planted link.
  fs::create_symlink(dir.file("outside"), dir.file("events.jsonl"));
  EXPECT_LT(openAppend(dir.file("events.jsonl")), 0);
  // A full device is a failed write, and a replace that cannot finish leaves the old file whole.
  EXPECT_NE(writeFileChecked("/dev/full", "bytes"), "");
  EXPECT_NE(replaceFile(dir.file("no-such-folder/x"), "bytes"), "");
  EXPECT_EQ(contents(dir.file("state.json")), "{}\n");
}

}  // namespace
}  // namespace gs
