// libFuzzer target of the DWG readers (R1.4 to R12 through the R12 reader, R13 to 2018): any bytes read through the core must end in a
// drawing or a KaError, never a crash, a hang or an unbounded allocation; what was read must write
// again, as DWG of its version and as DXF. Built only with -DKA_FUZZ=ON and clang.
#include "ExDbHeaderFiler.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaError.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxDynamicLinker.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"
#include "KaStreamBuf.h"
#include "KaViVezaModule.h"

#include <cstddef>
#include <cstdint>

namespace
{
using MemoryStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

// The DWG header section is filed through the program's drawing-header filer.
class Host : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return ExDbHeaderFiler::instance(); }
  void warning(const char*, const KaString&) override {}
};

Host& host()
{
  static KaRxSystemServices s_system;
  static bool s_started = [] {
    kaInitializeViVeza(&s_system);
    return true;
  }();
  (void)s_started;
  static KaStaticRxObject<Host> s_host;
  return s_host;
}

void readAndWrite(Host& h, const std::uint8_t* data, std::size_t size, bool recover)
{
  KaSmartPtr<KaStreamBuf> in = MemoryStream::createObject(65536u);
  if (size)
    in->putBytes(data, static_cast<KaUInt32>(size));
  in->seek(0, KaDb::kSeekFromStart);
  try
  {
    KaDbDatabasePtr pDb = h.createDatabase(false);
    KaDbAuditInfo audit;
    pDb->readFile(in.get(), false, recover ? &audit : nullptr);
    KaSmartPtr<KaStreamBuf> dwg = MemoryStream::createObject(65536u);
    pDb->writeFile(dwg.get(), KaDb::kDwg, pDb->originalFileVersion(), false, 16);
    KaSmartPtr<KaStreamBuf> dxf = MemoryStream::createObject(65536u);
    pDb->writeFile(dxf.get(), KaDb::kDxf, KaDb::kDHL_2018, false, 16);
  }
  catch (const KaError&)
  {
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Host& h = host();
  readAndWrite(h, data, size, false);
  readAndWrite(h, data, size, true);
  return 0;
}
