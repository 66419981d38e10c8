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

  KaRxSystemServices m_system;
  KaStaticRxObject<Host> m_host;
};

#endif
