// Content that this build has found valid is not validated again while its bytes stay the same:
// the record in the cache folder says so, and a damaged or stale record means a new check.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "game/content/GameContent.h"
#include "tests/scratch_dir.h"

namespace {

std::vector<std::filesystem::path> records(const std::string& dir) {
  std::vector<std::filesystem::path> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("content-checked-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(ContentCheckRecord, ACleanCheckIsRecordedAndSkippedUntilTheContentOrTheRecordChanges) {
  gs::test::ScratchDir scratch("content-record");
  const std::string content = scratch.file("content"), cache = scratch.file("cache");
  std::filesystem::copy(GS_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(cache);

  // A check that only reads the record validates and leaves the folder as it was.
  int before = contentValidations();
  loadValidContent(content, cache, false);
  EXPECT_EQ(contentValidations(), before + 1);
  EXPECT_TRUE(records(cache).empty());

  before = contentValidations();
  GameContent first = loadValidContent(content, cache);
  EXPECT_EQ(contentValidations(), before + 1);
  ASSERT_EQ(records(cache).size(), 1u);
  const auto record = records(cache).front();

  before = contentValidations();
  GameContent again = loadValidContent(content, cache);
  loadValidContent(content, cache, false);
  EXPECT_EQ(contentValidations(), before) << "unchanged content: the record stands";
  EXPECT_EQ(again.town.roads.size(), first.town.roads.size()) << "the content is still read";

  // A damaged record (other text, a folder, too large) means the content is checked again.
  std::ofstream(record) << "garrison content check 1: 0000000000000000 valid\n";
  before = contentValidations();
  loadValidContent(content, cache);
  EXPECT_EQ(contentValidations(), before + 1);
  before = contentValidations();
  loadValidContent(content, cache);
  EXPECT_EQ(contentValidations(), before) << "the check wrote the record again";
  std::filesystem::remove(record);
  std::filesystem::create_directory(record);
  before = contentValidations();
  loadValidContent(content, cache);
  EXPECT_EQ(contentValidations(), before + 1) << "a folder in the record's place";
  std::filesystem::remove_all(record);
  std::ofstream(record) << std::string(4096, 'x');
  before = contentValidations();
  loadValidContent(content, cache);
  EXPECT_EQ(contentValidations(), before + 1) << "a record too big to be one";

  // Changed content: another key, so it is validated (and refused when it is invalid).
  {
    std::ofstream levels(content + "/levels.json", std::ios::app);
    levels << "\n";
  }
  before = contentValidations();
  loadValidContent(content, cache);
  EXPECT_EQ(contentValidations(), before + 1);
  EXPECT_EQ(records(cache).size(), 1u) << "the old record goes";
  std::ofstream(content + "/buses.json") << "{\"buses\": []}";
  EXPECT_THROW(loadValidContent(content, cache), gs::ContentError);
  EXPECT_THROW(loadValidContent(content, cache), gs::ContentError) << "no record for invalid content";

  // No cache folder: always validated.
  std::filesystem::copy(GS_CONTENT_DIR "/buses.json", content + "/buses.json",
                        std::filesystem::copy_options::overwrite_existing);
  before = contentValidations();
  loadValidContent(content, "");
  loadValidContent(content, "");
  EXPECT_EQ(contentValidations(), before + 2);
}

}  // namespace
