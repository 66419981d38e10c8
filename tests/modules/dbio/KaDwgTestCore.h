#ifndef KA_DWG_TEST_CORE_H
#define KA_DWG_TEST_CORE_H

#include "ExDbHeaderFiler.h"
#include "KaDbDatabaseFiling.h"
#include "KaDxfTestCore.h"
#include "KaDwgR18Container.h"

#include <algorithm>
#include <atomic>
#include <thread>

// The core as the program runs it, with the program's drawing-header filer, which the DWG header
// section is read and written through.
class KaDwgTestCore : public ::testing::Test
{
protected:
  class Host : public KaDbHostAppServices
  {
  public:
    KaHatchPatternManager* patternManager() override { return nullptr; }
    KaDbKey* key() override { return ExDbHeaderFiler::instance(); }
    void warning(const char*, const KaString& text) override
    {
      // Warnings come from the loading thread only: a load worker's would race on this list.
      if (std::this_thread::get_id() != m_thread)
      {
        ++m_offThread;
        return;
      }
      warnings.push_back(text);
    }
    std::vector<KaString> warnings;
    std::atomic<int> m_offThread{0};
    std::thread::id m_thread = std::this_thread::get_id();
  };

  void SetUp() override
  {
    kaInitializeViVeza(&m_system);
    karxSetModuleFolder(KaString(KA_PROGRAM_FOLDER));
  }
  void TearDown() override
  {
    EXPECT_EQ(m_host.m_offThread.load(), 0) << "warnings given to the host from other threads";
    karxUnloadApp(KaDbIOModule::kModuleName);
    kaUninitializeViVeza();
  }

  KaDbDatabasePtr newDatabase(bool withDefaults = false) { return m_host.createDatabase(withDefaults); }
  KaDbDatabasePtr readBytes(const std::string& bytes, KaDbAuditInfo* pAudit = nullptr)
  {
    KaDbDatabasePtr pDb = newDatabase();
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(bytes);
    pDb->readFile(p.get(), false, pAudit);
    return pDb;
  }
  std::string writeBytes(KaDbDatabase* pDb, KaDb::SaveType type, KaDb::DwgVersion version)
  {
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream();
    pDb->writeFile(p.get(), type, version, false, 16);
    return KaDxfTestCore::bytesOf(p.get());
  }
  // The loaders' last step, as a loader runs it: what the drawing lacks is made while it is loading.
  static void complete(KaDbDatabase* pDb)
  {
    const KaDbDatabaseFiling filing(pDb);
    filing.setLoading(true);
    pDb->initialize(pDb->getMEASUREMENT());
    filing.setLoading(false);
  }
  // Whether the head of a paged file of 2004 on names where the summary's data lies (readers look for it
  // there), that data stored as it is.
  static bool headNamesTheSummary(const std::string& file)
  {
    KaDwgR18Container c;
    c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, nullptr);
    const std::vector<KaUInt8> summary = c.section(KaDwgR18Container::kSummaryName);
    const std::size_t at = KaDwgR18Container::kSummaryAt;
    const std::size_t address = static_cast<KaUInt8>(file[at]) | static_cast<KaUInt8>(file[at + 1]) << 8 |
                                static_cast<KaUInt8>(file[at + 2]) << 16 | std::size_t(static_cast<KaUInt8>(file[at + 3])) << 24;
    return !summary.empty() && address >= 0x100 && address <= file.size() && file.size() - address >= summary.size() &&
           std::equal(summary.begin(), summary.end(), reinterpret_cast<const KaUInt8*>(file.data()) + address);
  }
  std::string warningsText() const
  {
    std::string s;
    for (const KaString& w : m_host.warnings)
      s += w.toUtf8() + "\n";
    return s;
  }

  KaRxSystemServices m_system;
  KaStaticRxObject<Host> m_host;
};

#endif
