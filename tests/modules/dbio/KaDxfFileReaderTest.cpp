// Damaged files read through the core: each fails with a clear error, never a crash or a hang.
#include "KaDxfTestCore.h"

namespace
{
const char* const kHead = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n";
} // namespace

class DxfDamagedFiles : public KaDxfTestCore
{
};

TEST_F(DxfDamagedFiles, FailWithAClearError)
{
  struct Case
  {
    const char* name;
    std::string bytes;
    KaResult code;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", eInvalidDrawing, "no section"},
      {"not DXF", "hello world\n", eInvalidDrawing, "line 1"},
      {"first group not a section", "  0\nLINE\n", eInvalidDrawing, "expected 0 SECTION"},
      {"section without a name", "  0\nSECTION\n  8\nX\n", eInvalidDrawing, "Section without a name"},
      {"header not closed", "  0\nSECTION\n  2\nHEADER\n  9\n$X\n 70\n1\n", eEndOfFile, "HEADER"},
      {"unknown version", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC9999\n  0\nENDSEC\n  0\nEOF\n",
       eInvalidFileVersion, "AC9999"},
      {"entities not closed", std::string(kHead) + "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n10\n",
       eEndOfFile, "not closed"},
      {"object without group 0", std::string(kHead) + "  0\nSECTION\n  2\nENTITIES\n  8\n0\n", eInvalidDrawing,
       "line 15"},
      {"classes not closed", std::string(kHead) + "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nX\n", eEndOfFile,
       "CLASSES"},
      {"EOF inside a section", std::string(kHead) + "  0\nSECTION\n  2\nOBJECTS\n  0\nEOF\n", eInvalidDrawing,
       "EOF inside"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    try
    {
      readBytes(c.bytes);
      ADD_FAILURE() << "read";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), c.code) << e.detail().toUtf8();
      EXPECT_NE(e.detail().toUtf8().find(c.message), std::string::npos) << e.detail().toUtf8();
    }
  }
}

TEST_F(DxfDamagedFiles, OddButReadable)
{
  // No $ACADVER, no EOF, a handle used twice, bytes after EOF: read, with warnings where something changed.
  const std::string bytes = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2A\n100\nAcDbEntity\n  8\n0\n"
                            "  0\nLINE\n  5\n2A\n100\nAcDbEntity\n  8\n1\n  0\nENDSEC\n  0\nEOF\ntrailing junk";
  KaDbDatabasePtr pDb = readBytes(bytes);
  EXPECT_EQ(pDb->approxNumObjects() >= 2, true);
  EXPECT_FALSE(m_host.warnings.empty());
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_NE(out.find("  5\n2A\n"), std::string::npos);
  EXPECT_NE(out.find("  5\n2B\n"), std::string::npos); // the second one's new handle
  EXPECT_NO_THROW(readBytes(bytes.substr(0, bytes.find("  0\nEOF"))));
}

TEST_F(DxfDamagedFiles, EveryCutOfAGoodFileFailsCleanly)
{
  // A file cut at any byte either reads or fails with a KaError.
  const std::string good = writeBytes(readBytes(std::string(kHead) +
                                                "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\n"
                                                "AcDbDictionary\n  3\nA\n350\nD\n  0\nENDSEC\n  0\nEOF\n")
                                          .get(),
                                      KaDb::kDxb, KaDb::kDHL_2000);
  for (std::size_t n = 0; n < good.size(); n += 7)
  {
    try
    {
      readBytes(good.substr(0, n));
    }
    catch (const KaError&)
    {
    }
  }
}

TEST_F(DxfDamagedFiles, HeaderValuesUnderCodesOfAnotherKind)
{
  // A text variable under a real's code, a point under a text code: read, kept, written in the file's form.
  const std::string bytes = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$MENU\n 40\n2.5\n"
                            "  9\n$INSBASE\n101\n.5\n 20\n2.5\n  9\n$LTSCALE\n  1\nx\n  0\nENDSEC\n  0\nEOF\n";
  KaDbDatabasePtr pDb = readBytes(bytes);
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
  EXPECT_EQ(writeBytes(readBytes(out).get(), KaDb::kDxf, KaDb::kDHL_2000), out);
  EXPECT_NE(out.find("$MENU\n 40\n"), std::string::npos) << out;
}
