// An outside reader opens what the module writes: every corpus drawing converted to 2018 ASCII DXF is
// opened with Debian's python3-ezdxf, which must open each output whose original it opens.
#include "KaDxfTestCore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
const char* const kPython = "/usr/bin/python3";

// Prints one line per file in the second directory: its name, then 1 or 0 for the original and for
// the conversion. Listing the outputs leaves out drawings that were never converted. Any exception
// while reading counts as 0.
const char* const kCheck = R"(
import sys, os, logging
import ezdxf
logging.disable(logging.CRITICAL)
def opens(p):
    try:
        ezdxf.readfile(p)
        return 1
    except Exception:
        return 0
for f in sorted(os.listdir(sys.argv[2])):
    print(f, opens(os.path.join(sys.argv[1], f)), opens(os.path.join(sys.argv[2], f)))
)";
} // namespace

class DxfEzdxf : public KaDxfTestCore
{
};

TEST_F(DxfEzdxf, OpensEveryConvertedDrawingWhoseOriginalItOpens)
{
  const fs::path corpus = fs::path(KA_CORPUS) / "dxf";
  std::error_code ec;
  // With the error code a missing directory gives false instead of throwing, so the test is
  // skipped.
  if (!fs::is_directory(corpus, ec))
    GTEST_SKIP() << "no corpus at " << corpus;
  if (!haveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";

  // The process id keeps runs at the same time out of each other's files.
  const fs::path out = fs::temp_directory_path() / ("ka_dxf_ezdxf_" + std::to_string(::getpid()));
  fs::create_directories(out);
  const fs::path script = out / "check.py";
  // The temporary stream closes at the end of the statement, so the script is on disk before
  // Python starts.
  std::ofstream(script) << kCheck;
  // A directory of its own, since the script lists everything in it and check.py must not be among
  // the drawings.
  const fs::path outputs = out / "dxf";
  fs::create_directories(outputs);
  int written = 0;
  for (const auto& e : fs::directory_iterator(corpus))
  {
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    try
    {
      KaDbDatabasePtr pDb = readBytes(s.str());
      std::ofstream(outputs / e.path().filename(), std::ios::binary) << writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
      ++written;
    }
    catch (const KaError&)
    {
      // Files the module refuses are the corpus test's matter.
    }
  }
  std::istringstream lines(runCommand(std::string(kPython) + " " + script.string() + " " + corpus.string() + " " +
                               outputs.string() + " 2>/dev/null"));
  std::string name;
  int original = 0, converted = 0, checked = 0, originalsOpened = 0, outputsOpened = 0;
  while (lines >> name >> original >> converted)
  {
    ++checked;
    originalsOpened += original;
    outputsOpened += converted;
    // Only "1 0" fails; "0 0" and "0 1" pass, as the original did not open either.
    EXPECT_FALSE(original && !converted) << name << ": ezdxf opens the original but not the conversion";
  }
  // Catches a script that stopped early or never ran, which would otherwise pass with no lines to
  // check.
  EXPECT_EQ(checked, written);
  std::printf("ezdxf: %d conversions checked, opens %d of them (and %d of their originals)\n", checked, outputsOpened,
              originalsOpened);
  fs::remove_all(out, ec);
}
