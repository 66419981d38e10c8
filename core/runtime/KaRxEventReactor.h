#ifndef KA_RX_EVENT_REACTOR_H
#define KA_RX_EVENT_REACTOR_H

#include "KaArray.h"
#include "KaGeMatrix3d.h"
#include "KaRxMembers.h"
#include "KaString.h"

#include "KaRxEventNotifications.inc"

class KaDbDatabase;
class KaDbObjectId;
class KaDbIdMapping;

// The kind of external-reference operation; its values belong to the operations that announce it.
enum KaXrefSubCommand : int;

using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;
using KaStringArray = KaArray<KaString, KaObjectsAllocator<KaString>>;

// Hears about events of whole databases. Every notification does nothing by default, so a reactor
// overrides only what it cares about. addRef and release stay abstract: the concrete reactor is
// either counted (registration keeps it alive) or static (its owner does).
class KaRxEventReactor : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaRxEventReactor);

#define KA_DECLARE_NOTIFICATION(Tag, Name, Params, Args, ...) virtual void Name Params {}
  KA_RX_EVENT_NOTIFICATIONS(KA_DECLARE_NOTIFICATION)
#undef KA_DECLARE_NOTIFICATION
};

#endif
