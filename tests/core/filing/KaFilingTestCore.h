#ifndef KA_FILING_TEST_CORE_H
#define KA_FILING_TEST_CORE_H

#include "KaDbDatabase.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaStaticRxObject.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <vector>

// The core running with a host that keeps its warnings and a catalogue that formats its arguments,
// and one drawing database of that host.
class KaFilingTestCore : public ::testing::Test
{
protected:
  class Catalogue : public KaRxSystemServices
  {
  public:
    KaString formatMessage(unsigned int code, va_list* pArgs) override
    {
      KaString text;
      if (code == 587 && pArgs)
        return text.formatV(L"Color index %d", *pArgs);
      return text.format(L"Message %u", code);
    }
  };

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
    KaDbDxfFiler::rxInit();
    m_pDb = m_host.createDatabase(false);
  }
  void TearDown() override
  {
    m_pDb = nullptr;
    KaDbDxfFiler::rxUninit();
    kaUninitializeViVeza();
  }

  // An id of this database for the handle, made on first request.
  KaDbObjectId idOf(KaUInt64 handle) { return m_pDb->getKaDbObjectId(KaDbHandle(handle), true); }

  Catalogue m_system;
  KaStaticRxObject<Host> m_host;
  KaDbDatabasePtr m_pDb;
};

#endif
