// The file module of the converter's tests, loaded by the bare name "XV_DbIO" from the tests'
// module folder. A "drawing" is any text: reading keeps it, writing puts it out behind one line that
// names the save type and version. Command words in the text steer the module:
//   FAIL        the read fails with 2 ("Invalid Drawing")
//   WARN <text> (a line) the read reports <text> as a warning without a group, and one with a group
//   AUDIT <text> (a line) the audit of the tests' entity module reports <text> as a repaired error
//               ("AUDIT UNNAMED": an error counted without a line); the texts reach it as the
//               drawing's file name
//   BADWRITE    the write puts out some bytes and then fails with 50
//   SAVEWARN <text> (a line) the write reports <text> as a warning without a group
//   SLOW        the read reports ten steps of progress
// With KA_COPY_IO_PAUSE set to a path, the write puts out its first line, creates that file and
// waits, so that a test can signal the program while a temporary output is open.
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbIOModule.h"
#include "KaRxNamedModule.h"
#include "KaError.h"
#include "KaStreamBuf.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace
{
class KaCopyIOModule : public KaRxNamedModule<KaDbIOModule>
{
public:
  using KaRxNamedModule::KaRxNamedModule;

  void readFile(KaDbDatabase* pDb, KaStreamBuf* pStream, bool, KaDbAuditInfo*, const KaString&, bool) override
  {
    std::string text(static_cast<std::size_t>(pStream->length()), '\0');
    if (!text.empty())
      pStream->getBytes(text.data(), static_cast<KaUInt32>(text.size()));
    KaDbHostAppServices* pHost = pDb->appServices();
    std::string audits;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
      if (line.rfind("WARN ", 0) == 0 && pHost)
      {
        pHost->warning(KaString(line.substr(5).c_str()));
        pHost->warning("grouped", KaString(L"dropped warning"));
      }
      if (line.rfind("AUDIT ", 0) == 0)
        audits += line.substr(6) + "\n";
    }
    pDb->setFilename(KaString(audits.c_str()));
    if (text.find("SLOW") != std::string::npos && pHost)
    {
      KaDbHostAppProgressMeter* pMeter = pHost->newProgressMeter();
      pMeter->setLimit(10);
      for (int i = 0; i < 10; ++i)
        pMeter->meterProgress();
      pHost->releaseProgressMeter(pMeter);
    }
    if (text.find("FAIL") != std::string::npos)
      throw KaError(eInvalidDrawing, KaString(L"test drawing"));
    m_texts[pDb] = text;
  }

  void writeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::SaveType saveType, KaDb::DwgVersion version, bool,
                 int) override
  {
    const std::string text = m_texts[pDb];
    m_texts.erase(pDb);
    const std::string head = "type " + std::to_string(saveType) + " version " + std::to_string(version) + "\n";
    pStream->putBytes(head.data(), static_cast<KaUInt32>(head.size()));
    if (const char* pMarker = std::getenv("KA_COPY_IO_PAUSE"))
    {
      std::ofstream(pMarker) << "writing\n";
      std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    if (KaDbHostAppServices* pHost = pDb->appServices())
      for (std::size_t at = text.find("SAVEWARN "); at != std::string::npos; at = text.find("SAVEWARN ", at + 1))
        pHost->warning(KaString(text.substr(at + 9, text.find('\n', at) - at - 9).c_str()));
    if (text.find("BADWRITE") != std::string::npos)
      throw KaError(eFileWriteError, KaString(L"test write"));
    pStream->putBytes(text.data(), static_cast<KaUInt32>(text.size()));
  }

  KaSmartPtr<KaDbFilerController> createFilerController(KaStreamBuf*, bool) override
  {
    throw KaError(eNotApplicable);
  }
  KaTimeStamp lastModTime(KaStreamBuf*) override { throw KaError(eNotApplicable); }
  KaSmartPtr<KaDbObject> objectToProxy(KaDbObject*, KaDb::DwgVersion, KaDb::MaintReleaseVer) override
  {
    throw KaError(eNotApplicable);
  }
  void reserved() override {}
  KaSmartPtr<KaResBuf> entityDxfData(const KaDbEntity*) override { throw KaError(eNotApplicable); }
  KaResult proxyToObject(KaDbObject*, void*) override { return eNotApplicable; }
  void proxyGraphics(const KaDbEntity*, KaBitBinaryData&, KaDb::DwgVersion) override { throw KaError(eNotApplicable); }
  KaSmartPtr<KaDbDxfFiler> createDxfReader(KaDbDatabase*, KaStreamBuf*) override { throw KaError(eNotApplicable); }
  KaSmartPtr<KaDbDxfFiler> createDxfWriter(KaDbDatabase*, KaStreamBuf*) override { throw KaError(eNotApplicable); }

  std::map<const KaDbDatabase*, std::string> m_texts;
};
} // namespace

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaCopyIOModule(name);
}
