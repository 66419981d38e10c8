// The DWG files of R13 to 2018 of the shared corpus: each is read without a crash (2010 to 2018 without a
// failure); what is read through its class, carried or left out is counted and shown.
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDwgRawObject.h"
#include "KaDbObjectIterator.h"
#include "KaDbObjectImpl.h"
#include "KaDbStub.h"
#include "KaHandleTree.h"
#include "KaResBuf.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// The files of R13 to 2004, or else of 2007, 2010, 2013 and 2018 (whose text and references lie in streams of
// their own).
std::vector<fs::path> dwgFiles(bool written = true)
{
  std::vector<fs::path> files;
  const fs::path dir = fs::path(KA_CORPUS) / "dwg";
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    return files;
  for (const auto& e : fs::directory_iterator(dir))
  {
    if (!e.is_regular_file())
      continue;
    const std::string head = kaReadFile(e.path()).substr(0, 6);
    const bool old = head == "AC1012" || head == "AC1014" || head == "AC1015" || head == "AC1018";
    if (written ? old : head == "AC1021" || head == "AC1024" || head == "AC1027" || head == "AC1032")
      files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> allDwgFiles()
{
  std::vector<fs::path> files = dwgFiles(true);
  const std::vector<fs::path> later = dwgFiles(false);
  files.insert(files.end(), later.begin(), later.end());
  return files;
}
} // namespace

class KaDwgCorpusTest : public KaDwgTestCore
{
};

TEST_F(KaDwgCorpusTest, EveryFileReads)
{
  for (const bool written : {true, false})
  {
  const std::vector<fs::path> files = dwgFiles(written);
  if (files.empty())
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  for (const fs::path& path : files)
  {
    SCOPED_TRACE(path.filename().string());
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = newDatabase();
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(kaReadFile(path));
    KaResult res = eOk;
    KaString text;
    try
    {
      pDb->readFile(p.get());
    }
    catch (const KaError& e)
    {
      res = e.code();
      text = e.description();
    }
    std::size_t built = 0, carried = 0;
    std::map<std::string, int> carriedTypes, builtEntities;
    for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb.get()).handleTree()); !it.done(); it.step())
    {
      KaRxObject* pObject = it.getCurrentObjectId()->getObject().get();
      if (!pObject || pObject == pDb.get())
        continue;
      if (auto* pRaw = dynamic_cast<KaDbDwgRawObject*>(pObject))
      {
        ++carried;
        ++carriedTypes[pRaw->dxfName()];
      }
      else
      {
        ++built;
        if (auto* pBuilt = dynamic_cast<KaDbObject*>(pObject); pBuilt && KaDbObjectImpl::getImpl(pBuilt)->isEntity())
          ++builtEntities[pBuilt->isA()->dxfName().toUtf8()];
      }
    }
    std::string types, entities;
    for (const auto& [name, n] : carriedTypes)
      types += name + ":" + std::to_string(n) + " ";
    for (const auto& [name, n] : builtEntities)
      entities += name + ":" + std::to_string(n) + " ";
    std::printf("%-28s %s built %zu carried %zu [%s] warnings %zu\n    entities built: [%s]\n",
                path.filename().string().c_str(), res == eOk ? "read" : ("failed: " + text.toUtf8()).c_str(), built,
                carried, types.c_str(), m_host.warnings.size(), entities.c_str());
    for (std::size_t i = 0; i < m_host.warnings.size() && i < 6; ++i)
      std::printf("    %s\n", m_host.warnings[i].toUtf8().c_str());
    if (!written)
    {
      EXPECT_EQ(res, eOk) << text.toUtf8();
    }
  }
  }
}

namespace
{
// Handles of the objects a database holds, with their class names (carried ones by DXF name).
std::vector<std::pair<KaUInt64, std::string>> objectsOf(KaDbDatabase* pDb)
{
  std::vector<std::pair<KaUInt64, std::string>> out;
  for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb).handleTree()); !it.done(); it.step())
  {
    KaDbStub* pStub = it.getCurrentObjectId();
    KaRxObject* pObject = pStub->getObject().get();
    if (!pObject || pObject == pDb)
      continue;
    const auto* pRaw = dynamic_cast<KaDbDwgRawObject*>(pObject);
    out.emplace_back(KaUInt64(KaDbObjectId(pStub).getHandle()), pRaw ? pRaw->dxfName() : pObject->isA()->name().toUtf8());
  }
  return out;
}
// The records an older file carries where its version cannot hold an object's data: the round-trip xrecords
// and the extension dictionaries that hold nothing else. A newer version holds the data in the objects.
std::set<KaUInt64> roundTripRecordsOf(KaDbDatabase* pDb)
{
  std::set<KaUInt64> out;
  for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb).handleTree()); !it.done(); it.step())
  {
    KaDbStub* pStub = it.getCurrentObjectId();
    if (!KaDbDictionary::cast(pStub->getObject().get()))
      continue;
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(KaDbObjectId(pStub).openObject(KaDb::kForRead).get());
    if (pDict.isNull())
      continue;
    KaDbObjectPtr pOwner = pDict->ownerId().openObject(KaDb::kForRead);
    if (pOwner.isNull() || pOwner->extensionDictionary() != KaDbObjectId(pStub))
      continue;
    bool onlyRoundTrip = true;
    for (KaDbDictionaryIteratorPtr entry = pDict->newIterator(); !entry->done(); entry->next())
    {
      if (entry->name() == KaString(L"ACAD_XREC_ROUNDTRIP"))
        out.insert(KaUInt64(entry->objectId().getHandle()));
      else
        onlyRoundTrip = false;
    }
    if (onlyRoundTrip && pDict->numEntries() != 0)
      out.insert(KaUInt64(KaDbObjectId(pStub).getHandle()));
  }
  return out;
}

// The MTEXTs a save up to 2013 makes for the columns of a 2018 MTEXT, which the drawing keeps only while the
// file is written (a new handle each save): the linked columns a file lists at handles the saved drawing holds
// no object at.
std::set<KaUInt64> madeColumnsOf(KaDbDatabase* pBack, KaDbDatabase* pSaved)
{
  std::set<KaUInt64> out;
  for (KaHandleTreeIterator it(KaDbDatabaseFiling(pBack).handleTree()); !it.done(); it.step())
  {
    KaDbStub* pStub = it.getCurrentObjectId();
    if (!dynamic_cast<KaDbObject*>(pStub->getObject().get()) || pStub->getObject().get() == pBack)
      continue;
    const KaDbObjectPtr pObject = KaDbObjectId(pStub).openObject(KaDb::kForRead);
    if (pObject.isNull())
      continue;
    bool inList = false;
    for (KaResBufPtr rb = pObject->xData(L"ACAD"); !rb.isNull(); rb = rb->next())
    {
      if (rb->restype() == 1000)
        inList = rb->getString() == KaString(L"ACAD_MTEXT_COLUMNS_BEGIN") ||
                 (inList && rb->getString() != KaString(L"ACAD_MTEXT_COLUMNS_END"));
      else if (inList && rb->restype() == 1005)
      {
        const KaDbObjectId saved = pSaved->getKaDbObjectId(rb->getHandle());
        if (saved.isNull() || saved.isErased())
          out.insert(KaUInt64(rb->getHandle()));
      }
    }
  }
  return out;
}

std::vector<std::pair<KaUInt64, std::string>> without(std::vector<std::pair<KaUInt64, std::string>> objects,
                                                      const std::set<KaUInt64>& handles)
{
  std::erase_if(objects, [&](const auto& object) { return handles.count(object.first) != 0; });
  return objects;
}

// The objects only one of two lists holds, one a line, "+" for the first list and "-" for the second.
std::string differences(const std::vector<std::pair<KaUInt64, std::string>>& a,
                        const std::vector<std::pair<KaUInt64, std::string>>& b)
{
  std::vector<std::pair<KaUInt64, std::string>> onlyA, onlyB;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
  std::string out;
  for (const auto& [handle, name] : onlyA)
    out += "+ " + std::to_string(handle) + " " + name + "\n";
  for (const auto& [handle, name] : onlyB)
    out += "- " + std::to_string(handle) + " " + name + "\n";
  return out;
}
} // namespace

// Read and written in its own version: read again, the same objects at the same handles (what a save
// decomposes into records of the older version comes back together on load). From 2000 a file of our
// own writing comes back byte for byte, unless the save made new records for what the version cannot
// hold (the handle seed moves on each time).
TEST_F(KaDwgCorpusTest, FilesWrittenBackInTheirVersionReadTheSame)
{
  const std::vector<fs::path> files = allDwgFiles();
  if (files.empty())
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  for (const fs::path& path : files)
  {
    SCOPED_TRACE(path.filename().string());
    KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
    const KaDb::DwgVersion version = pDb->originalFileVersion();
    m_host.warnings.clear();
    const auto objectsRead = objectsOf(pDb.get());
    std::string first;
    try
    {
      first = writeBytes(pDb.get(), KaDb::kDwg, version);
    }
    catch (const KaError& e)
    {
      ADD_FAILURE() << e.description().toUtf8();
      continue;
    }
    EXPECT_EQ(m_host.warnings.size(), 0u) << warningsText();
    KaDbDatabasePtr pBack = readBytes(first);
    EXPECT_EQ(differences(objectsOf(pBack.get()), objectsRead), "");
    if (version < KaDb::kDHL_2000 || objectsOf(pDb.get()) != objectsRead)
      continue;
    const std::string second = writeBytes(pBack.get(), KaDb::kDwg, version);
    const std::string third = writeBytes(readBytes(second).get(), KaDb::kDwg, version);
    const auto at = std::mismatch(second.begin(), second.end(), third.begin(), third.end());
    EXPECT_TRUE(second == third) << "sizes " << second.size() << " and " << third.size() << ", first difference at byte "
                                 << (at.first - second.begin());
  }
}

namespace
{
// The model space's entities read through their classes, by handle and class.
// What a write named as left out ("<TYPE> handle <HEX>: left out, ...") is not expected back.
template <class Entries, class Lines>
Entries withoutLeftOut(Entries entries, const Lines& warnings)
{
  for (const auto& w : warnings)
  {
    const std::string line = w.toUtf8();
    const size_t at = line.find(" handle ");
    const size_t end = line.find(": left out");
    if (at == std::string::npos || end == std::string::npos || end < at + 8)
      continue;
    const KaUInt64 handle = std::stoull(line.substr(at + 8, end - at - 8), nullptr, 16);
    std::erase_if(entries, [&](const auto& entry) { return entry.first == handle; });
  }
  return entries;
}

std::vector<std::pair<KaUInt64, std::string>> modelSpaceOf(KaDbDatabase* pDb)
{
  std::vector<std::pair<KaUInt64, std::string>> out;
  KaDbObjectPtr pTableObject = pDb->getBlockTableId().openObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pTableObject.get());
  if (pTable.isNull())
    return out;
  KaDbObjectPtr pSpaceObject = pTable->getModelSpaceId().openObject(KaDb::kForRead);
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(pSpaceObject.get());
  if (pSpace.isNull())
    return out;
  for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
  {
    KaDbObjectPtr pEntity = it->entity();
    if (!pEntity.isNull() && !dynamic_cast<KaDbDwgRawObject*>(pEntity.get()))
      out.emplace_back(KaUInt64(pEntity->objectId().getHandle()), pEntity->isA()->name().toUtf8());
  }
  return out;
}
} // namespace

// Written to another DWG version, a drawing keeps every entity read through its class in its model
// space, in order: what the other version cannot hold is left out, named, and the lists close over it.
TEST_F(KaDwgCorpusTest, FilesWrittenToAnotherVersionKeepTheirEntities)
{
  const std::vector<fs::path> files = allDwgFiles();
  if (files.empty())
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  for (const fs::path& path : files)
  {
    KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
    const auto expected = modelSpaceOf(pDb.get());
    for (KaDb::DwgVersion version :
         {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013,
          KaDb::kDHL_2018})
    {
      if (version == pDb->originalFileVersion())
        continue;
      SCOPED_TRACE(path.filename().string() + " to " + std::to_string(version));
      m_host.warnings.clear();
      const std::string bytes = writeBytes(pDb.get(), KaDb::kDwg, version);
      KaDbDatabasePtr pBack = readBytes(bytes);
      EXPECT_EQ(modelSpaceOf(pBack.get()), withoutLeftOut(expected, m_host.warnings));
      for (const KaString& w : m_host.warnings)
        EXPECT_EQ(w.toUtf8().find("does not match"), std::string::npos) << w.toUtf8();
    }
  }
}

// A file of 2010, 2013 and 2018 damaged byte by byte or cut short: an error, or read on in recover
// mode with the damage named; never a crash.
TEST_F(KaDwgCorpusTest, Damaged2010To2018FilesFailClearly)
{
  const std::vector<fs::path> files = dwgFiles(false);
  if (files.empty())
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  std::map<std::string, fs::path> smallest;
  for (const fs::path& path : files)
  {
    const std::string version = kaReadFile(path).substr(0, 6);
    if (!smallest.count(version) || fs::file_size(path) < fs::file_size(smallest[version]))
      smallest[version] = path;
  }
  for (const auto& [version, path] : smallest)
  {
    SCOPED_TRACE(path.filename().string());
    const std::string good = kaReadFile(path);
    for (std::size_t i = 1; i <= 24; ++i)
    {
      std::string bad = good;
      const std::size_t at = good.size() * i / 25;
      bad[at] = static_cast<char>(bad[at] ^ 0x5A);
      try
      {
        readBytes(bad);
      }
      catch (const KaError& e)
      {
        EXPECT_FALSE(e.description().isEmpty()) << at;
      }
      KaDbAuditInfo audit;
      try
      {
        readBytes(bad, &audit);
      }
      catch (const KaError& e)
      {
        EXPECT_FALSE(e.description().isEmpty()) << at;
      }
    }
    for (std::size_t i = 0; i < 12; ++i)
      EXPECT_THROW(readBytes(good.substr(0, good.size() * i / 12)), KaError) << i;
  }
}

// Every DXF drawing of the corpus that is written to DWG 2004 is written to 2010, 2013 and 2018 as well,
// and each reads back with the same objects at the same handles as the 2004 file.
TEST_F(KaDwgCorpusTest, DxfDrawingsWrittenToEveryPagedVersionReadBackAlike)
{
  const fs::path dir = fs::path(KA_CORPUS) / "dxf";
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    GTEST_SKIP() << "no DXF corpus at " << dir;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && (e.path().extension() == ".dxf" || e.path().extension() == ".DXF"))
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::size_t compared = 0;
  for (const fs::path& path : files)
  {
    SCOPED_TRACE(path.filename().string());
    KaDbDatabasePtr pDb;
    std::vector<std::pair<KaUInt64, std::string>> expected;
    std::vector<KaString> leftOutOf2004;
    std::set<KaUInt64> roundTrip2004;
    try
    {
      pDb = readBytes(kaReadFile(path));
      m_host.warnings.clear();
      const std::string bytes2004 = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2004);
      leftOutOf2004 = m_host.warnings;
      KaDbDatabasePtr pBack2004 = readBytes(bytes2004);
      expected = without(objectsOf(pBack2004.get()), madeColumnsOf(pBack2004.get(), pDb.get()));
      roundTrip2004 = roundTripRecordsOf(pBack2004.get());
    }
    catch (const KaError&)
    {
      continue; // refused as DXF, or not written to 2004 either
    }
    ++compared;
    for (KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    {
      SCOPED_TRACE(version);
      try
      {
        m_host.warnings.clear();
        const std::string bytes = writeBytes(pDb.get(), KaDb::kDwg, version);
        KaDbDatabasePtr pBack = readBytes(bytes);
        const auto back = without(objectsOf(pBack.get()), madeColumnsOf(pBack.get(), pDb.get()));
        // What 2004 left out, named, a newer version may hold (a DXF 2013 solid's data from 2013 on).
        auto expectedHere = withoutLeftOut(expected, m_host.warnings);
        const auto heldOnly2004 = withoutLeftOut(back, leftOutOf2004);
        std::set_difference(back.begin(), back.end(), heldOnly2004.begin(), heldOnly2004.end(), std::back_inserter(expectedHere));
        // The round-trip records of 2004 are no newer version's: it holds their data in the objects.
        std::erase_if(expectedHere, [&](const auto& object) {
          return roundTrip2004.count(object.first) != 0 && !std::binary_search(back.begin(), back.end(), object);
        });
        std::sort(expectedHere.begin(), expectedHere.end());
        EXPECT_EQ(differences(back, expectedHere), "");
      }
      catch (const KaError& e)
      {
        ADD_FAILURE() << e.description().toUtf8();
      }
    }
  }
  std::printf("%zu DXF drawings compared in DWG 2004, 2010, 2013 and 2018\n", compared);
  EXPECT_GT(compared, 0u);
}

namespace
{
// The entities of each layout by type, as Debian's python3-ezdxf reads them, one line a file.
const char* const kLayoutCounts = R"(
import sys, os, logging, collections
import ezdxf
logging.disable(logging.CRITICAL)
def counts(p):
    try:
        doc = ezdxf.readfile(p)
    except Exception as e:
        return 'unreadable'
    out = []
    for layout in doc.layouts:
        c = collections.Counter(e.dxftype() for e in layout)
        out.append(layout.name + '=' + ','.join('%s:%d' % kv for kv in sorted(c.items())))
    return ';'.join(sorted(out))
for f in sorted(os.listdir(sys.argv[2])):
    print(f, counts(os.path.join(sys.argv[1], f)) == counts(os.path.join(sys.argv[2], f)), counts(os.path.join(sys.argv[2], f)))
)";
} // namespace

// The 2007 drawings of the corpus, converted to 2018 DXF, hold per layout the entities their DXF twins
// hold, as an outside reader counts them.
TEST_F(KaDwgCorpusTest, Dwg2007DrawingsKeepTheEntitiesOfTheirDxfTwins)
{
  const fs::path corpus = fs::path(KA_CORPUS);
  std::error_code ec;
  if (!fs::is_directory(corpus / "dwg", ec) || !fs::is_directory(corpus / "dxf", ec))
    GTEST_SKIP() << "no corpus at " << corpus;
  if (!KaDxfTestCore::haveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const fs::path out = fs::temp_directory_path() / ("ka_dwg_twins_" + std::to_string(::getpid()));
  fs::create_directories(out / "dxf");
  std::ofstream(out / "counts.py") << kLayoutCounts;
  int converted = 0;
  for (const fs::path& path : dwgFiles(false))
  {
    const fs::path twin = corpus / "dxf" / path.filename().replace_extension(".dxf");
    if (kaReadFile(path).substr(0, 6) != "AC1021" || !fs::exists(twin))
      continue;
    KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
    std::ofstream(out / "dxf" / twin.filename(), std::ios::binary) << writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    ++converted;
  }
  std::istringstream lines(KaDxfTestCore::runCommand("/usr/bin/python3 " + (out / "counts.py").string() + " " +
                                                     (corpus / "dxf").string() + " " + (out / "dxf").string() +
                                                     " 2>/dev/null"));
  std::string name, same, counts;
  int checked = 0;
  while (lines >> name >> same >> counts)
  {
    ++checked;
    EXPECT_EQ(same, "True") << name << ": " << counts;
  }
  EXPECT_EQ(checked, converted);
  EXPECT_GE(converted, 10);
  fs::remove_all(out, ec);
}

// An object a DXF write leaves out takes the references to it along: no dictionary entry or reactor of the
// written file names its handle.
TEST_F(KaDwgCorpusTest, ReferencesToObjectsLeftOutOfADxfWriteGoWithThem)
{
  const std::vector<fs::path> files = allDwgFiles();
  if (files.empty())
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  int leftOut = 0;
  for (const fs::path& path : files)
  {
    SCOPED_TRACE(path.filename().string());
    KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
    m_host.warnings.clear();
    const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    std::set<std::string> handles;
    for (const KaString& w : m_host.warnings)
    {
      const std::string line = w.toUtf8();
      const auto at = line.find(" handle ");
      if (at != std::string::npos && line.find(": left out, carried as DWG data") != std::string::npos)
        handles.insert(line.substr(at + 8, line.find(':', at) - at - 8));
    }
    leftOut += static_cast<int>(handles.size());
    if (handles.empty())
      continue;
    std::istringstream lines(dxf);
    std::string code, value, type;
    bool inReactors = false;
    while (std::getline(lines, code) && std::getline(lines, value))
    {
      const auto trim = [](std::string& s) {
        s.erase(0, s.find_first_not_of(" \r"));
        s.erase(s.find_last_not_of(" \r") + 1);
      };
      trim(code);
      trim(value);
      if (code == "0")
        type = value;
      else if (code == "102")
        inReactors = value == "{ACAD_REACTORS";
      else if (((code == "330" && inReactors) || ((code == "350" || code == "360") && type == "DICTIONARY")) &&
               handles.count(value))
        ADD_FAILURE() << type << ": group " << code << " names left-out handle " << value;
    }
  }
  // The last such object of the corpus, the 2018 table, is read through its class now.
  if (leftOut == 0)
    GTEST_SKIP() << "the corpus has no object a DXF write leaves out: nothing to check";
}

// MEASUREMENT lies in the template section of R13 to 2000 files, not in their header section.
TEST_F(KaDwgCorpusTest, MeasurementComesFromTheTemplateSection)
{
  const struct
  {
    const char* file;
    KaDb::MeasurementValue measurement;
  } cases[] = {{"example_r13.dwg", KaDb::kMetric},
               {"example_r14.dwg", KaDb::kMetric},
               {"example_2000.dwg", KaDb::kMetric},
               {"2000_Arc.dwg", KaDb::kEnglish}};
  for (const auto& c : cases)
  {
    const fs::path path = fs::path(KA_CORPUS) / "dwg" / c.file;
    if (!fs::is_regular_file(path))
      GTEST_SKIP() << "no DWG corpus drawing " << path;
    EXPECT_EQ(readBytes(kaReadFile(path))->getMEASUREMENT(), c.measurement) << c.file;
  }
}
