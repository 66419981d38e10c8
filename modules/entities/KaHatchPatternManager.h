#ifndef KA_HATCH_PATTERN_MANAGER_H
#define KA_HATCH_PATTERN_MANAGER_H

// The hatch patterns a host knows by name, made by class name from the entity module
// (KaDbHostAppServices::patternManager). Its operations are virtual so a host that only has this header
// calls them through the object the module made.

#include "KaGePoint2d.h"
#include "KaGeVector2d.h"
#include "KaRxObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

#include <vector>

class KaDbBaseHostAppServices;

class KaHatchPatternManager : public KaRxObject
{
public:
  static KaRxClass* g_pDesc;
  static KaRxClass* desc();
  KaRxClass* isA() const override;
  static void rxInit();
  static void rxUninit();
  static KaRxObjectPtr pseudoConstructor();

  // One line family of a pattern: its angle (radians), a point it passes, the step from one line to
  // the next, and its dashes (positive drawn, negative gaps, zero dots; none: a solid line).
  struct Line
  {
    double angle = 0.0;
    KaGePoint2d base;
    KaGeVector2d offset;
    std::vector<double> dashes;
  };
  using Pattern = std::vector<Line>;

  // The pattern types of a hatch.
  enum Type
  {
    kUserDefined = 0,
    kPreDefined = 1,
    kCustomDefined = 2,
  };

  virtual void setApplicationService(KaDbBaseHostAppServices* pServices);
  virtual KaDbBaseHostAppServices* applicationService() const;
  // The lines of a predefined pattern at scale 1 and angle 0 (metric: the ISO form where they differ);
  // eKeyNotFound when the manager does not know the name (the caller keeps the lines it has).
  virtual KaResult retrievePattern(Type type, const KaString& name, bool metric, Pattern& pattern) const;
  // The names the manager knows, in its order.
  virtual std::vector<KaString> patternNames() const;

protected:
  KaHatchPatternManager() = default;

private:
  KaDbBaseHostAppServices* m_pServices = nullptr;
};

#endif
