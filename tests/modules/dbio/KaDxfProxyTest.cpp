// Proxies for objects a version cannot hold: an xrecord with 64-bit integers saved as 2000 DXF
// becomes an ACAD_PROXY_OBJECT whose data gives back the xrecord's groups.
#include "KaDxfTestCore.h"
#include "KaDbDxfProxy.h"
#include "KaDxfGroupKind.h"
#include "KaRxInit.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
const std::string k2004 =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1018\n  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"
    "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nX\n350\n32\n"
    "  0\nXRECORD\n  5\n32\n330\nC\n100\nAcDbXrecord\n280\n     1\n160\n123456789012\n340\nC\n  1\ntext\n"
    "  0\nENDSEC\n  0\nEOF\n";

// The value of the first group with the code after a place, and where that group ends.
std::string valueAfter(const std::string& text, const std::string& codeLine, std::size_t& at)
{
  at = text.find(codeLine, at);
  if (at == std::string::npos)
    return {};
  at += codeLine.size();
  const std::size_t end = text.find('\n', at);
  std::string value = text.substr(at, end - at);
  at = end;
  return value;
}

// The groups of a proxy's data (two-byte code, then the value) as "code=value" items.
std::vector<std::string> decode(const std::string& bytes)
{
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at + 2 <= bytes.size())
  {
    KaInt16 code;
    std::memcpy(&code, bytes.data() + at, 2);
    at += 2;
    std::string value;
    switch (KaDxfGroupKind::of(code))
    {
    case KaDxfGroupKind::kString:
    {
      const std::size_t end = bytes.find('\0', at);
      value = bytes.substr(at, end - at);
      at = end + 1;
      break;
    }
    case KaDxfGroupKind::kInt16:
    {
      KaInt16 v;
      std::memcpy(&v, bytes.data() + at, 2);
      value = std::to_string(v);
      at += 2;
      break;
    }
    case KaDxfGroupKind::kInt64:
    {
      KaInt64 v;
      std::memcpy(&v, bytes.data() + at, 8);
      value = std::to_string(v);
      at += 8;
      break;
    }
    default:
      return out; // this drawing's xrecord has no other kinds
    }
    out.push_back(std::to_string(code) + "=" + value);
  }
  return out;
}

std::string fromHex(const std::string& hex)
{
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}
} // namespace

class DxfProxy : public KaDxfTestCore
{
};

TEST_F(DxfProxy, AnXrecordOlderVersionsCannotHoldIsWrittenAsAProxyObject)
{
  KaDbDatabasePtr pDb = readBytes(k2004);
  m_host.warnings.clear();
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
  ASSERT_EQ(m_host.warnings.size(), 1u);
  EXPECT_EQ(m_host.warnings[0], KaString(L"XRECORD handle 32: written as ACAD_PROXY_OBJECT, DXF AC1015 cannot hold it"));

  const std::size_t start = out.find("  0\nACAD_PROXY_OBJECT\n  5\n32\n");
  ASSERT_NE(start, std::string::npos) << out;
  std::size_t at = start;
  EXPECT_EQ(valueAfter(out, "100\n", at), "AcDbProxyObject");
  EXPECT_EQ(valueAfter(out, " 90\n", at), "   499");
  EXPECT_EQ(valueAfter(out, " 91\n", at), "    79"); // the xrecord's fixed type
  const int bits = std::stoi(valueAfter(out, " 93\n", at));
  std::string data;
  while (out.compare(at, 5, "\n310\n") == 0)
  {
    ++at;
    data += fromHex(valueAfter(out, "310\n", at));
  }
  EXPECT_EQ(bits, static_cast<int>(data.size() * 8));
  const std::vector<std::string> groups = decode(data);
  const std::vector<std::string> expected = {"100=AcDbXrecord", "280=1", "160=123456789012", "340=C", "1=text"};
  EXPECT_EQ(groups, expected);
  // Its reference, the end of the list, and data format 1 (DXF).
  EXPECT_EQ(out.substr(at, 45), "\n340\nC\n 94\n     0\n 95\n3604513\n 70\n     1\n  0\n");

  // Read back, the proxy is carried and written unchanged.
  KaDbDatabasePtr pBack = readBytes(out);
  EXPECT_EQ(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2000), out);
}

TEST_F(DxfProxy, ProxiesAreNoClassesOfTheDrawing)
{
  KaDbDatabasePtr pDb = readBytes(k2004);
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
  EXPECT_EQ(out.find("KaDbDxfProxy"), std::string::npos);
  EXPECT_EQ(KaDbDxfProxy::classNumber(pDb.get(), KaString(L"AcDbXrecord")), 79);
  EXPECT_EQ(KaDbDxfProxy::classNumber(pDb.get(), KaString(L"NoSuchClass")), -1);
  // Made for an object only (the module's class, found by name: this program has its own copy of the code).
  auto* pClass = dynamic_cast<KaRxClass*>(karxClassDictionary()->getAt(KaString(L"KaDbDxfProxyObject")).get());
  ASSERT_NE(pClass, nullptr);
  EXPECT_EQ(pClass->dxfName(), KaString(L"ACAD_PROXY_OBJECT"));
  EXPECT_THROW(pClass->create(), KaError);
}

TEST_F(DxfProxy, EzdxfOpensTheProxyAndItsAuditKeepsIt)
{
  const char* const python = "/usr/bin/python3";
  if (!fs::exists(python) || std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  KaDbDatabasePtr pDb = readBytes(k2004);
  const fs::path file = fs::temp_directory_path() / ("ka_dxf_proxy_" + std::to_string(::getpid()) + ".dxf");
  std::ofstream(file, std::ios::binary) << writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
  const std::string check = std::string(python) +
                            " -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); a = d.audit(); "
                            "n = sum(1 for e in d.objects if e.dxftype() == 'ACAD_PROXY_OBJECT'); "
                            "sys.exit(0 if n == 1 and not a.has_fixes and not a.has_errors else 1)\" " +
                            file.string() + " 2>/dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0);
  std::error_code ec;
  fs::remove(file, ec);
}
