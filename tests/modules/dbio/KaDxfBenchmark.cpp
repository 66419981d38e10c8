// Speed of the DXF reader and writer over a generated drawing of lines, texts and dictionaries in
// the 2000 form, read from and written to memory. Not a test: run build/bin/dbio_benchmark.
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaRxDynamicLinker.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"
#include "KaStreamBuf.h"
#include "KaMemoryStreamImpl.h"
#include "KaViVezaModule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using MemoryStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

class Host : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

std::string generatedDrawing(int nLines)
{
  std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\nFFFFFF\n"
                  "  9\n$LTSCALE\n 40\n1.0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  char buf[512];
  for (int i = 0; i < nLines; ++i)
  {
    std::snprintf(buf, sizeof buf,
                  "  0\nLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\nLayer%d\n100\nAcDbLine\n 10\n%.6f\n 20\n%.6f\n"
                  " 30\n0.0\n 11\n%.6f\n 21\n%.6f\n 31\n0.0\n",
                  0x100 + i, i % 17, i * 1.25, i * 0.5, i * 1.25 + 10.0, i * 0.5 - 3.0);
    s += buf;
  }
  s += "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n"
       "  3\nACAD_GROUP\n350\nD\n  0\nDICTIONARY\n  5\nD\n330\nC\n100\nAcDbDictionary\n  0\nENDSEC\n  0\nEOF\n";
  return s;
}

// Both members exist before the constructor's body runs and outlive the uninitializing in the
// destructor. Declare a Core ahead of the streams and databases of a benchmark, so that it is
// destroyed after them.
struct Core
{
  Core()
  {
    kaInitializeViVeza(&system);
    karxSetModuleFolder(KaString(KA_PROGRAM_FOLDER));
  }
  ~Core() { kaUninitializeViVeza(); }
  KaRxSystemServices system;
  KaStaticRxObject<Host> host;
};

KaSmartPtr<KaStreamBuf> streamOf(const std::string& bytes)
{
  KaSmartPtr<KaStreamBuf> p = MemoryStream::createObject(1u << 20);
  p->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  // Writing leaves the position behind the last byte, and a reader has to start at the first.
  p->seek(0, KaDb::kSeekFromStart);
  return p;
}

// The drawing to measure: the file named by KA_DXF_BENCH_FILE, else the generated one.
std::string drawingOf(benchmark::State& state)
{
  // A named file replaces the generated drawing, and the benchmark's argument then has no effect.
  // Binary mode keeps the line ends and other bytes as they are stored.
  if (const char* path = std::getenv("KA_DXF_BENCH_FILE"))
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  return generatedDrawing(static_cast<int>(state.range(0)));
}

void readThenWrite(benchmark::State& state, KaDb::SaveType type)
{
  Core core;
  const std::string bytes = drawingOf(state);
  KaSmartPtr<KaStreamBuf> in = streamOf(bytes);
  KaSmartPtr<KaStreamBuf> out = MemoryStream::createObject(1u << 20);
  for (auto _ : state)
  {
    // The iterations share both streams, and the previous round left them advanced: without the
    // rewinds the next read would not start at the drawing's head.
    in->seek(0, KaDb::kSeekFromStart);
    out->seek(0, KaDb::kSeekFromStart);
    KaDbDatabasePtr pDb = core.host.createDatabase(false);
    pDb->readFile(in.get());
    pDb->writeFile(out.get(), type, KaDb::kDHL_2018, false, 16);
    benchmark::DoNotOptimize(out->length());
  }
  // The rate counts the input's bytes alone, though the time covers the write and the release of
  // the database too.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// The read alone, the database released outside the timing.
void BM_ReadAscii(benchmark::State& state)
{
  Core core;
  const std::string bytes = drawingOf(state);
  KaSmartPtr<KaStreamBuf> in = streamOf(bytes);
  for (auto _ : state)
  {
    in->seek(0, KaDb::kSeekFromStart);
    KaDbDatabasePtr pDb = core.host.createDatabase(false);
    pDb->readFile(in.get());
    state.PauseTiming();
    // Released by hand while the clock is stopped: left to the end of the loop body, the release
    // would come after ResumeTiming and be measured.
    pDb = nullptr;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ReadWriteAscii(benchmark::State& state)
{
  readThenWrite(state, KaDb::kDxf);
}
void BM_ReadWriteBinary(benchmark::State& state)
{
  readThenWrite(state, KaDb::kDxb);
}
} // namespace

// The argument is the number of lines, which drawingOf takes from state.range(0).
BENCHMARK(BM_ReadAscii)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWriteAscii)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWriteBinary)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
