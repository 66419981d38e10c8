#include "KaHatchPatternManager.h"

#include "KaRxClass.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

#include <cmath>
#include <dlfcn.h>
#include <numbers>

namespace
{
// One row of a pattern as pattern files write it: angle in degrees, base x, y, offset x, y, dashes.
struct Row
{
  double angle, x, y, dx, dy;
  std::vector<double> dashes;
};

struct Named
{
  const wchar_t* name;
  std::vector<Row> rows;
};

// The standard patterns in inches (the metric forms are these times 25.4).
const std::vector<Named>& standardPatterns()
{
  static const std::vector<Named> patterns = {
      {L"ANGLE", {{0, 0, 0, 0, .275, {.2, -.075}}, {90, 0, 0, 0, .275, {.2, -.075}}}},
      {L"ANSI31", {{45, 0, 0, 0, .125, {}}}},
      {L"ANSI32", {{45, 0, 0, 0, .375, {}}, {45, .176776695, 0, 0, .375, {}}}},
      {L"ANSI33", {{45, 0, 0, 0, .25, {}}, {45, .176776695, 0, 0, .25, {.125, -.0625}}}},
      {L"ANSI34",
       {{45, 0, 0, 0, .75, {}}, {45, .176776695, 0, 0, .75, {}}, {45, .353553391, 0, 0, .75, {}},
        {45, .530330086, 0, 0, .75, {}}}},
      {L"ANSI35", {{45, 0, 0, 0, .25, {}}, {45, .176776695, 0, 0, .25, {.3125, -.0625, 0, -.0625}}}},
      {L"ANSI36", {{45, 0, 0, .21875, .125, {.3125, -.0625, 0, -.0625}}}},
      {L"ANSI37", {{45, 0, 0, 0, .125, {}}, {135, 0, 0, 0, .125, {}}}},
      {L"ANSI38", {{45, 0, 0, 0, .125, {}}, {135, 0, 0, .25, .125, {.3125, -.1875}}}},
      {L"BRICK", {{0, 0, 0, 0, .25, {}}, {90, 0, 0, 0, .5, {.25, -.25}}, {90, .25, 0, 0, .5, {-.25, .25}}}},
      {L"DASH", {{0, 0, 0, .125, .125, {.125, -.125}}}},
      {L"LINE", {{0, 0, 0, 0, .125, {}}}},
      {L"NET", {{0, 0, 0, 0, .125, {}}, {90, 0, 0, 0, .125, {}}}},
      {L"NET3", {{0, 0, 0, 0, .125, {}}, {60, 0, 0, 0, .125, {}}, {120, 0, 0, 0, .125, {}}}},
      {L"SQUARE", {{0, 0, 0, 0, .125, {.125, -.125}}, {90, 0, 0, 0, .125, {.125, -.125}}}},
  };
  return patterns;
}
} // namespace

KaRxClass* KaHatchPatternManager::g_pDesc = nullptr;

KaRxClass* KaHatchPatternManager::desc()
{
  return g_pDesc;
}

KaRxClass* KaHatchPatternManager::isA() const
{
  return g_pDesc;
}

void KaHatchPatternManager::rxInit()
{
  if (!g_pDesc)
    g_pDesc = newKaRxClass(L"KaHatchPatternManager", KaRxObject::desc(), &pseudoConstructor);
}

void KaHatchPatternManager::rxUninit()
{
  if (g_pDesc)
    deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}

KaRxObjectPtr KaHatchPatternManager::pseudoConstructor()
{
  // A host keeps its manager until it ends, after the run-time has unloaded the modules: the module
  // that holds the manager's code stays mapped once it has made one.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&KaHatchPatternManager::pseudoConstructor), &info) && info.dli_fname)
    ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaRxObjectImpl<KaHatchPatternManager>()), kKaRxObjAttach);
}

void KaHatchPatternManager::setApplicationService(KaDbBaseHostAppServices* pServices)
{
  m_pServices = pServices;
}

KaDbBaseHostAppServices* KaHatchPatternManager::applicationService() const
{
  return m_pServices;
}

KaResult KaHatchPatternManager::retrievePattern(Type type, const KaString& name, bool metric, Pattern& pattern) const
{
  // User-defined patterns are made from the hatch's own spacing; custom ones live in files we do not have.
  if (type != kPreDefined)
    return eKeyNotFound;
  for (const Named& named : standardPatterns())
  {
    if (name.iCompare(named.name) != 0)
      continue;
    const double unit = metric ? 25.4 : 1.0;
    Pattern lines;
    for (const Row& row : named.rows)
    {
      Line line;
      line.angle = row.angle * (std::numbers::pi / 180.0);
      line.base = KaGePoint2d(row.x * unit, row.y * unit);
      // Files give the offset in the line's own axes.
      const double c = std::cos(line.angle), s = std::sin(line.angle);
      line.offset = KaGeVector2d((row.dx * c - row.dy * s) * unit, (row.dx * s + row.dy * c) * unit);
      for (double d : row.dashes)
        line.dashes.push_back(d * unit);
      lines.push_back(std::move(line));
    }
    pattern = std::move(lines);
    return eOk;
  }
  return eKeyNotFound;
}

std::vector<KaString> KaHatchPatternManager::patternNames() const
{
  std::vector<KaString> names;
  for (const Named& named : standardPatterns())
    names.emplace_back(named.name);
  return names;
}
