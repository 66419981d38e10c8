// The solid history's box (ACSH_BOX_CLASS) of a corpus DXF drawing goes through a DWG file of each version
// and comes back with every group; LibreDWG's dwgread, where it is there, reads the same sizes from our files.
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Each box of a DXF text by its handle: the lines of the object, from its type to the next object.
std::map<std::string, std::string> boxesOf(const std::string& dxf)
{
  std::map<std::string, std::string> boxes;
  // The line breaks at both ends make the whole type name match, so a longer name that merely
  // begins or ends this way is not taken.
  const std::string start = "\n  0\nACSH_BOX_CLASS\n";
  for (std::size_t at = dxf.find(start); at != std::string::npos; at = dxf.find(start, at + 1))
  {
    // An object with no group 0 after it gives npos, and its body then runs to the end of the
    // text.
    const std::size_t end = dxf.find("\n  0\n", at + start.size());
    const std::string body = dxf.substr(at + start.size(), end == std::string::npos ? std::string::npos : end - at - start.size());
    const std::size_t handle = body.find("  5\n");
    if (handle != 0)
      continue;
    // The handle follows the four characters of its group code line: with handle 2A the next line
    // break is at 6, and 6 - 4 takes two characters.
    boxes[body.substr(4, body.find('\n', 4) - 4)] = body;
  }
  return boxes;
}
} // namespace

class KaDwgHistoryBoxTest : public KaDwgTestCore
{
};

TEST_F(KaDwgHistoryBoxTest, BoxesOfADrawingGoThroughEveryDwgVersionAndTheJudgeReadsThem)
{
  const fs::path path = fs::path(KA_CORPUS) / "dxf" / "ezdxf_uncommon.dxf";
  if (!fs::is_regular_file(path))
    GTEST_SKIP() << "no corpus drawing " << path;
  KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
  const std::map<std::string, std::string> boxes = boxesOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
  // Without this count, boxes lost already in the first DXF would leave empty maps that compare
  // equal below.
  ASSERT_EQ(boxes.size(), 2u);
  const std::string judge = std::string(KA_CORPUS) + "/../judges/libredwg/bin/dwgread";
  const bool judged = fs::exists(judge);
  if (!judged)
    std::printf("SKIPPED (judge): no LibreDWG dwgread at %s\n", judge.c_str());
  const fs::path folder = fs::temp_directory_path() / ("history-box-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010,
                                   KaDb::kDHL_2013, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(static_cast<int>(version));
    m_host.warnings.clear();
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
    EXPECT_EQ(warningsText().find("ACSH_BOX_CLASS"), std::string::npos) << warningsText();
    KaDbDatabasePtr pBack = readBytes(dwg);
    // Both sides come from the same DXF writer at the same version, so the bodies can be compared
    // as plain text.
    EXPECT_EQ(boxesOf(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018)), boxes);
    if (!judged)
      continue;
    const fs::path file = folder / "box.dwg";
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // dwgread opens it.
    std::ofstream(file, std::ios::binary).write(dwg.data(), static_cast<std::streamsize>(dwg.size()));
    const std::string json = (folder / "box.json").string();
    // Python runs only if dwgread succeeds; otherwise its lines are missing and the comparison
    // below fails. Both sides print with %.12g, so equal sizes give equal text.
    const std::string sizes = KaDxfTestCore::runCommand(
        judge + " -O JSON -o " + json + " " + file.string() + " >/dev/null 2>&1 && /usr/bin/python3 -c \"import sys\nsys.path.insert(0, sys.argv[2])\nimport dwgread_json\n"
        "for o in dwgread_json.parse(open(sys.argv[1]).read())['OBJECTS']:\n"
        "  if o.get('object') == 'ACSH_BOX_CLASS': print('%X %.12g %.12g %.12g' % (o['handle'][-1], o['length'], "
        "o['width'], o['height']))\" " + json + " " + KA_SOURCE_DIR + "/tests/e2e");
    // The sizes the DXF gives (groups 40, 41, 42 under AcDbShBox).
    std::string expected;
    for (const auto& [handle, body] : boxes)
    {
      // Starting at the box's own subclass keeps a group 40 of an earlier one from being taken for
      // the length.
      const std::string box = body.substr(body.find("AcDbShBox"));
      auto real = [&box](const char* code) {
        // The pattern is five characters long, so the number starts at + 5: for 2.5 the next line
        // break is at + 8, and three characters are converted.
        const std::size_t at = box.find(std::string("\n ") + code + "\n");
        return std::stod(box.substr(at + 5, box.find('\n', at + 5) - at - 5));
      };
      char line[128];
      std::snprintf(line, sizeof line, "%s %.12g %.12g %.12g\n", handle.c_str(), real("40"), real("41"), real("42"));
      expected += line;
    }
    EXPECT_EQ(sizes, expected);
  }
  // With an error code remove_all reports failure without throwing, so a folder that cannot be
  // removed does not fail the test.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
