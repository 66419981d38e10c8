#ifndef KA_DB_GRIP_DATA_H
#define KA_DB_GRIP_DATA_H

#include "KaArray.h"
#include "KaDbObjectId.h"
#include "KaGePoint3d.h"
#include "KaSharedPtr.h"
#include "KaString.h"

#include <optional>

class KaRxClass;

// One grip an entity shows: where it sits, the data the entity wants back when the grip is moved, and
// how an editor should treat it. The entity fills it in; the editor only reads it and hands the
// application data back to moveGripPointsAt or moveGripPointsAtSubentPaths.
class KA_EXPORT KaDbGripData
{
public:
  // What the editor tells a grip about the operation it is part of.
  enum GripStatus : int
  {
    kGripStart = 0,
    kGripEnd = 1,
    kGripAbort = 2,
    kStretch = 3,
    kMove = 4,
    kRotate = 5,
    kScale = 6,
    kMirror = 7,
    kDimFocusChanged = 8,
    kPopUpMenu = 9
  };
  // How the editor should treat the grip.
  enum GripFlags : unsigned
  {
    kSkipWhenShortening = 1,
    kDisableRubberBandLine = 2,
    kDisableModeKeywords = 4,
    kDrawAtDragImageGripPoint = 8,
    kTriggerGrip = 16,
    kTurnOnForcedPick = 32,
    kMapGripHotToRtClk = 64,
    kGizmosEnabled = 128,
    kGripIsPerViewport = 256,
    kGripEditTip = 512,
    kGripIsDisabled = 1024,
    kGripRightClickIsNewStyle = 2048,
    kGripSynergyPrompt = 4096
  };

  // Told when an operation on the grip starts, ends or is given up; the entity's id comes with it.
  using GripOpStatusFunc = void (*)(KaDbGripData* pThis, const KaDbObjectId& entityId, GripStatus status);
  // The tip an editor shows over the grip.
  using GripToolTipFunc = KaString (*)(KaDbGripData* pThis);

  KaDbGripData() = default;
  KaDbGripData(const KaGePoint3d& point, void* pAppData, KaRxClass* pAppDataClass = nullptr)
      : m_point(point), m_pAppData(pAppData), m_pAppDataClass(pAppDataClass)
  {
  }

  const KaGePoint3d& gripPoint() const { return m_point; }
  void setGripPoint(const KaGePoint3d& point) { m_point = point; }
  void* appData() const { return m_pAppData; }
  void setAppData(void* pAppData) { m_pAppData = pAppData; }
  // The run-time class of the application data, when it is a run-time object.
  KaRxClass* appDataClass() const { return m_pAppDataClass; }
  void setAppDataClass(KaRxClass* pClass) { m_pAppDataClass = pClass; }
  // The point a drag measures from instead of the grip itself; none unless set.
  const KaGePoint3d* alternateBasePoint() const { return m_alternateBase ? &*m_alternateBase : nullptr; }
  void setAlternateBasePoint(const KaGePoint3d* pPoint);
  unsigned bitFlags() const { return m_flags; }
  void setBitFlags(unsigned flags) { m_flags = flags; }
  bool isFlagSet(GripFlags flag) const { return (m_flags & flag) != 0; }
  void setFlag(GripFlags flag, bool on);

  GripOpStatusFunc gripOpStatFunc() const { return m_pOpStatus; }
  void setGripOpStatFunc(GripOpStatusFunc pFunc) { m_pOpStatus = pFunc; }
  GripToolTipFunc toolTipFunc() const { return m_pToolTip; }
  void setToolTipFunc(GripToolTipFunc pFunc) { m_pToolTip = pFunc; }
  // Calls the status function when there is one; nothing otherwise.
  void notifyStatus(const KaDbObjectId& entityId, GripStatus status);
  // The tip the tool-tip function gives; empty without one.
  KaString toolTip();

private:
  KaGePoint3d m_point;
  void* m_pAppData = nullptr;
  KaRxClass* m_pAppDataClass = nullptr;
  std::optional<KaGePoint3d> m_alternateBase;
  unsigned m_flags = 0;
  GripOpStatusFunc m_pOpStatus = nullptr;
  GripToolTipFunc m_pToolTip = nullptr;
};

// Grips handed out by an entity, shared with the editor that shows them.
using KaDbGripDataPtr = KaSharedPtr<KaDbGripData>;
using KaDbGripDataPtrArray = KaArray<KaDbGripDataPtr>;
// The application data of grips, handed back to the entity that made them.
using KaDbVoidPtrArray = KaArray<void*>;

#endif
