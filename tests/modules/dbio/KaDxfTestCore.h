#ifndef KA_DXF_TEST_CORE_H
#define KA_DXF_TEST_CORE_H

#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbIOModule.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxDynamicLinker.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"
#include "KaTestFileStream.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using KaTestMemoryStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

// The core running as the program runs it, with the file module loaded by name from the program
// folder, and a host that keeps its warnings.
class KaDxfTestCore : public ::testing::Test
{
protected:
  class Host : public KaDbHostAppServices
  {
  public:
    KaHatchPatternManager* patternManager() override { return nullptr; }
    KaDbKey* key() override { return nullptr; }
    void warning(const char*, const KaString& text) override { warnings.push_back(text); }
    std::vector<KaString> warnings;
  };

  void SetUp() override
  {
    kaInitializeViVeza(&m_system);
    karxSetModuleFolder(KaString(KA_PROGRAM_FOLDER));
  }
  void TearDown() override
  {
    karxUnloadApp(KaDbIOModule::kModuleName);
    kaUninitializeViVeza();
  }

public:
  static KaSmartPtr<KaStreamBuf> memoryStream(const std::string& bytes = std::string())
  {
    KaSmartPtr<KaStreamBuf> p = KaTestMemoryStream::createObject(65536u);
    if (!bytes.empty())
      p->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    p->seek(0, KaDb::kSeekFromStart);
    return p;
  }
  static std::string bytesOf(KaStreamBuf* p)
  {
    std::string s(static_cast<std::size_t>(p->length()), '\0');
    p->seek(0, KaDb::kSeekFromStart);
    if (!s.empty())
      p->getBytes(s.data(), static_cast<KaUInt32>(s.size()));
    p->seek(0, KaDb::kSeekFromStart);
    return s;
  }

  // The output of a command (for the outside reader, Debian's python3-ezdxf).
  static std::string runCommand(const std::string& command)
  {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
      pclose(p);
    }
    return out;
  }
  // The lines of a load that only name what it made because the fragment brings no tables, dictionaries or
  // spaces (one test pins them): dropped, with the lines about what was made so and the layouts then repaired.
  // `load` gives the lines of the load when `warnings` are those of a later write.
  static std::vector<KaString> withoutCompletion(const std::vector<KaString>& warnings)
  {
    return withoutCompletion(warnings, warnings);
  }
  static std::vector<KaString> withoutCompletion(const std::vector<KaString>& warnings,
                                                 const std::vector<KaString>& load)
  {
    static const std::string kAdded = ": added, the file brings no ";
    std::set<std::string> made;
    bool madeLayouts = false;
    for (const KaString& w : load)
    {
      const std::string text = w.toUtf8();
      const std::size_t at = text.find(kAdded);
      if (at == std::string::npos)
        continue;
      made.insert(text.substr(0, at + 1));
      madeLayouts = madeLayouts || text.find("\"ACAD_LAYOUT\" dictionary") != std::string::npos;
    }
    std::vector<KaString> kept;
    for (const KaString& w : warnings)
    {
      const std::string text = w.toUtf8();
      const std::size_t colon = text.find(':');
      const bool fromMade = colon != std::string::npos && made.count(text.substr(0, colon + 1)) != 0;
      const bool ofLayouts = text.rfind("ACAD_LAYOUT: no layout had the ", 0) == 0 || text.rfind("LAYOUT handle ", 0) == 0;
      if (!fromMade && !(madeLayouts && ofLayouts))
        kept.push_back(w);
    }
    return kept;
  }

  static bool haveEzdxf()
  {
    return runCommand("/usr/bin/python3 -c 'import ezdxf; print(1)' 2>/dev/null") == "1\n";
  }

protected:
  KaDbDatabasePtr newDatabase() { return m_host.createDatabase(false); }
  KaDbDatabasePtr readBytes(const std::string& bytes)
  {
    KaDbDatabasePtr pDb = newDatabase();
    KaSmartPtr<KaStreamBuf> p = memoryStream(bytes);
    pDb->readFile(p.get());
    return pDb;
  }
  std::string writeBytes(KaDbDatabase* pDb, KaDb::SaveType type, KaDb::DwgVersion version)
  {
    KaSmartPtr<KaStreamBuf> p = memoryStream();
    pDb->writeFile(p.get(), type, version, false, 16);
    return bytesOf(p.get());
  }

  // A fragment's load: the lines naming what the load made because the fragment lacks it are set aside
  // (kept in m_loadLines, so that afterFragment sets aside a later write's lines about those objects).
  KaDbDatabasePtr readFragment(const std::string& bytes)
  {
    KaDbDatabasePtr pDb = readBytes(bytes);
    m_loadLines = m_host.warnings;
    m_host.warnings = withoutCompletion(m_loadLines);
    return pDb;
  }
  std::vector<KaString> afterFragment() const { return withoutCompletion(m_host.warnings, m_loadLines); }

  KaRxSystemServices m_system;
  KaStaticRxObject<Host> m_host;
  std::vector<KaString> m_loadLines;
};

#endif
